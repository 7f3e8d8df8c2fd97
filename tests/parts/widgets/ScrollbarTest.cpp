// The scroll bar: its arithmetic, its layout, dragging, track jumps and held
// arrows through the input controller, the Scroll events, the parts linked
// to a bar and its plain look on the GL device.
#include "tests/parts/widgets/ScrollbarFixture.h"

#include "parts/core/GUIPartsView.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace scrollbartest;
using partsengine::CGUIComponent;
using partsengine::CGUIScrollbarModel;
using buttontest::kLeft;

// The bar's top left corner in view pixels. The input tests derive their cursor places from it:
// with a button of 24, the track starts at y 10 + 24 = 34.
constexpr int kBarX = 20;
constexpr int kBarY = 10;

using ScrollbarArithmetic = CScrollbarFrame;

// Each row gets a bar of its own, one change and one frame, then its position, rate, range and
// thumb are compared. The range is total - visible, kept between 0 and INT_MAX, and a rate gives
// the position trunc(range x rate).
TEST_F(ScrollbarArithmetic, PositionsRatesRangesAndThumbsFollowTheRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Total and visible are in place before act runs. The other numbers are what is expected one
    // frame later, with the thumb in pixels along a track of 256 - 2 x 24 = 208.
    struct SCase {
        const char* name;
        int total, visible;
        std::function<void(CGUIScrollbarModel&)> act;
        int position;
        float rate;
        int range;
        int thumb;
    };
    // The thumb is trunc(208 / total x visible) but at least 16: 208 / 8 = 26 stays, while 208 /
    // 100 = 2.08 becomes 16. With range 0 it is 0. A rate of 0.5 over 7 stays 0.5 although the
    // position is cut to 3, whereas setting position 3 makes the rate 3 / 7.
    const SCase cases[] = {
        {"position -5", 100, 1, [](CGUIScrollbarModel& m) { m.SetScrollPosition(-5); }, 0, 0.0f, 99, 16},
        {"position 1000", 100, 1, [](CGUIScrollbarModel& m) { m.SetScrollPosition(1000); }, 99, 1.0f, 99, 16},
        {"rate 1.7", 100, 1, [](CGUIScrollbarModel& m) { m.SetScrollRate(1.7f); }, 99, 1.0f, 99, 16},
        {"rate 0.5 of 7", 8, 1, [](CGUIScrollbarModel& m) { m.SetScrollRate(0.5f); }, 3, 0.5f, 7, 26},
        {"position 3 of 7", 8, 1, [](CGUIScrollbarModel& m) { m.SetScrollPosition(3); }, 3, 3.0f / 7.0f, 7, 26},
        {"range 0", 5, 10, [](CGUIScrollbarModel& m) { m.SetScrollPosition(4); }, 0, 1.0f, 0, 0},
        {"NaN rate", 100, 1, [nan](CGUIScrollbarModel& m) { m.SetScrollRate(nan); }, 99, 1.0f, 99, 16},
        {"negative rate", 100, 1, [](CGUIScrollbarModel& m) { m.SetScrollRate(-0.5f); }, 0, 0.0f, 99, 16},
        // 208 / 100 x 10 = 20.8.
        {"thumb 20", 100, 10, [](CGUIScrollbarModel&) {}, 0, 0.0f, 90, 20},
        // total - visible does not fit an int: the range stops at its top.
        {"total INT_MAX, visible -1", INT_MAX, -1, [](CGUIScrollbarModel& m) { m.SetScrollRate(1.0f); }, INT_MAX, 1.0f,
         INT_MAX, 16},
        // The thumb quotient divides by a total of 0.
        {"total 0, visible -5", 0, -5, [](CGUIScrollbarModel& m) { m.SetScrollPosition(2); }, 2, 0.4f, 5, 16},
    };
    int number = 10;
    for (const SCase& c : cases) {
        CGUIComponent* part = MakeBar(number++, CGUIScrollbarView::kVerticalKind, kBarX, kBarY);
        CGUIScrollbarModel& model = Bar(part).GetModel();
        model.total = c.total;
        model.visible = c.visible;
        // Runs only now because the limits depend on the range: position 1000 ends at 99 for a
        // total of 100 and a visible of 1.
        c.act(model);
        Step();
        EXPECT_EQ(model.GetScrollPosition(), c.position) << c.name;
        EXPECT_FLOAT_EQ(model.GetScrollRate(), c.rate) << c.name;
        EXPECT_EQ(model.GetRange(), c.range) << c.name;
        EXPECT_EQ(Bar(part).GetThumbLength(), c.thumb) << c.name;
        // The bars all share one place, so a finished one is hidden before the next is made.
        part->EditModel().shown = false;
    }
    // Setting what is stored changes nothing.
    CGUIScrollbarModel model;
    // The flag is cleared after the first call, so only the repeated call could set it again. The
    // rate is checked in the same way.
    model.SetScrollPosition(5);
    model.ClearChanged();
    model.SetScrollPosition(5);
    EXPECT_FALSE(model.IsChanged());
    model.SetScrollRate(0.5f);
    model.ClearChanged();
    model.SetScrollRate(0.5f);
    EXPECT_FALSE(model.IsChanged());
}

