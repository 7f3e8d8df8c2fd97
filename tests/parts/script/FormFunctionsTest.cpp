/*
 * Drives the script library's form functions by number through Call and checks the outcome with
 * the matching readers, the form's model or the scene. Settings such as limits, folding and
 * colours read back at once, while the layout's amounts and the closing steps are checked after
 * frame updates, so the order of Call and m_frame->Update is part of each scenario. Messages a
 * form sends are drained from the script queue between steps, so that an expectation sees just
 * what the last step sent.
 */
#include "parts/core/EventArgs.h"
#include "parts/widgets/form/GUIFormView.h"
#include "tests/parts/script/PartsScriptFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using partsengine::CGUIFormModel;
using partsengine::CGUIFormView;
using partsscripttest::Result;
using partsscripttest::WidgetScriptTest;

class FormFunctions : public WidgetScriptTest {
protected:
    CGUIFormModel& Model(int number) { return ViewOf<CGUIFormView>(number)->GetModel(); }
    // The queue's messages as (part, type); the queue is emptied.
    std::vector<std::pair<int, int>> TakeMessages()
    {
        // 58 gives the first message's type and -1 on an empty queue, which ends the loop. The
        // part is read by 55 in the body, before 54 pops the message in the loop's step; popping
        // earlier would pair the type with the next message's part.
        std::vector<std::pair<int, int>> messages;
        for (int type; (type = Call(58).value) != -1; Call(54))
            messages.emplace_back(Call(55).value, type);
        return messages;
    }
    // Form 10 of 300 x 185 whose content, layout box 11, holds panel 12 of
    // the size: the bars' amounts come from the layout.
    void MakeScrollingForm(int width, int height)
    {
        // Parts are nested from the inside out: panel 12 goes into box 11, then box 11 into form
        // 10. The amounts are read only after both updates have run.
        Call(585, {I(10), I(300), I(185)});
        Call(473, {I(11), I(1)});
        Call(569, {I(12), I(width), I(height)});
        Call(167, {I(11), I(12)});
        Call(167, {I(10), I(11)});
        m_frame->Update(16);
        m_frame->Update(16);
    }
};

TEST_F(FormFunctions, TheLimitsHoldTheirOwnBoundsAndTheSize)
{
    // Each row starts from a fresh form of 200 x 200 with limits 50 x 24 and 2000 x 2000. The
    // limit given is first held within the bounds and the opposite limit, then the size is pulled
    // inside. A minimum of 3000 x 3000 thus becomes 2000 x 2000 and the size follows it up; a
    // maximum of 10 x 10 stops at 50 x 24 and takes the size down with it.
    const struct {
        const char* what;
        unsigned setter;
        int width, height;
        int minimum[2], maximum[2], size[2];
    } rows[] = {
        {"a minimum below 50 x 24", 586, 10, 10, {50, 24}, {2000, 2000}, {200, 200}},
        {"a maximum above 2000", 589, 5000, 5000, {50, 24}, {2000, 2000}, {200, 200}},
        {"a minimum above the size raises it", 586, 250, 220, {250, 220}, {2000, 2000}, {250, 220}},
        {"a maximum below the size lowers it", 589, 120, 90, {50, 24}, {120, 90}, {120, 90}},
        {"a minimum above the maximum stops at it", 586, 3000, 3000, {2000, 2000}, {2000, 2000}, {2000, 2000}},
        {"a maximum below the minimum stops at it", 589, 10, 10, {50, 24}, {50, 24}, {50, 24}},
    };
    int number = 20;
    for (const auto& row : rows) {
        // A new number per row, 21 to 26, keeps one row's limits from reaching the next.
        ++number;
        Call(row.setter, {I(number), I(row.width), I(row.height)});
        EXPECT_EQ(Call(587, {I(number)}), Result::Int(row.minimum[0])) << row.what;
        EXPECT_EQ(Call(588, {I(number)}), Result::Int(row.minimum[1])) << row.what;
        EXPECT_EQ(Call(590, {I(number)}), Result::Int(row.maximum[0])) << row.what;
        EXPECT_EQ(Call(591, {I(number)}), Result::Int(row.maximum[1])) << row.what;
        EXPECT_EQ(Model(number).GetWidth(), row.size[0]) << row.what;
        EXPECT_EQ(Model(number).GetHeight(), row.size[1]) << row.what;
    }
    // Width and height are limited separately: 1 rises to the minimum 50 while 9999 drops to the
    // maximum 2000.
    Call(585, {I(5), I(1), I(9999)});
    EXPECT_EQ(Model(5).GetWidth(), 50);
    EXPECT_EQ(Model(5).GetHeight(), 2000);
}

TEST_F(FormFunctions, FoldingAndUnfoldingGiveTheHeightBack)
{
    Call(585, {I(5), I(300), I(150)});
    Call(608, {I(5), B(true)});
    EXPECT_EQ(Call(609, {I(5)}), Result::Bool(true));
    EXPECT_EQ(Model(5).GetShownHeight(), CGUIFormModel::kFoldedHeight);
    // A new minimum while folded holds the folded height, not the kept one.
    Call(586, {I(5), I(60), I(40)});
    // 150 differs from the new minimum height of 40, so reading it back shows that the height from
    // before the fold returned and not the limit set meanwhile.
    Call(608, {I(5), B(false)});
    EXPECT_EQ(Call(609, {I(5)}), Result::Bool(false));
    EXPECT_EQ(Model(5).GetHeight(), 150);
    EXPECT_EQ(Model(5).GetShownHeight(), 150);
}

