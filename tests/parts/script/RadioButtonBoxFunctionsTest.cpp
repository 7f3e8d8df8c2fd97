/*
 * Tests how a radio button box takes in check boxes, keeps at most one checked, and lets them go.
 * SetUp makes the three check boxes; the tests join them to the box by number and follow its list,
 * their checked flags and the recorded changes. Order matters, since a joining box is judged
 * against those already in the list.
 */
#include "parts/widgets/checkbox/GUICheckBoxView.h"
#include "parts/widgets/radiobox/GUIRadioButtonBoxView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using partsengine::CGUICheckBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

// Part 10 is the box; 11 to 13 check boxes.
class RadioButtonBoxFunctions : public WidgetScriptTest {
protected:
    void SetUp() override
    {
        WidgetScriptTest::SetUp();
        // Reading the checked flag also turns a free number into a check box, so this getter is
        // enough to create them.
        for (const int box : {11, 12, 13})
            Call(234, {I(box)});
    }
    std::vector<int> List()
    {
        std::vector<int> numbers;
        for (int i = 0; i < Call(491, {I(10)}).value; ++i)
            numbers.push_back(Call(492, {I(10), I(i)}).value);
        return numbers;
    }
    bool Checked(int box) { return Call(234, {I(box)}).value != 0; }
};

TEST_F(RadioButtonBoxFunctions, OnlyExistingCheckBoxesOtherThanItselfJoin)
{
    Call(489, {I(10), I(11)});
    Call(209, {I(20)});
    // One free number, one button and the box itself: each is refused for a different reason.
    for (const int refused : {30, 20, 10})
        Call(489, {I(10), I(refused)});
    EXPECT_EQ(List(), std::vector<int>{11});
    EXPECT_FALSE(Exists(30)) << "a free number stays free";
    EXPECT_EQ(Call(209, {I(20)}), Result::Bool(true)) << "the button stays a button";
    // An index outside the list, below or above, answers 0.
    EXPECT_EQ(Call(492, {I(10), I(-1)}), Result::Int(0));
    EXPECT_EQ(Call(492, {I(10), I(1)}), Result::Int(0));
    EXPECT_EQ(Call(487, {I(10), I(11)}), Result::Bool(true));
    EXPECT_EQ(Call(487, {I(10), I(12)}), Result::Bool(false));
}

TEST_F(RadioButtonBoxFunctions, AJoiningCheckedBoxIsUncheckedWhenAnotherIsChecked)
{
    // Both are checked while still independent; the conflict arises when the second joins.
    Call(233, {I(11), B(true)});
    Call(233, {I(12), B(true)});
    Call(489, {I(10), I(11)});
    Call(489, {I(10), I(12)});
    EXPECT_TRUE(Checked(11));
    EXPECT_FALSE(Checked(12)) << "the second checked box";
    Call(489, {I(10), I(13)});
    // Added again, the checked box finds itself checked in the list.
    TakeChanges();
    // Joining again unchecks 11 and moves it to the end of the list without a second entry. The
    // changes taken just before leave this one alone to be seen.
    Call(489, {I(10), I(11)});
    EXPECT_FALSE(Checked(11));
    EXPECT_EQ(List(), (std::vector<int>{12, 13, 11}));
    EXPECT_EQ(TakeChanges(), std::vector<std::string>{"11 ChangedFlg (0)"});
}

TEST_F(RadioButtonBoxFunctions, RemovingAndClearingGiveThePartsBackAsCheckBoxes)
{
    for (const int box : {11, 12, 13})
        Call(489, {I(10), I(box)});
    // Part 12 becomes a button while the box still lists it, so removal has to restore the widget
    // as well as the list.
    Call(209, {I(12)});
    Call(490, {I(10), I(12)});
    EXPECT_NE(ViewOf<CGUICheckBoxView>(12), nullptr) << "the button made a check box again";
    EXPECT_EQ(Call(487, {I(10), I(12)}), Result::Bool(false));
    EXPECT_EQ(List(), (std::vector<int>{11, 13}));
    // A box no longer held is unchecked freely.
    Call(233, {I(12), B(true)});
    // Inside a box the checked one cannot be unchecked this way, so success here shows that the
    // tie is gone.
    Call(233, {I(12), B(false)});
    EXPECT_FALSE(Checked(12));
    // Part 13 is checked while held, so clearing must also free a box that was being kept checked.
    Call(233, {I(13), B(true)});
    Call(488, {I(10)});
    EXPECT_EQ(Call(491, {I(10)}), Result::Int(0));
    Call(233, {I(13), B(false)});
    EXPECT_FALSE(Checked(13)) << "no longer kept checked";
}

} // namespace