TEST_F(ScrollbarArithmetic, SizesOriginsAndLinksPlaceTheChildren)
{
    // The same screen size goes to both kinds. The vertical bar takes 10 as its width and 200 as
    // its length, the horizontal one the other way round, and GetSize must give back 10 x 200 for
    // both.
    CGUIComponent* vertical = MakeBar(10, CGUIScrollbarView::kVerticalKind, 0, 0);
    CGUIComponent* horizontal = MakeBar(11, CGUIScrollbarView::kHorizontalKind, 0, 0);
    EXPECT_EQ(vertical->GetKind(1), 2);
    EXPECT_EQ(horizontal->GetKind(1), 3);
    Bar(vertical).SetScreenSize(10, 200);
    Bar(horizontal).SetScreenSize(10, 200);
    EXPECT_EQ((std::vector<int>{Bar(vertical).GetModel().width, Bar(vertical).GetModel().length}),
              (std::vector<int>{10, 200}));
    EXPECT_EQ((std::vector<int>{Bar(horizontal).GetModel().length, Bar(horizontal).GetModel().width}),
              (std::vector<int>{10, 200}));
    for (CGUIComponent* part : {vertical, horizontal}) {
        int width = 0, height = 0;
        Bar(part).GetSize(width, height, 1);
        EXPECT_EQ((std::vector<int>{width, height}), (std::vector<int>{10, 200}));
    }

    // Centred (origin mode 5): the children start half the bar up and left.
    CGUIComponent* centred = MakeBar(12, CGUIScrollbarView::kVerticalKind, 100, 140);
    // The bar is 24 x 256, so half of it is 12 and 128. The children's places are relative to the
    // bar, which is why (100, 140) does not appear in the numbers below.
    centred->EditModel().originMode = 5;
    CGUIScrollbarView& bar = Bar(centred);
    bar.GetModel().total = 100;
    bar.GetModel().visible = 10;
    bar.GetModel().SetScrollRate(0.5f);
    Step();
    const auto at = [](CGUIComponent* child) {
        return std::vector<int>{int(child->GetModel().x), int(child->GetModel().y)};
    };
    EXPECT_EQ(at(bar.GetPrevButton()), (std::vector<int>{-12, -128}));
    // The next button ends flush with the bar: 256 - 24 = 232 from its top.
    EXPECT_EQ(at(bar.GetNextButton()), (std::vector<int>{-12, -128 + 232}));
    EXPECT_EQ(at(bar.GetTrack()), (std::vector<int>{-12, -128 + 24}));
    // Offset trunc((208 - 20) x 0.5) = 94.
    EXPECT_EQ(at(bar.GetThumb()), (std::vector<int>{-12, -128 + 24 + 94}));

    // A total linked to a part 300 high: the total follows it and the
    // position is limited to the new range.
    CGUIComponent* tall = Scene().GetComponent(20);
    tall->EnsurePartsView()->SetCG("tall", 0, 1);
    // With 10 visible, a total of 5000 leaves room for position 4000. Once the link brings the
    // total down to 300, the range is 290 and the position has to come down with it.
    bar.GetModel().total = 5000;
    bar.GetModel().SetScrollPosition(4000);
    bar.GetModel().totalLink = 20;
    Step();
    EXPECT_EQ(bar.GetModel().total, 300);
    // The second argument is only the fallback. Part 20 exists, so its height of 300 wins over
    // 5000.
    EXPECT_EQ(bar.GetLinkedLength(20, 5000), 300);
    EXPECT_EQ(bar.GetModel().GetScrollPosition(), 290);
    EXPECT_EQ(bar.GetLinkedLength(99, 17), 17) << "no such part: the stored value";
}

