/*
 * Calls functions of a loaded fixture library through CCallDLL::DynaCall, which takes an argument
 * array, a count, an address and a result type code. The tests check that arguments arrive
 * unchanged, how each kind of result is passed back as an int, and that a bad count or code is
 * refused before the call. What the library received is read back through its own exported
 * functions, and error texts through the message boxes kept by the headless UI.
 */
#include "vm/hllbinder/CallDLL.h"

#include "platform/Headless.h"
#include "tests/vm/hllbinder/HllFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using hllbinder::CCallDLL;
using hllbinder::SDllArgument;
using platform::CHeadlessUi;

class CallDLL : public ::testing::Test {
protected:
    // The headless UI is one shared instance, so boxes left by an earlier test would otherwise
    // show up in Boxes().
    void SetUp() override { CHeadlessUi::Instance().Reset(); }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    int Calls() const { return m_fixture.Get<int()>("CallCount")(); }

    testsupport::CHllFixtureLibrary m_fixture;
};

TEST_F(CallDLL, TwentySixArgumentsOfMixedTypesArriveInTheirPlaces)
{
    // Only the addresses of these elements matter: they give each pointer argument a distinct
    // value to compare.
    int targets[26] = {};
    std::vector<SDllArgument> arguments;
    // The types rotate through int, float and pointer, which makes 9 ints, 9 floats and 8
    // pointers. Each value depends on its index, so a swapped pair shows: argument 3 is -3007 and
    // argument 4 is 4.25.
    for (int i = 0; i < 26; ++i) {
        switch (i % 3) {
        case 0:
            arguments.push_back(SDllArgument::Int(-1000 * i - 7));
            break;
        case 1:
            arguments.push_back(SDllArgument::Float(static_cast<float>(i) + 0.25f));
            break;
        default:
            arguments.push_back(SDllArgument::Pointer(&targets[i]));
            break;
        }
    }
    EXPECT_EQ(CCallDLL::DynaCall(arguments.data(), 26, m_fixture.Get<void>("Mixed26"), 10), 2600);
    for (int i = 0; i < 26; ++i) {
        switch (i % 3) {
        case 0:
            EXPECT_EQ(m_fixture.Get<int(int)>("RecordedInt")(i), -1000 * i - 7) << i;
            break;
        case 1:
            // Quarters are exact in a float, so plain equality holds.
            EXPECT_EQ(m_fixture.Get<float(int)>("RecordedFloat")(i), static_cast<float>(i) + 0.25f) << i;
            break;
        default:
            EXPECT_EQ(m_fixture.Get<void*(int)>("RecordedPointer")(i), &targets[i]) << i;
            break;
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CallDLL, ResultForms)
{
    // For result type 11 the returned int carries the bits of the float, not its rounded value, so
    // 1.5f must be compared through bit_cast.
    EXPECT_EQ(CCallDLL::DynaCall(nullptr, 0, m_fixture.Get<void>("OnePointFive"), 11), std::bit_cast<int>(1.5f));
    EXPECT_EQ(CCallDLL::DynaCall(nullptr, 0, m_fixture.Get<void>("Nothing"), 0), 0);
    const SDllArgument scale[] = {SDllArgument::Float(2.5f), SDllArgument::Int(3)};
    EXPECT_EQ(CCallDLL::DynaCall(scale, 2, m_fixture.Get<void>("Scale"), 11), std::bit_cast<int>(7.5f));
    int slot = 41;
    const SDllArgument increment[] = {SDllArgument::Pointer(&slot)};
    // The function writes through the pointer, turning 41 into 42, and also returns the new value;
    // both paths are checked.
    EXPECT_EQ(CCallDLL::DynaCall(increment, 1, m_fixture.Get<void>("Increment"), 47), 42);
    EXPECT_EQ(slot, 42);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CallDLL, BadCountOrResultTypeCallsNothing)
{
    // One more than the 26 arguments that the first test passes successfully.
    const std::vector<SDllArgument> many(27, SDllArgument::Int(1));
    // Comparing with a count taken beforehand keeps the test independent of calls the library has
    // already counted.
    const int before = Calls();
    EXPECT_EQ(CCallDLL::DynaCall(many.data(), 27, m_fixture.Get<void>("Nothing"), 0), 0);
    EXPECT_EQ(CCallDLL::DynaCall(many.data(), -1, m_fixture.Get<void>("Nothing"), 0), 0);
    EXPECT_EQ(CCallDLL::DynaCall(nullptr, 0, m_fixture.Get<void>("Nothing"), 13), 0);
    EXPECT_EQ(Calls(), before);
    // Each refused call returns 0 and adds one box naming the offending number, in the order of
    // the calls.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"CCallDLL::DynaCall() Couldn't receive number of args [27]",
                                                 "CCallDLL::DynaCall() Couldn't receive number of args [-1]",
                                                 "CCallDLL::DynaCall() Couldn't receive result object type [13]"}));
}

} // namespace
