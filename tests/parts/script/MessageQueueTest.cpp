/*
 * Checks how a script reads the message queue: events are put straight into a scene's message
 * list, then read, popped and cleared through numbered library functions. The readers take no
 * message index, so a later message is reached only by popping those before it. One test covers
 * the answers given when there is no message, another the user value looked up by part number, and
 * the last the clearing of the lists of both the main and the system scene.
 */
#include "parts/core/EventArgs.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUIMessageList;
using partsengine::CGUIMessageVariable;
using partsscripttest::PartsScriptTest;
using partsscripttest::Result;

// An event carrying one value of each kind.
struct SEveryKind final : partsengine::IEventArgs {
    void BuildValues(std::vector<CGUIMessageVariable>& values) const override
    {
        // The order matters to the reader test, which asks by index: 0 is the int, 1 the float, 2
        // the bool and 3 the string.
        values = {CGUIMessageVariable::Int(5), CGUIMessageVariable::Float(2.5f), CGUIMessageVariable::Bool(true),
                  CGUIMessageVariable::String("abc")};
    }
    partsengine::CEventInts GetInts() const override { return partsengine::CEventInts(std::array<std::int32_t, 1>{5}); }
    std::int32_t GetType() const override { return partsengine::kEventChanged; }
};

// A sender that is no part.
struct SNoPart final : partsengine::IEventSender {};

class MessageQueue : public PartsScriptTest {
protected:
    CGUIMessageList& Messages(partsengine::CGUIScene& scene) { return scene.GetMessages(); }
    CGUIMessageList& Main() { return Messages(Engine().GetMainScene()); }
};

TEST_F(MessageQueue, AnEmptyQueueAnswersTheNoMessageValues)
{
    // 55 answers 0 here and also for a message whose sender is no part, so it can't tell an empty
    // queue; the type from 58, -1 when there is none, can.
    const struct {
        unsigned function;
        int index;
        Result expected;
    } rows[] = {
        {55, 0, Result::Int(0)},         {56, 0, Result::Int(-1)},       {58, 0, Result::Int(-1)},
        {59, 0, Result::Int(0)},         {60, 0, Result::Int(0)},        {60, -1, Result::Int(0)},
        {61, 0, Result::Int(0)},         {62, 0, Result::Float(0.0f)},   {63, 0, Result::Bool(false)},
        {64, 0, Result::Text("")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Call(row.function, {I(row.index)}), row.expected) << row.function << " at " << row.index;
    EXPECT_EQ(Call(54), Result::Void()) << "popping nothing is nothing";
}

// 57 never makes the part it asks about; the setter does.
TEST_F(MessageQueue, AUserValueOfANumberWithoutAPartIsMinusOneAndMakesNoPart)
{
    for (const int number : {0, -4, 33})
        EXPECT_EQ(Call(57, {I(number)}), Result::Int(-1)) << number;
    // Asked about above and still not made; the setter below then makes part 33 and stores 9,
    // while its neighbour 34 stays without a part.
    EXPECT_FALSE(Exists(33));
    Call(65, {I(33), I(9)});
    EXPECT_EQ(Call(57, {I(33)}), Result::Int(9));
    EXPECT_EQ(Call(57, {I(34)}), Result::Int(-1));
    EXPECT_FALSE(Exists(34));
}

// The readers look at the first message only, read each value's own
// field without converting, and see the next message after a pop.
TEST_F(MessageQueue, TheReadersSeeTheFirstMessageUntilItIsPopped)
{
    // The user value is set before the event goes in, so it is in place when 56 is asked for the
    // message's value.
    partsengine::CGUIComponent* part = Engine().GetMainScene().GetComponent(12);
    part->EditModel().userValue = 7;
    Main().OnEvent(part, SEveryKind());
    SNoPart loose;
    Main().OnEvent(&loose, partsengine::SMouseClickEventArgs(3, 4, 1));

    // 60 gives the kind of a value: 1 int, 2 float, 3 bool, 4 string, and 0 outside the four. A
    // reader of the wrong kind gives its own empty answer: 61 at index 1 gives 0 and not 2 from
    // the float 2.5, and 62 at index 0 gives 0.0 and not 5.0.
    const struct {
        unsigned function;
        int index;
        Result expected;
    } first[] = {
        {55, 0, Result::Int(12)},          {56, 0, Result::Int(7)},          {58, 0, Result::Int(22)},
        {59, 0, Result::Int(4)},           {60, 0, Result::Int(1)},          {60, 1, Result::Int(2)},
        {60, 2, Result::Int(3)},           {60, 3, Result::Int(4)},          {60, 4, Result::Int(0)},
        {60, -1, Result::Int(0)},          {61, 0, Result::Int(5)},          {61, 1, Result::Int(0)},
        {62, 1, Result::Float(2.5f)},      {62, 0, Result::Float(0.0f)},     {63, 2, Result::Bool(true)},
        {63, 0, Result::Bool(false)},      {64, 3, Result::Text("abc")},   {64, 0, Result::Text("")},
        {64, 4, Result::Text("")},       {61, -1, Result::Int(0)},
    };
    for (const auto& row : first)
        EXPECT_EQ(Call(row.function, {I(row.index)}), row.expected) << row.function << " at " << row.index;

    // The click was queued all along but none of the reads above saw it; this pop brings it to the
    // front.
    Call(54);
    EXPECT_EQ(Call(55), Result::Int(0)) << "a sender that is no part";
    EXPECT_EQ(Call(56), Result::Int(-1));
    EXPECT_EQ(Call(58), Result::Int(4));
    // The click was built from 3, 4 and 1, so the value at index 1 is 4.
    EXPECT_EQ(Call(61, {I(1)}), Result::Int(4));
    Call(54);
    EXPECT_EQ(Call(58), Result::Int(-1));
}

TEST_F(MessageQueue, ClearingEmptiesBothListsOfBothScenes)
{
    SNoPart loose;
    const partsengine::SMouseClickEventArgs click(1, 2, 1);
    CGUIMessageList& system = Messages(Engine().GetSystemScene());
    // Each list gets one message that is queued at once and one that is held back, so both kinds
    // of list have something to lose in both scenes.
    for (CGUIMessageList* list : {&Main(), &system}) {
        list->OnEvent(&loose, click);
        list->OnEvent(&loose, partsengine::SMouseEnterEventArgs(1, 2)); // held back until the update ends
    }
    // Without a held message the checks for an empty pending list below would pass even if
    // clearing skipped it.
    ASSERT_FALSE(Main().Get(CGUIMessageList::EList::Pending).empty());
    // One call without arguments has to reach both scenes.
    Call(53);
    for (CGUIMessageList* list : {&Main(), &system}) {
        EXPECT_TRUE(list->Get(CGUIMessageList::EList::Queue).empty());
        EXPECT_TRUE(list->Get(CGUIMessageList::EList::Pending).empty());
    }
    EXPECT_EQ(Call(59), Result::Int(0));
}

} // namespace