class ScrollbarInput : public CScrollbarFrame {
protected:
    // A vertical bar of 256 with buttons of 24, total 100 and visible 10:
    // range 90, thumb 20, travel 188; the track starts at y 34.
    CGUIComponent* MakeDefaultBar()
    {
        CGUIComponent* part = MakeBar(10, CGUIScrollbarView::kVerticalKind, kBarX, kBarY);
        Bar(part).GetModel().visible = 10;
        // This frame lays out the children, so the cursor has something to hit. The messages that
        // come from making the bar are then dropped, and later reads hold only what the test
        // itself causes.
        Step();
        TakeMessages();
        return part;
    }
    // The top edge in view pixels as of the last frame. After a change of position or rate, a Step
    // is needed before this is read.
    int ThumbTop(CGUIComponent* part) { return int(Bar(part).GetThumb()->GetScreenY()); }
};

TEST_F(ScrollbarInput, DraggingTheThumbFollowsTheCursorInViewPixelsAtEveryWindowScale)
{
    CGUIComponent* part = MakeDefaultBar();
    // The cursor is placed in window pixels and the bar lies in view pixels. At scale 2 the view
    // point (32, 44) is the window point (64, 88), and the drag must give the same result as at
    // scale 1.
    for (int scale : {1, 2}) {
        frame.MainSystem().windowScale = float(scale);
        // The drag at the scale before left the thumb halfway down. The start point is right only
        // with the thumb at the top, where it covers y 34 to 54.
        Bar(part).GetModel().SetScrollPosition(0);
        Step();
        // On the thumb (view 32, 44), then 94 view pixels down: half the
        // travel.
        input.MoveTo(32 * scale, 44 * scale);
        // The cursor rests on the thumb for a frame before the button goes down, and the press
        // gets its own frame before the move. The drag is then measured from the point that was
        // pressed.
        Step();
        input.Hold(kLeft);
        Step();
        EXPECT_TRUE(Bar(part).GetThumb()->GetModel().lookHeld) << "scale " << scale;
        input.MoveTo(32 * scale, (44 + 94) * scale);
        Step();
        // The thumb can travel 208 - 20 = 188, so 94 pixels make a rate of 0.5 and a position of
        // 90 x 0.5 = 45. A distance taken in window pixels would give a rate of 1 at scale 2.
        EXPECT_FLOAT_EQ(Bar(part).GetModel().GetScrollRate(), 0.5f) << "scale " << scale;
        EXPECT_EQ(Bar(part).GetModel().GetScrollPosition(), 45) << "scale " << scale;
        Step();
        EXPECT_EQ(ThumbTop(part), 34 + 94) << "scale " << scale;
        input.Release(kLeft);
        Step();
        EXPECT_FALSE(Bar(part).GetThumb()->GetModel().lookHeld) << "scale " << scale;
    }
}

TEST_F(ScrollbarInput, APressOnTheTrackCentresTheThumbUnderTheCursor)
{
    CGUIComponent* part = MakeDefaultBar();
    // A point on the track well below the thumb, which still lies at the top.
    input.MoveTo(32, 134);
    Step();
    input.Hold(kLeft);
    Step();
    Step();
    // (134 - 34 - 10) / 188 of the range.
    EXPECT_FLOAT_EQ(Bar(part).GetModel().GetScrollRate(), 90.0f / 188.0f);
    // Half the thumb is 10, so its centre is at the cursor. The rate keeps the exact 90 / 188:
    // taken back from the whole position 43 it would be 43 / 90, a little less.
    EXPECT_EQ(ThumbTop(part) + 10, 134);
    input.Release(kLeft);
    Step();
}