TEST_F(FormFunctions, TheTitleBarColoursAndFlagsReadBack)
{
    Call(592, {I(5), B(true)});
    Call(594, {I(5), I(6)});
    Call(596, {I(5), S("icon")});
    // The bytes are all above 0x7F and are compared as given, so the check also fails if the text
    // is converted on its way in or out.
    Call(598, {I(5), S("\x90\xdd\x92\xe8")});
    Call(600, {I(5), I(1), I(2), I(3)});
    Call(604, {I(5), I(4), I(5), I(6)});
    Call(610, {I(5), B(false)});
    EXPECT_EQ(Call(593, {I(5)}), Result::Bool(true));
    EXPECT_EQ(Call(595, {I(5)}), Result::Int(6));
    EXPECT_EQ(Call(597, {I(5)}), Result::Text("icon"));
    EXPECT_EQ(Call(599, {I(5)}), Result::Text("\x90\xdd\x92\xe8"));
    // Each channel has a reader of its own, numbered on from the first: 601 to 603 for the colour
    // set by 600, 605 to 607 for the one set by 604. The six values differ, so a swapped channel
    // or colour shows.
    for (unsigned channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(Call(601 + channel, {I(5)}), Result::Int(1 + int(channel)));
        EXPECT_EQ(Call(605 + channel, {I(5)}), Result::Int(4 + int(channel)));
    }
    EXPECT_EQ(Call(611, {I(5)}), Result::Bool(false));
    // Resizing changes no picture; the others do.
    Model(5).SetChanged(false);
    // The flag really goes from true to false here, so the missing mark is not due to an equal
    // value.
    Call(592, {I(5), B(false)});
    EXPECT_FALSE(Model(5).IsChanged());
    // Only the last channel differs, 6 to 7, and that is enough to set the mark.
    Call(604, {I(5), I(4), I(5), I(7)});
    EXPECT_TRUE(Model(5).IsChanged());
    EXPECT_EQ(Call(597, {I(0)}), Result::Text(""));
    EXPECT_EQ(Call(601, {I(0)}), Result::Int(0));
}

TEST_F(FormFunctions, AScrollPositionPastTheEndStopsAtTotalLessVisible)
{
    MakeScrollingForm(400, 1000);
    // The visible height is read, not written down as a number. The asserts keep it between 0 and
    // the total, so the end position is above 0 and differs from the start that -3 stops at.
    const int total = Call(614, {I(10)}).value;
    const int visible = Call(615, {I(10)}).value;
    ASSERT_EQ(total, 1000) << "the content's height";
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, total);
    Call(612, {I(10), I(-3)});
    EXPECT_EQ(Call(613, {I(10)}), Result::Int(0));
    Call(612, {I(10), I(5000)});
    EXPECT_EQ(Call(613, {I(10)}), Result::Int(total - visible));
    EXPECT_EQ(Call(618, {I(10)}), Result::Int(400));
    const int across = Call(619, {I(10)}).value;
    Call(616, {I(10), I(5000)});
    EXPECT_EQ(Call(617, {I(10)}), Result::Int(400 - across));
    m_frame->Update(16);
    // Scrolling down moves the content up: box 11 stands at minus the position, hence visible -
    // total and not total - visible.
    EXPECT_EQ(Engine().GetMainScene().GetComponent(11)->GetPosY(), float(visible - total))
        << "the content moves by the position";
}

TEST_F(FormFunctions, ABarOfAnotherKindIsMadeABarAgain)
{
    Call(612, {I(5), I(3)});
    CGUIFormView* form = ViewOf<CGUIFormView>(5);
    // The bar is taken as a plain child component, which stays in its slot while its view is
    // swapped for another kind; GetVerticalBar then answers null.
    partsengine::CGUIComponent* bar = form->GetChild(CGUIFormView::kVerticalBar);
    ASSERT_NE(form->GetVerticalBar(), nullptr) << "made before the form's first layout";
    bar->EnsureHorizontalScrollbarView();
    ASSERT_EQ(form->GetVerticalBar(), nullptr);
    // This read is what makes the bar again, so the check for a non-null bar has to come after it.
    EXPECT_EQ(Call(613, {I(5)}), Result::Int(0)) << "a new bar of defaults";
    EXPECT_NE(form->GetVerticalBar(), nullptr);
}

TEST_F(FormFunctions, ClosingGoesOutAtTheNextUpdateAndTheFormHidesAtTheOneAfter)
{
    // The result is dropped; the call is there to have part 5 be a form before it is shown.
    Call(593, {I(5)});
    Call(99, {I(5), B(true)});
    m_frame->Update(16);
    // Empties the queue of whatever showing the form sent, so that the closing message is the only
    // one compared below.
    TakeMessages();
    Model(5).SetChanged(false);
    Call(583, {I(5)});
    EXPECT_FALSE(Model(5).IsChanged()) << "nothing to redraw";
    m_frame->Update(16);
    const std::vector<std::pair<int, int>> closing{{5, partsengine::kEventClosing}};
    EXPECT_EQ(TakeMessages(), closing);
    EXPECT_EQ(Call(100, {I(5)}), Result::Bool(true));
    // The first update sent the message and left the form shown; this one hides it and puts the
    // close step back to 0.
    m_frame->Update(16);
    EXPECT_EQ(Call(100, {I(5)}), Result::Bool(false));
    EXPECT_EQ(Model(5).GetCloseStep(), 0);
    // Cancelled between the two updates, the form stays.
    Call(99, {I(5), B(true)});
    Call(583, {I(5)});
    m_frame->Update(16);
    EXPECT_EQ(TakeMessages(), closing);
    Call(584, {I(5)});
    // The first of these updates is the one that would have hidden the form; the second shows that
    // nothing is left over from the cancelled close.
    m_frame->Update(16);
    m_frame->Update(16);
    EXPECT_EQ(Call(100, {I(5)}), Result::Bool(true));
    EXPECT_TRUE(TakeMessages().empty());
}

} // namespace
