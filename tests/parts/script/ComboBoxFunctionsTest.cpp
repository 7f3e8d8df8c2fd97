/*
 * Checks the combo box functions by number, comparing the box's own values with those of the list
 * part it owns. Items, selection and scroll position reach the list part within the call, while
 * size, line height, margin, font and spacing arrive only with the next frame update. Tests of the
 * second group therefore look at the list part both before and after Update.
 */
#include "parts/widgets/combobox/GUIComboBoxView.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using partsengine::CGUIComboBoxView;
using partsengine::CGUIListBoxModel;
using partsengine::CGUIListBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class ComboBoxFunctions : public WidgetScriptTest {
protected:
    // The view is dereferenced unchecked, so the number must already be a combo box. In these
    // tests an earlier script call has made it one.
    CGUIComboBoxView& Box(int number) { return *ViewOf<CGUIComboBoxView>(number); }
    CGUIListBoxModel& List(int number) { return Box(number).GetListBox()->GetModel(); }
    // Reads the items through the script getters, whereas List goes straight to the list part's
    // model. Comparing the two shows whether both copies agree.
    std::vector<std::string> Items(int number)
    {
        std::vector<std::string> items;
        for (int i = 0; i < Call(422, {I(number)}).value; ++i)
            items.push_back(Call(423, {I(number), I(i)}).text);
        return items;
    }
};

// Items go to the box's copy and to its list part at once, each limited
// to its own list.
TEST_F(ComboBoxFunctions, ItemsChangeTheBoxAndItsListAtOnce)
{
    Call(419, {I(5), S("a")});
    Call(419, {I(5), S("b")});
    EXPECT_EQ(Call(422, {I(5)}), Result::Int(2));
    EXPECT_EQ(List(5).GetItems(), (std::vector<std::string>{"a", "b"}));
    struct SCase {
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        std::vector<std::string> after;
    };
    // The rows run in order on the same box, each starting from the previous row's result.
    // Inserting limits the index: 99 appends and -5 goes to the front. Replacing and deleting
    // ignore a bad index: with four items the last is 3, so 4 changes nothing.
    const SCase cases[] = {
        {420, {I(99), S("c")}, {"a", "b", "c"}},
        {420, {I(-5), S("z")}, {"z", "a", "b", "c"}},
        {421, {I(4), S("x")}, {"z", "a", "b", "c"}},
        {421, {I(1), S("y")}, {"z", "y", "b", "c"}},
        {424, {I(4)}, {"z", "y", "b", "c"}},
        {424, {I(0)}, {"y", "b", "c"}},
    };
    for (const SCase& c : cases) {
        std::vector<tarnvm::CHLLArg> arguments{I(5)};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Call(c.function, arguments);
        EXPECT_EQ(Items(5), c.after) << c.function;
        EXPECT_EQ(List(5).GetItems(), c.after) << c.function;
    }
    // Three items remain here, so 3 is the first index past the end.
    for (const int outside : {-1, 3, INT_MAX})
        EXPECT_EQ(Call(423, {I(5), I(outside)}), Result::Text("")) << outside;
    Call(425, {I(5)});
    EXPECT_EQ(Call(422, {I(5)}), Result::Int(0));
    EXPECT_TRUE(List(5).GetItems().empty());
}

// The selection is limited in both and the list part tells of it.
TEST_F(ComboBoxFunctions, ASelectionIsLimitedInBothAndTheListPartSendsIt)
{
    for (const char* item : {"a", "b", "c"})
        Call(419, {I(5), S(item)});
    TakeSelected();
    CGUIListBoxView* list = Box(5).GetListBox();
    // With three items the stored index runs from -1, meaning no selection, to 2. So 7 becomes 2
    // and -9 becomes -1. Neighbouring rows store different values, which makes each call a real
    // change.
    const struct {
        int given, stored;
    } rows[] = {{7, 2}, {1, 1}, {-9, -1}, {INT_MAX, 2}, {INT_MIN, -1}};
    for (const auto& row : rows) {
        Call(428, {I(5), I(row.given)});
        EXPECT_EQ(Call(429, {I(5)}), Result::Int(row.stored)) << row.given;
        EXPECT_EQ(list->GetModel().GetSelectedIndex(), row.stored) << row.given;
        // Unlike the selection, the list's cursor index keeps the number as given, even INT_MIN.
        EXPECT_EQ(list->GetCursorIndex(), row.given);
        const std::vector<std::pair<int, int>> selected = TakeSelected();
        // Each call must report exactly one selection. The check is fatal because the next line
        // reads the first entry.
        ASSERT_EQ(selected.size(), 1u) << row.given;
        EXPECT_EQ(selected[0].second, row.stored) << row.given;
    }
    // The box takes the list's choice as its text.
    Call(428, {I(5), I(1)});
    m_frame->Update(16);
    EXPECT_EQ(Call(405, {I(5)}), Result::Text("b"));
}