TEST_F(ScrollbarInput, AHeldArrowStepsAtThePressAfter500msAndEvery80msAndScrollCarriesPositionAndRange)
{
    CGUIComponent* part = MakeDefaultBar();
    Bar(part).GetModel().clickAmount = 2;
    // The centre of the next button, which covers the last 24 pixels of the bar.
    input.MoveTo(32, kBarY + 256 - 12);
    Step(20);
    input.Hold(kLeft);
    std::vector<int> steps;
    int last = 0;
    // Time counts from the frame that takes the press, so the first step falls at 0. The repeats
    // come at 500, 580 and 660, and the one due at 740 lies past the end of the loop. Frames of 20
    // ms land exactly on these times.
    for (int t = 0; t <= 700; t += 20) {
        Step(20);
        const int position = Bar(part).GetModel().GetScrollPosition();
        if (position != last)
            steps.push_back(t);
        last = position;
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 500, 580, 660}));
    // Four steps of clickAmount 2.
    EXPECT_EQ(last, 8);
    input.Release(kLeft);
    Step(20);
    std::vector<std::string> scrolls;
    // Other messages of the bar are left out. Each line kept shows the part number, its user value
    // 77, then the position and the range.
    for (const std::string& m : TakeMessages(10))
        if (m.find(" Scroll(") != std::string::npos)
            scrolls.push_back(m);
    EXPECT_EQ(scrolls, (std::vector<std::string>{"10/77 Scroll(2,90)", "10/77 Scroll(4,90)", "10/77 Scroll(6,90)",
                                                 "10/77 Scroll(8,90)"}));

    // The previous arrow of a bar with range 0 is disabled but shown; its
    // press keeps position 0 and reports nothing.
    Bar(part).GetModel().visible = 200;
    // A visible of 200 over a total of 100 gives range 0, where 0 is the only position. The frame
    // and the TakeMessages after it clear away what this change itself reports.
    Bar(part).GetModel().SetScrollPosition(0);
    Step(20);
    TakeMessages();
    EXPECT_TRUE(Bar(part).GetPrevButton()->GetModel().shown);
    EXPECT_FALSE(Bar(part).GetThumb()->GetModel().shown);
    // The centre of the previous button, 12 below the top of the bar.
    input.MoveTo(32, kBarY + 12);
    Step(20);
    input.Hold(kLeft);
    Step(20);
    input.Release(kLeft);
    Step(20);
    EXPECT_EQ(Bar(part).GetModel().GetScrollPosition(), 0);
    for (const std::string& m : TakeMessages(10))
        EXPECT_EQ(m.find(" Scroll("), std::string::npos) << m;
}

TEST_F(ScrollbarInput, AHiddenBarReportsItsChangeOnceItIsShownAgain)
{
    CGUIComponent* part = MakeDefaultBar();
    // Hidden before the position changes, so the change happens entirely out of sight. Two frames
    // pass without a message.
    part->EditModel().shown = false;
    Bar(part).GetModel().SetScrollPosition(5);
    Step();
    Step();
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{});
    part->EditModel().shown = true;
    Step();
    Step();
    // The change is kept and reported once, with the position and range. The whole list is
    // compared, so a second Scroll in the two frames would fail here.
    EXPECT_EQ(TakeMessages(10), std::vector<std::string>{"10/77 Scroll(5,90)"});
}

