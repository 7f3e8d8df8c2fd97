/*
 * Drives the common system data library through its dispatch entry, by function number and with VM
 * arguments. Function 0 loads, 1 to 4 set an int, float, string or bool by name, and 5 to 8 fetch
 * the same types into a caller's variable through a reference. The calls work on one component
 * shared behind free functions, which the fixture creates before a test and destroys after it;
 * saving goes straight through SaveCommonSystemData.
 */
#include "data/DataLibraries.h"
#include "data/commonsystemdata/CommonSystemData.h"
#include "tests/data/SaveStoreFixture.h"
#include "tests/support/LibraryCaller.h"
#include "vm/tarnvm/ObjType.h"

#include <gtest/gtest.h>

namespace {

using Caller = testsupport::CLibraryCaller;
using Result = Caller::SResult;
namespace typecode = tarnvm::typecode;

class CommonSystemDataLibrary : public testsupport::CSaveStoreTest {
protected:
    // The base is built first and destroyed last, so the save folder is in place for the
    // component's whole life.
    CommonSystemDataLibrary() { CreateCommonSystemData(); }
    ~CommonSystemDataLibrary() override { DestroyCommonSystemData(); }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return csd.Call(function, std::move(arguments));
    }

    Caller csd{commonsystemdata::CommonSystemDataDispatch};
};

TEST_F(CommonSystemDataLibrary, ValuesSetByNameComeBackThroughTheReferencesAfterASave)
{
    EXPECT_EQ(Call(0), Result::Bool(true)) << "no file yet";
    EXPECT_EQ(Call(1, {csd.String("count"), Caller::Int(5)}), Result::Bool(true));
    EXPECT_EQ(Call(2, {csd.String("volume"), Caller::Float(0.75f)}), Result::Bool(true));
    // A two-byte character whose second byte is a backslash; it has to come back byte for byte.
    EXPECT_EQ(Call(3, {csd.String("player"), csd.String("\x83\x5C")}), Result::Bool(true));
    // 7 is passed as the bool; it comes back as 1 below.
    EXPECT_EQ(Call(4, {csd.String("cleared"), Caller::Int(7)}), Result::Bool(true));
    ASSERT_TRUE(SaveCommonSystemData());
    // Dropping the component discards its values, so what the gets return afterwards must come
    // from the saved file.
    DestroyCommonSystemData();
    CreateCommonSystemData();
    ASSERT_EQ(Call(0), Result::Bool(true));

    const std::int32_t count = csd.NewInt(0);
    const std::int32_t volume = csd.NewFloat(0);
    const std::int32_t player = csd.NewString("");
    const std::int32_t cleared = csd.NewBool(false);
    EXPECT_EQ(Call(5, {csd.String("count"), csd.RefInt(count)}), Result::Bool(true));
    EXPECT_EQ(Call(6, {csd.String("volume"), csd.RefFloat(volume)}), Result::Bool(true));
    EXPECT_EQ(Call(7, {csd.String("player"), csd.RefString(player)}), Result::Bool(true));
    EXPECT_EQ(Call(8, {csd.String("cleared"), csd.RefBool(cleared)}), Result::Bool(true));
    EXPECT_EQ(csd.IntOf(count), 5);
    EXPECT_EQ(csd.FloatOf(volume), 0.75f);
    EXPECT_EQ(csd.TextOf(player), "\x83\x5C");
    EXPECT_EQ(csd.IntOf(cleared), 1);
}

TEST_F(CommonSystemDataLibrary, AGetThatFailsLeavesTheVariableAlone)
{
    ASSERT_EQ(Call(1, {csd.String("count"), Caller::Int(5)}), Result::Bool(true));
    ASSERT_EQ(Call(4, {csd.String("on"), Caller::Bool(true)}), Result::Bool(true));
    EXPECT_EQ(Call(2, {csd.String("count"), Caller::Float(1.5f)}), Result::Bool(false)) << "the name holds an int";
    // number and real start at -1, so a stray write of the stored 5 would show.
    const std::int32_t number = csd.NewInt(-1);
    const std::int32_t real = csd.NewFloat(-1);
    const std::int32_t flag = csd.NewBool(true);
    const std::int32_t text = csd.NewString("kept");
    const struct {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
    } calls[] = {
        {6, {csd.String("count"), csd.RefFloat(real)}},             // another type
        {5, {csd.String("missing"), csd.RefInt(number)}},           // no such name
        {5, {csd.String("count"), csd.RefFloat(real)}},             // a reference of another kind
        {5, {csd.String("count"), Caller::Dangling(typecode::RefInt)}},
        {7, {csd.String("count"), csd.RefInt(number)}},
        {8, {csd.String("on"), csd.RefInt(flag)}},                  // ref int is no ref bool
        {5, {csd.String("count")}},                                 // no reference at all
    };
    // The call must report failure as Bool(false), not as Invalid, even when the reference is
    // missing or dangling.
    for (const auto& call : calls)
        EXPECT_EQ(Call(call.function, call.arguments), Result::Bool(false)) << "function " << call.function;
    EXPECT_EQ(csd.IntOf(number), -1);
    EXPECT_EQ(csd.FloatOf(real), -1.0f);
    EXPECT_EQ(csd.IntOf(flag), 1);
    EXPECT_EQ(csd.TextOf(text), "kept");
}

TEST_F(CommonSystemDataLibrary, WithoutTheComponentEveryFunctionFails)
{
    // The fixture's destructor destroys once more, so a second destroy with no component must do
    // no harm.
    DestroyCommonSystemData();
    const std::int32_t number = csd.NewInt(3);
    EXPECT_EQ(Call(0), Result::Bool(false));
    EXPECT_EQ(Call(1, {csd.String("a"), Caller::Int(1)}), Result::Bool(false));
    EXPECT_EQ(Call(5, {csd.String("a"), csd.RefInt(number)}), Result::Bool(false));
    EXPECT_EQ(csd.IntOf(number), 3);
    // A known function without its component answers false; 9 is no known function and answers
    // Invalid.
    EXPECT_EQ(Call(9), Result::Invalid());
}

} // namespace
