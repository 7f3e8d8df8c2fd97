#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using partsengine::CGUIListBoxView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class ListBoxFunctions : public WidgetScriptTest {
protected:
    // Part `number` a list box holding "a", "b", "c".
    void ThreeItems(int number)
    {
        for (const char* item : {"a", "b", "c"})
            Call(383, {I(number), S(item)});
    }
    std::vector<std::string> Items(int number)
    {
        std::vector<std::string> items;
        for (int i = 0; i < Call(386, {I(number)}).value; ++i)
            items.push_back(Call(387, {I(number), I(i)}).text);
        return items;
    }
};

TEST_F(ListBoxFunctions, ItemsAreAddedInsertedReplacedAndRemovedWithinTheList)
{
    ThreeItems(5);
    struct SCase {
        const char* what;
        unsigned function;
        std::vector<tarnvm::CHLLArg> arguments;
        std::vector<std::string> after;
    };
    const SCase cases[] = {
        {"insert past the end appends", 384, {I(99), S("d")}, {"a", "b", "c", "d"}},
        {"insert before the start goes first", 384, {I(-5), S("z")}, {"z", "a", "b", "c", "d"}},
        {"insert in the middle", 384, {I(2), S("m")}, {"z", "a", "m", "b", "c", "d"}},
        {"replace outside does nothing", 385, {I(6), S("x")}, {"z", "a", "m", "b", "c", "d"}},
        {"replace", 385, {I(0), S("y")}, {"y", "a", "m", "b", "c", "d"}},
        {"remove outside does nothing", 388, {I(-1)}, {"y", "a", "m", "b", "c", "d"}},
        {"remove", 388, {I(2)}, {"y", "a", "b", "c", "d"}},
    };
    for (const SCase& c : cases) {
        std::vector<tarnvm::CHLLArg> arguments{I(5)};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Call(c.function, arguments);
        EXPECT_EQ(Items(5), c.after) << c.what;
    }
    for (const int outside : {-1, 5, INT_MAX, INT_MIN})
        EXPECT_EQ(Call(387, {I(5), I(outside)}), Result::Text("")) << outside;
    Call(389, {I(5)});
    EXPECT_EQ(Call(386, {I(5)}), Result::Int(0));
}

// Removing an item selects the one before it: none before the first.
TEST_F(ListBoxFunctions, RemovingSelectsTheItemBefore)
{
    ThreeItems(5);
    Call(394, {I(5), I(2)});
    Call(388, {I(5), I(2)});
    EXPECT_EQ(Call(395, {I(5)}), Result::Int(1));
    Call(388, {I(5), I(0)});
    EXPECT_EQ(Call(395, {I(5)}), Result::Int(-1));
}

TEST_F(ListBoxFunctions, SizeLineHeightAndTheOtherSettingsReadBack)
{
    Call(373, {I(5), I(120), I(90)});
    CGUIListBoxView* box = ViewOf<CGUIListBoxView>(5);
    ASSERT_NE(box, nullptr);
    for (const auto& [width, height] : {std::pair{-1, 100}, std::pair{100, -1}}) {
        Call(373, {I(5), I(width), I(height)});
        EXPECT_EQ(std::pair(box->GetModel().GetWidth(), box->GetModel().GetHeight()), std::pair(120, 90))
            << width << ", " << height;
    }
    for (const auto& [given, stored] : {std::pair{0, 1}, std::pair{-7, 1}, std::pair{1, 1}, std::pair{20, 20}}) {
        Call(374, {I(5), I(given)});
        EXPECT_EQ(Call(375, {I(5)}), Result::Int(stored)) << given;
    }
    Call(376, {I(5), I(3), I(-4)});
    EXPECT_EQ(Call(377, {I(5)}), Result::Int(3));
    EXPECT_EQ(Call(378, {I(5)}), Result::Int(-4));
    Call(379, {I(5), S("lb")});
    EXPECT_EQ(Call(380, {I(5)}), Result::Text("lb"));
    Call(396, {I(5), I(2)});
    EXPECT_EQ(Call(397, {I(5)}), Result::Int(2));
}

// The selection is limited to the items; the cursor keeps the index as
// given until the next update works it out from the mouse; Selected goes
// out at once with the limited index, also when nothing changed.
TEST_F(ListBoxFunctions, ASelectionIsLimitedAndSentWhileTheCursorKeepsTheIndexGiven)
{
    EXPECT_EQ(Call(390, {I(5)}), Result::Int(-1)) << "a new box";
    ThreeItems(5);
    TakeSelected();
    const struct {
        int given, stored;
    } rows[] = {{10, 2}, {10, 2}, {1, 1}, {-5, -1}, {INT_MAX, 2}, {INT_MIN, -1}};
    for (const auto& row : rows) {
        Call(394, {I(5), I(row.given)});
        EXPECT_EQ(Call(395, {I(5)}), Result::Int(row.stored)) << row.given;
        EXPECT_EQ(Call(390, {I(5)}), Result::Int(row.given));
        EXPECT_EQ(TakeSelected(), (std::vector<std::pair<int, int>>{{5, row.stored}})) << row.given;
        const std::string item = row.given >= 0 && row.given < 3 ? std::string(1, char('a' + row.given)) : "";
        EXPECT_EQ(Call(391, {I(5)}), Result::Text(item)) << row.given;
    }
    // The mouse is not over the box: the update finds no item.
    Call(394, {I(5), I(1)});
    m_frame->Update(16);
    EXPECT_EQ(Call(390, {I(5)}), Result::Int(-1));
    EXPECT_EQ(Call(391, {I(5)}), Result::Text(""));
    EXPECT_EQ(Call(395, {I(5)}), Result::Int(1));
}

// A cursor at either end of the ints: the next updates and the bar's
// scrolling into view overflow nothing.
TEST_F(ListBoxFunctions, ExtremeSelectionsLeaveTheBoxWorking)
{
    for (int i = 0; i < 40; ++i)
        Call(383, {I(5), S("item " + std::to_string(i))});
    for (const int index : {INT_MAX, INT_MIN, 39, 0}) {
        Call(394, {I(5), I(index)});
        m_frame->Update(16);
    }
    EXPECT_EQ(Call(395, {I(5)}), Result::Int(0));
    EXPECT_EQ(Call(382, {I(5)}), Result::Int(0)) << "the first item scrolled back into view";
}

// The bar limits the position to its range; the box keeps it as given.
TEST_F(ListBoxFunctions, AScrollPositionBeyondTheRangeIsKeptByTheBoxAndLimitedByTheBar)
{
    // 150 high with lines of 10: 15 lines show 55 items, a range of 40.
    Call(374, {I(5), I(10)});
    for (int i = 0; i < 55; ++i)
        Call(383, {I(5), S("item")});
    m_frame->Update(16);
    CGUIListBoxView* box = ViewOf<CGUIListBoxView>(5);
    ASSERT_NE(box->GetScrollbar(), nullptr);
    Call(381, {I(5), I(1000)});
    EXPECT_EQ(Call(382, {I(5)}), Result::Int(1000));
    EXPECT_EQ(box->GetScrollbar()->GetModel().GetScrollPosition(), 40);
    Call(381, {I(5), I(-3)});
    EXPECT_EQ(Call(382, {I(5)}), Result::Int(-3));
    EXPECT_EQ(box->GetScrollbar()->GetModel().GetScrollPosition(), 0);
}

} // namespace