TEST_F(ScrollbarInput, LinkedPartsMoveByThePositionAndFadeByTheRate)
{
    CGUIComponent* part = MakeDefaultBar();
    // Half of the range of 90, so the rate is 0.5.
    Bar(part).GetModel().SetScrollPosition(45);
    CGUIComponent* moved = Scene().GetComponent(30);
    moved->SetPos(5, 100);
    // The links hold the number of the bar. Both axes name the same vertical bar, so its
    // orientation does not decide which way a linked part moves: each axis has the position
    // subtracted.
    moved->EditModel().scrollYLink = 10;
    moved->EditModel().scrollXLink = 10;
    CGUIComponent* faded = Scene().GetComponent(31);
    faded->EditModel().scrollAlphaLink = 10;
    // A link to a part that is no scroll bar.
    CGUIComponent* plain = Scene().GetComponent(32);
    // Part 30 exists but is no scroll bar, so the link has no effect: offset 0 and alpha rate 1.
    plain->EditModel().scrollYLink = 30;
    plain->EditModel().scrollAlphaLink = 30;
    Step();
    EXPECT_FLOAT_EQ(moved->GetDrawPosY(), 100.0f - 45.0f);
    EXPECT_FLOAT_EQ(moved->GetDrawPosX(), 5.0f - 45.0f);
    EXPECT_EQ(faded->GetBlender().alpha, 127) << "255 x 0.5";
    EXPECT_EQ(plain->GetScrollLinkOffset(30), 0);
    EXPECT_EQ(plain->GetScrollAlphaLinkRate(30), 1.0f);
    EXPECT_EQ(plain->GetBlender().alpha, 255);
    // The answer depends on the number passed in, not on the part's own link, which still names
    // part 30.
    EXPECT_EQ(plain->GetScrollLinkOffset(10), 45);

    // The bar moves while the linked parts rest: they follow at the next
    // frame.
    Bar(part).GetModel().SetScrollPosition(18);
    // Nothing was set on the linked parts. Position 18 of 90 is a rate of 0.2, and one frame has
    // to carry it to both of them.
    Step();
    EXPECT_FLOAT_EQ(moved->GetDrawPosY(), 100.0f - 18.0f);
    EXPECT_EQ(faded->GetBlender().alpha, 51) << "255 x 0.2";
}

class ScrollbarPixels : public CScrollbarFrame {
protected:
    // Comparing pixels needs the GL device, which the other fixtures here leave off.
    ScrollbarPixels() : CScrollbarFrame(true) {}
};

TEST_F(ScrollbarPixels, APlainBarShowsItsArrowsTrackAndThumbAsTheLooksDrawThem)
{
    using namespace plainreference;
    CGUIComponent* part = MakeBar(10, CGUIScrollbarView::kVerticalKind, kBarX, kBarY);
    // Drawn first with a thumb of 104, then of 20 at the top; then only the
    // position changes, and the thumb moves with its picture.
    Bar(part).GetModel().visible = 50;
    Step();
    Bar(part).GetModel().visible = 10;
    Step();
    Bar(part).GetModel().SetScrollRate(0.5f);
    Step();
    testsupport::CTestSurface shot(kFrameWidth, kFrameHeight);
    // Cleared to opaque black, so the check beside the bar can tell an untouched pixel from a
    // drawn one.
    ASSERT_TRUE(frame.Draw(shot, 0xFF000000));
    buttontest::SaveFramePng(shot, "scrollbar-plain");
    // The bar as the rules compose it: arrows of colour 200 at both ends,
    // the 200 grey track between them and the 150 thumb 94 down the track.
    CReference expected(24, 256);
    // Copies a piece into the expected picture from row top down. The pieces are all 24 wide and
    // must fit in the 256 rows. A later piece covers an earlier one, so the track has to be pasted
    // before the thumb.
    const auto paste = [&](const CReference& piece, int top) {
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x) {
                // Four bytes a pixel in rows without gaps. Only the three colour bytes are taken
                // over.
                const std::uint8_t* p = &piece.pixels[(std::size_t(y) * piece.width + x) * 4];
                expected.Set(x, top + y, {p[0], p[1], p[2]});
            }
    };
    CReference track(24, 208);
    // Equal colours at both ends make a flat fill.
    track.Gradation({200, 200, 200}, {200, 200, 200});
    paste(track, 24);
    paste(Look(EBody::kNormal, EFigure::kUp, 24, 24, {200, 200, 200}), 0);
    paste(Look(EBody::kNormal, EFigure::kDown, 24, 24, {200, 200, 200}), 232);
    // The thumb starts 24 + 94 = 118 down the bar: below the previous button, plus half the travel
    // of 188.
    paste(Look(EBody::kNormal, EFigure::kNone, 24, 20, {150, 150, 150}), 24 + 94);
    EXPECT_EQ(buttontest::CountDiffering(shot, kBarX, kBarY, expected.pixels, 24, 256), 0)
        << "see scrollbar-plain.png";
    // The first column to the right of the bar, some way down its length. It must still hold the
    // clear colour, which shows that the bar draws nothing beyond its width there.
    const std::uint8_t* outside = shot.GetPixelAddress(kBarX + 24, kBarY + 100);
    EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2]}), (std::vector<int>{0, 0, 0}));
}

} // namespace
