/*
 * Checks the check box functions by number: where the size comes from, when a state change is
 * queued, how a surrounding radio-button box alters that, and that setters and getters pair up.
 * The queue tests empty the change queue with TakeChanges before the calls they examine, so each
 * comparison covers only the calls made since the previous take.
 */
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUICheckBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

using CheckBoxFunctions = WidgetScriptTest;
using Changes = std::vector<std::string>;

// "c／通常" is 24 x 12, "o／通常" 30 x 14; other names have no picture.
TEST_F(CheckBoxFunctions, TheSizeIsTheNormalPicturesAndTheOverrideCountsOnlyWithACGName)
{
    // Both getters are called again on each use, so every check sees the current size. The first
    // use also turns number 5 into a check box.
    const auto size = [this] { return std::pair{Call(229, {I(5)}).value, Call(230, {I(5)}).value}; };
    EXPECT_EQ(size(), std::pair(16, 16)) << "a new box";
    Call(241, {I(5), S("c")});
    EXPECT_EQ(size(), std::pair(24, 12));
    Call(243, {I(5), S("o")});
    EXPECT_EQ(size(), std::pair(30, 14)) << "the override's picture";
    // The override "o" is still set when 40 x 41 is given. Clearing the CG name then yields 40 x
    // 41 and not 30 x 14, so an override alone does not decide the size.
    Call(228, {I(5), I(40), I(41)});
    Call(241, {I(5), S("")});
    EXPECT_EQ(size(), std::pair(40, 41)) << "no CG name: the override is not asked";
    Call(241, {I(5), S("none")});
    Call(243, {I(5), S("")});
    EXPECT_EQ(size(), std::pair(40, 41)) << "an unknown picture";
    EXPECT_EQ(Call(244, {I(5)}), Result::Text(""));
    EXPECT_EQ(Call(242, {I(5)}), Result::Text("none"));
}

TEST_F(CheckBoxFunctions, SettingTheCheckStateQueuesOnlyARealChange)
{
    TakeChanges();
    Call(233, {I(5), B(true)});
    EXPECT_EQ(Call(234, {I(5)}), Result::Bool(true));
    EXPECT_EQ(TakeChanges(), Changes{"5 ChangedFlg (1)"});
    Call(233, {I(5), B(true)});
    EXPECT_EQ(TakeChanges(), Changes{}) << "the state it has";
    // A disabled box ignores 233: it stays checked and queues nothing. Once enabled again, the
    // same call takes effect and queues the change to 0.
    Call(231, {I(5), B(false)});
    EXPECT_EQ(Call(232, {I(5)}), Result::Bool(false));
    Call(233, {I(5), B(false)});
    EXPECT_EQ(Call(234, {I(5)}), Result::Bool(true)) << "disabled";
    EXPECT_EQ(TakeChanges(), Changes{});
    Call(231, {I(5), B(true)});
    Call(233, {I(5), B(false)});
    EXPECT_EQ(TakeChanges(), Changes{"5 ChangedFlg (0)"});
}

// Boxes 11 and 12 in the radio-button box 10.
TEST_F(CheckBoxFunctions, UncheckingTheCheckedBoxOfARadioButtonBoxLeavesItCheckedAndQueuesNothing)
{
    Call(233, {I(11), B(true)});
    // The answer is not needed. Asking makes the free number 12 an unchecked check box before it
    // joins box 10.
    Call(234, {I(12)});
    Call(489, {I(10), I(11)});
    Call(489, {I(10), I(12)});
    // Discards what checking box 11 and joining the two boxes may have queued, so the next take
    // shows only the refused uncheck.
    TakeChanges();
    Call(233, {I(11), B(false)});
    EXPECT_EQ(Call(234, {I(11)}), Result::Bool(true));
    EXPECT_EQ(TakeChanges(), Changes{});
    // Checking the other one moves the check.
    Call(233, {I(12), B(true)});
    EXPECT_EQ(Call(234, {I(11)}), Result::Bool(false));
    // A single call yields three entries: one for the radio-button box, one for the box losing the
    // check and one for the box gaining it. The whole list is compared, so an extra or missing
    // entry fails too.
    EXPECT_EQ(TakeChanges(), (Changes{"10 Changed ()", "11 ChangedFlg (0)", "12 ChangedFlg (1)"}));
}

TEST_F(CheckBoxFunctions, EachSetterIsReadBackByItsGetter)
{
    const struct {
        unsigned setter, getter;
    } names[] = {{241, 242}, {243, 244}, {245, 246}, {247, 248}, {249, 250}, {251, 252}, {253, 254}};
    for (const auto& row : names) {
        // The setter's number makes each text unique, so a getter that reads another name's slot
        // returns a different text and fails.
        const std::string text = "name " + std::to_string(row.setter);
        Call(row.setter, {I(5), S(text)});
        EXPECT_EQ(Call(row.getter, {I(5)}), Result::Text(text)) << row.getter;
    }
    const struct {
        unsigned setter, getter;
        int value;
    } ints[] = {{255, 256, 7}, {259, 260, -2}, {261, 262, 5}};
    for (const auto& row : ints) {
        Call(row.setter, {I(5), I(row.value)});
        EXPECT_EQ(Call(row.getter, {I(5)}), Result::Int(row.value)) << row.getter;
    }
    EXPECT_EQ(Call(258, {I(5)}), Result::Bool(false));
    Call(257, {I(5), B(true)});
    EXPECT_EQ(Call(258, {I(5)}), Result::Bool(true));
    // 300 and -1 come back unchanged, so these three values are not limited to 0 to 255.
    Call(235, {I(5), I(300), I(-1), I(20)});
    EXPECT_EQ((std::vector<Result>{Call(236, {I(5)}), Call(237, {I(5)}), Call(238, {I(5)})}),
              (std::vector<Result>{Result::Int(300), Result::Int(-1), Result::Int(20)}));
}

} // namespace