// Height, line height, margin, font and spacing wait in the box's model
// until its next update copies them to the list part; the getters read
// the box at once.
TEST_F(ComboBoxFunctions, TheListsOtherSettingsReachTheListPartAtTheNextUpdate)
{
    Call(398, {I(5), I(150), I(20)});
    m_frame->Update(16);
    Call(410, {I(5), I(90)});
    // A negative height is ignored, so 90 stays.
    Call(410, {I(5), I(-10)});
    EXPECT_EQ(Call(412, {I(5)}), Result::Int(90));
    // Line height is raised to at least 1 instead of being refused: -10 and 0 both give 1. The
    // last row leaves 12, the value the list part must show after the update.
    for (const auto& [given, stored] : {std::pair{-10, 1}, std::pair{0, 1}, std::pair{12, 12}}) {
        Call(411, {I(5), I(given)});
        EXPECT_EQ(Call(413, {I(5)}), Result::Int(stored)) << given;
    }
    Call(414, {I(5), I(4), I(5)});
    Call(426, {I(5), I(1), I(22), I(10), I(20), I(30), F(0.0f), I(0), I(0), I(0), F(0.0f)});
    Call(430, {I(5), I(3)});
    EXPECT_EQ(FontThrough(427, 5, 0)[1], 22.0f);
    EXPECT_EQ(Call(415, {I(5)}), Result::Int(4));
    EXPECT_EQ(Call(416, {I(5)}), Result::Int(5));
    EXPECT_EQ(Call(431, {I(5)}), Result::Int(3));
    CGUIListBoxModel& list = List(5);
    // These two checks prove the delay: the box already answers 22 and 90, but the list part does
    // not have them yet.
    EXPECT_NE(list.GetTextProperty().size, 22);
    EXPECT_NE(list.GetHeight(), 90);
    m_frame->Update(16);
    EXPECT_EQ(list.GetTextProperty().size, 22);
    // Only the height was set for the list itself. Its width of 150 is the box's own, given by
    // 398.
    EXPECT_EQ(std::pair(list.GetWidth(), list.GetHeight()), std::pair(150, 90));
    EXPECT_EQ(list.GetLineHeight(), 12);
    EXPECT_EQ(std::pair(list.GetMarginX(), list.GetMarginY()), std::pair(4, 5));
    EXPECT_EQ(list.GetCharSpacing(), 3);
    // The box's own settings.
    Call(399, {I(5), I(6), I(7)});
    EXPECT_EQ(Call(400, {I(5)}), Result::Int(6));
    EXPECT_EQ(Call(401, {I(5)}), Result::Int(7));
    Call(402, {I(5), S("cb")});
    EXPECT_EQ(Call(403, {I(5)}), Result::Text("cb"));
    Call(404, {I(5), S("chosen")});
    EXPECT_EQ(Call(405, {I(5)}), Result::Text("chosen"));
    Call(408, {I(5), I(-1)});
    EXPECT_EQ(Call(409, {I(5)}), Result::Int(-1));
}

// The box keeps the position as given, the list part too; the list's bar
// limits it.
TEST_F(ComboBoxFunctions, AScrollPositionReachesTheListPartAtOnce)
{
    for (int i = 0; i < 30; ++i)
        Call(419, {I(5), S("item")});
    m_frame->Update(16);
    Call(417, {I(5), I(500)});
    EXPECT_EQ(Call(418, {I(5)}), Result::Int(500));
    CGUIListBoxView* list = Box(5).GetListBox();
    EXPECT_EQ(list->GetModel().GetScrollPosition(), 500);
    // The bar's exact limit is not fixed here, only that it moved and stopped short of 500.
    const int bar = list->GetScrollbar()->GetModel().GetScrollPosition();
    EXPECT_GT(bar, 0);
    EXPECT_LT(bar, 500);
}

TEST_F(ComboBoxFunctions, AskingWhetherTheListShowsOpensAndConvertsNothing)
{
    Call(419, {I(5), S("a")});
    m_frame->Update(16);
    partsengine::CGUIComponent* listPart = Box(5).GetListPart();
    // The view pointer is kept to compare after the query, since converting the list part to
    // another kind would replace its view.
    const partsengine::CGUIView* listView = listPart->GetView();
    EXPECT_EQ(Call(432, {I(5)}), Result::Bool(false));
    EXPECT_EQ(listPart->GetView(), listView);
    EXPECT_FALSE(Box(5).IsListOpen());
    // The flags are set directly on the list part, without opening the list. The answer is true
    // while both are set, and clearing shownInEditor alone makes it false again.
    listPart->EditModel().shown = true;
    listPart->EditModel().shownInEditor = true;
    EXPECT_EQ(Call(432, {I(5)}), Result::Bool(true));
    listPart->EditModel().shownInEditor = false;
    EXPECT_EQ(Call(432, {I(5)}), Result::Bool(false));
}

} // namespace
