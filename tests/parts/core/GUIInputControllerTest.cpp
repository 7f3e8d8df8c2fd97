/*
 * Drives the input controller through the fixture frame by frame and checks which events reach the
 * layer and the parts. Press, Release and MoveTo change the fake input and run a frame, while a
 * change made straight on the fake input takes effect at the next Frame. Events land in one shared
 * log as text that starts with the receiver: L for the layer, 0 for the auxiliary part, otherwise
 * the part's number. A test usually empties the log once its setup is done, then acts and compares
 * the entries that contain a given piece of text.
 */
#include "tests/parts/core/InputFixture.h"

#include "parts/core/GUIMessageList.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace inputtest;
using Log = std::vector<std::string>;

constexpr int kLeft = 1;
constexpr int kRight = 2;

// Key events go out in the frame of the press, the click only in the frame of the release. The
// look is 3 while pressed and 2 once the button is up with the cursor still over the part.
TEST_F(InputControllerTest, AClickIsAReleaseOverThePartThatReportsItsNumberForOneFrame)
{
    CFakeInputView& part = AddPart(7, 10, 10, 50, 50);
    MoveTo(20, 20);
    log.Take();
    Press(kLeft);
    EXPECT_EQ(part.LastLook(), 3) << "pressed look in the frame of the press";
    EXPECT_EQ(log.Take("7 Key"), (Log{"7 KeyTrigger(1)", "7 KeyDown(1)", "7 KeyPress(1)"}));
    Release(kLeft);
    EXPECT_EQ(log.Take("7 Mouse"), (Log{"7 MouseOnCursor(20,20,32)", "7 MouseClick(20,20,1)"}));
    EXPECT_EQ(part.LastLook(), 2);
    EXPECT_EQ(part.sounds, (std::vector<int>{2, 3})) << "on-cursor sound, then the click sound";
    EXPECT_EQ(controller.GetClickedPartNumber(), 7);
    Frame();
    EXPECT_EQ(controller.GetClickedPartNumber(), 0);
}

TEST_F(InputControllerTest, AReleaseOutsideThePartIsOnlyAKeyUpAndTheNormalLook)
{
    CFakeInputView& part = AddPart(7, 10, 10, 50, 50);
    MoveTo(20, 20);
    Press(kLeft);
    MoveTo(80, 80);
    log.Take();
    Release(kLeft);
    const Log release = log.Take("7 ");
    // The part that took the press still hears the key go up although the cursor has left it; the
    // loop after this rules out every mouse event, a click among them.
    EXPECT_EQ(std::count(release.begin(), release.end(), "7 KeyUp(1)"), 1);
    for (const std::string& entry : release)
        EXPECT_EQ(entry.find("Mouse"), std::string::npos) << entry;
    EXPECT_EQ(part.LastLook(), 1);
    EXPECT_EQ(controller.GetClickedPartNumber(), 0);
}

TEST_F(InputControllerTest, TwoReleasesMakeADoubleClickOnlyWithin500Ms)
{
    struct SCase {
        int gap;
        int doubleClicks;
    };
    int left = 0;
    // The limit is inclusive and runs from release to release: the second press takes 16 ms and
    // its release gap - 16, so 16 + 484 = 500 still counts and 16 + 485 = 501 does not.
    for (const SCase c : {SCase{500, 1}, SCase{501, 0}}) {
        CFakeInputView& part = AddPart(c.gap, left, 0, left + 50, 50);
        const std::string name = std::to_string(part.number);
        MoveTo(left + 20, 20);
        Press(kLeft);
        Release(kLeft);
        // The second release comes `gap` ms after the first.
        Press(kLeft, 16);
        Release(kLeft, c.gap - 16);
        const Log doubles = log.Take(name + " MouseDoubleClick");
        ASSERT_EQ(static_cast<int>(doubles.size()), c.doubleClicks) << c.gap;
        if (c.doubleClicks == 1) {
            EXPECT_EQ(doubles[0], name + " MouseDoubleClick(" + std::to_string(left + 20) + ",20,1)");
        }
        // Puts the next part clear of this one: the first is clicked at x = 20, the second,
        // spanning 100 to 150, at 120.
        left += 100;
    }
}

TEST_F(InputControllerTest, APartThatLetsTheCursorThroughPassesTheClickToThePartBelow)
{
    CFakeInputView& below = AddPart(1, 0, 0, 100, 100);
    CFakeInputView& above = AddPart(2, 0, 0, 100, 100);
    above.model.clickAllowed = false;
    above.model.onCursorTransparent = true;
    MoveTo(30, 30);
    Press(kLeft);
    Release(kLeft);
    EXPECT_EQ(log.Take("MouseClick"), (Log{"L MouseClick(30,30,1)", "1 MouseClick(30,30,1)"}));
    EXPECT_TRUE(below.worker->HasFocus());
    EXPECT_TRUE(above.worker->IsOnCursor()) << "it is still under the cursor";

    // Without オンカーソル透過 the part above takes the press (and, without
    // click permission, gives no click).
    above.model.onCursorTransparent = false;
    Press(kLeft);
    Release(kLeft);
    // The layer hears the click whether or not a part takes it, so its line is the only one left.
    EXPECT_EQ(log.Take("MouseClick"), (Log{"L MouseClick(30,30,1)"}));
    EXPECT_TRUE(above.worker->HasFocus());
    EXPECT_FALSE(below.worker->IsOnCursor());
}

TEST_F(InputControllerTest, APressOnEmptySpaceFocusesTheAuxiliaryPart)
{
    CFakeInputView& part = AddPart(1, 0, 0, 100, 100);
    MoveTo(30, 30);
    Press(kLeft);
    Release(kLeft);
    ASSERT_TRUE(part.worker->HasFocus());
    MoveTo(300, 300);
    log.Take();
    Press(kLeft);
    EXPECT_TRUE(aux.worker->HasFocus());
    EXPECT_EQ(log.Take("Focus"), (Log{"1 LostFocus()", "0 Focus()"}));
}

TEST_F(InputControllerTest, WithAWindowScaleOf2EventsCarryWindowPixelsHalved)
{
    system.windowScale = 2.0f;
    // 150 / 2 = 75 and 130 / 2 = 65. The halved point lies outside this rectangle of 100 to 200,
    // so the enter shows that the hit test uses the unhalved cursor and only the events carry the
    // scaled one.
    AddPart(1, 100, 100, 200, 200);
    MoveTo(150, 130);
    EXPECT_EQ(log.Take("MouseEnter"), (Log{"1 MouseEnter(75,65)"}));
    Press(kLeft);
    Release(kLeft);
    EXPECT_EQ(log.Take("MouseClick"), (Log{"L MouseClick(75,65,1)", "1 MouseClick(75,65,1)"}));
}

// A part that may be dragged, placed at (5, 6).
CFakeInputView& AddDraggablePart(InputControllerTest& test)
{
    CFakeInputView& part = test.AddPart(1, 0, 0, 100, 100);
    part.model.drag = true;
    // The view's rectangle starts at 0, 0 but the model at 5, 6, so a drag that copied the
    // cursor's travel without adding the old position would show in x and y.
    part.model.x = 5;
    part.model.y = 6;
    return part;
}

TEST_F(InputControllerTest, ADragStartsAfterTheSwipeStartDistance)
{
    CFakeInputView& part = AddDraggablePart(*this);
    ASSERT_EQ(controller.GetSwipeStartDistance(), 10) << "without the EX value";
    MoveTo(20, 20);
    Press(kLeft);
    // The distance is the sum of both axes: 6 + 3 = 9 stays below the limit of 10 and 6 + 4 = 10
    // reaches it, though the straight line is only about 7.2 pixels.
    MoveTo(26, 23); // 9 pixels
    EXPECT_EQ(log.Take("Drag"), Log{});
    MoveTo(26, 24); // 10 pixels
    EXPECT_EQ(log.Take("Drag"), (Log{"1 DragBegin(1)", "1 Draging(20,20,26,24,1)"}));
    // The whole travel since the press counts, not just what lies past the limit: 5 + 6 = 11 and 6
    // + 4 = 10.
    EXPECT_EQ(part.model.x, 11.0f);
    EXPECT_EQ(part.model.y, 10.0f);
    Release(kLeft);
    // Empty space is the auxiliary part (0 here), which takes the drop.
    EXPECT_EQ(log.Take("Drag"), (Log{"1 Dragged(0,26,24)", "1 DragEnd(1,false)"}));
}

TEST_F(InputControllerTest, ARightPressDuringALeftDragPutsThePartBackAndSilencesTheCursor)
{
    CFakeInputView& part = AddDraggablePart(*this);
    MoveTo(20, 20);
    Press(kLeft);
    MoveTo(60, 20);
    ASSERT_EQ(part.model.x, 45.0f);
    log.Take();
    Press(kRight);
    // Cancelling sends one more drag step whose current point equals its start, a travel of 0 that
    // matches the old position, and then a DragEnd with true as its second argument.
    EXPECT_EQ(log.Take("1 Drag"), (Log{"1 Draging(20,20,20,20,1)", "1 DragEnd(1,true)"}));
    EXPECT_EQ(part.model.x, 5.0f);
    EXPECT_EQ(part.model.y, 6.0f);
    MoveTo(70, 30);
    Release(kLeft);
    MoveTo(80, 30);
    EXPECT_EQ(log.Take("MouseMove"), (Log{"L MouseMove(70,30)", "L MouseMove(80,30)"}))
        << "no part hears the cursor while a button is still down";
    Release(kRight);
    const Log after = log.Take("1 Mouse");
    ASSERT_EQ(after.size(), 3u);
    // With position 0, rfind matches only at the very start, so this compares the prefix and
    // leaves the last argument open.
    EXPECT_EQ(after[0].rfind("1 MouseOnCursor(80,30,", 0), 0u);
    EXPECT_EQ(after[1], "1 MouseMove(80,30)");
    EXPECT_EQ(after[2], "1 MouseClick(80,30,2)");
}

TEST_F(InputControllerTest, ADropTargetHearsEnterOnceOnAtEveryMoveLeaveAndTheDrop)
{
    AddPart(1, 100, 0, 200, 100);
    CFakeInputView& source = AddPart(2, 0, 0, 50, 50);
    source.model.drag = true;
    MoveTo(20, 20);
    Press(kLeft);
    MoveTo(40, 20);
    // The fake source does not move with the model: the cursor leaves it.
    source.left = 0;
    // A right edge at 1000 keeps the cursor over the source through every move below, the farthest
    // being x = 250, as if the source had followed the drag.
    source.right = 1000;
    log.Take();
    MoveTo(120, 20);
    MoveTo(130, 20);
    MoveTo(250, 20);
    // The move to 120 gives the enter alone, 130 the first DropOn, and 250, past the target's
    // right edge at 200, the leave.
    EXPECT_EQ(log.Take("1 Drop"), (Log{"1 DropEnter(2)", "1 DropOn(2,130,20)", "1 DropLeave(2)"}));
    MoveTo(140, 20);
    log.Take();
    Release(kLeft);
    // The text Dr matches Drag and Drop events alike, so the order between the two parts is
    // checked too: the target gets the drop before the source hears of it, and the leave comes
    // before the drag's end.
    EXPECT_EQ(log.Take("Dr"),
              (Log{"1 Dropped(2,140,20)", "2 Dragged(1,140,20)", "1 DropLeave(2)", "2 DragEnd(1,false)"}));
    // No target is expressed by the auxiliary part, not by null.
    EXPECT_EQ(controller.GetDropTarget(), aux.worker.get());
}

TEST_F(InputControllerTest, ASwipeTakesItsSpeedFromTheSamplesAndCoastsShortOfItsReach)
{
    CFakeInputView& list = AddPart(1, 0, 0, 2000, 2000);
    list.model.swipe = 1;
    MoveTo(10, 10);
    Press(kLeft);
    log.Take();
    // Four moves of 32 pixels in 16 ms each make 2 pixels per ms and bring the cursor from 10 to
    // 138.
    for (int i = 1; i <= 4; ++i)
        MoveTo(10 + 32 * i, 10, 16);
    EXPECT_EQ(log.Take("SwipeBegin").size(), 1u);
    // The release adds 16 ms without movement. Counting them would give 128 / 80 = 1.6, but the
    // speed stays at 2.
    Release(kLeft, 16);
    EXPECT_FLOAT_EQ(list.worker->GetSwipeVelocityX(), 2.0f);
    EXPECT_FLOAT_EQ(list.worker->GetSwipeVelocityY(), 0.0f);
    ASSERT_TRUE(list.worker->IsInInertia());
    log.Take();
    int frames = 0;
    // The swipe is over when the target falls back to the auxiliary part; the frame limit stops
    // the loop if that does not happen.
    while (controller.GetSwipeTarget() != aux.worker.get() && frames < 10000) {
        Frame(16);
        ++frames;
    }
    // Swip rather than Swipe, as it has to match both Swiping and SwipeEnd.
    const Log swipes = log.Take("Swip");
    ASSERT_GE(swipes.size(), 4u);
    EXPECT_EQ(swipes.back(), "1 SwipeEnd()");
    // Positions as the inertia reports them: "1 Swiping(10,10,x,10,true)".
    std::vector<int> xs;
    for (std::size_t i = 0; i + 1 < swipes.size(); ++i) {
        const std::string& entry = swipes[i];
        ASSERT_EQ(entry.rfind("1 Swiping(10,10,", 0), 0u) << entry;
        ASSERT_NE(entry.find(",10,true)"), std::string::npos) << entry;
        // The prefix checked above is 16 characters long, so the rest starts with x, and stoi
        // stops at the comma behind it.
        xs.push_back(std::stoi(entry.substr(16)));
    }
    // It moves every frame until the first frame in which it no longer
    // moves by a whole pixel, and ends there, short of 2 x 333.331 pixels
    // beyond the release at x = 138.
    for (std::size_t i = 1; i + 1 < xs.size(); ++i)
        EXPECT_GT(xs[i], xs[i - 1]) << i;
    EXPECT_EQ(xs[xs.size() - 1], xs[xs.size() - 2]);
    EXPECT_LT(xs.back() - 138, 666.662);
    EXPECT_GT(xs.back() - 138, 600);
}

// Mode 2 refuses a movement of 50 across and 5 down and accepts 5 across and 50 down. The release
// and new press in between give the second movement its own starting point.
TEST_F(InputControllerTest, ASwipeOnlyStartsInTheDirectionsItsModeAllows)
{
    CFakeInputView& list = AddPart(1, 0, 0, 500, 500);
    list.model.swipe = 2;
    MoveTo(100, 100);
    Press(kLeft);
    MoveTo(150, 105);
    EXPECT_EQ(log.Take("Swipe"), Log{}) << "vertical only";
    EXPECT_FALSE(list.worker->IsSwiping());
    Release(kLeft);
    MoveTo(100, 100);
    Press(kLeft);
    MoveTo(105, 150);
    EXPECT_EQ(log.Take("Swipe"), (Log{"1 SwipeBegin()"}));
}

TEST_F(InputControllerTest, AHeldKeyRepeatsAfter500MsThenEvery80Ms)
{
    constexpr int kA = 65;
    constexpr int kF10 = 121;
    input.Hold(kF10);
    input.Hold(kA);
    std::vector<int> triggers, downs, presses;
    for (int t = 0; t <= 700; t += 20) {
        Frame(20);
        for (const std::string& entry : log.Take("L Key")) {
            EXPECT_EQ(entry.find("(121)"), std::string::npos) << "F10 is no watched key";
            if (entry.rfind("L KeyTrigger", 0) == 0)
                triggers.push_back(t);
            if (entry.rfind("L KeyDown", 0) == 0)
                downs.push_back(t);
            if (entry.rfind("L KeyPress", 0) == 0)
                presses.push_back(t);
        }
    }
    EXPECT_EQ(triggers, (std::vector<int>{0}));
    // t runs from 0 to 700 in steps of 20, which is 700 / 20 + 1 = 36 frames, and the held key is
    // down in each.
    EXPECT_EQ(downs.size(), 36u);
    // After the first repeat at 500 the step is 80: 580, then 660. The next would come at 740,
    // after the loop.
    EXPECT_EQ(presses, (std::vector<int>{0, 500, 580, 660}));
    input.Release(kA);
    Frame();
    EXPECT_EQ(log.Take("L Key"), (Log{"L KeyUp(65)"}));
}

// The layer's key events go out before the step looks for the focused
// part: a part its observers focus takes the keys of that very frame.
TEST_F(InputControllerTest, APartFocusedByTheLayersKeyEventTakesTheKeysOfThatFrame)
{
    constexpr int kA = 65;
    CFakeInputView& part = AddPart(7, 10, 10, 50, 50);
    // Moves the focus from inside the controller's own step, while the frame is still sending
    // events. OnEvent uses worker unchecked, so it has to be set before the observer is added.
    struct SFocusOnTrigger : IEventObserver {
        CPartsInputWorker* worker = nullptr;
        void OnEvent(IEventSender*, const IEventArgs& args) override
        {
            if (args.GetType() == kEventKeyTrigger)
                worker->Focus();
        }
    } focusOnTrigger;
    focusOnTrigger.worker = part.worker.get();
    Frame();
    controller.GetSubject().AddObserver(&focusOnTrigger);
    log.Take();
    input.Hold(kA);
    Frame();
    EXPECT_EQ(log.Take("7 "), (Log{"7 Focus()", "7 KeyTrigger(65)", "7 KeyDown(65)", "7 KeyPress(65)"}));
    EXPECT_EQ(log.Take("0 Key"), Log{}) << "the auxiliary part had the focus when the parts were collected";
    // The observer is a local of this test while the controller belongs to the fixture and
    // outlives it, so it has to be taken off before the scope ends.
    controller.GetSubject().RemoveObserver(&focusOnTrigger);
}

TEST_F(InputControllerTest, TheWheelGoesToTheTopmostPartUnderTheCursorThatTakesIt)
{
    // Lowest first: a part that takes the wheel, one above it that does
    // not, and one on top that takes it away from the cursor.
    CFakeInputView& below = AddPart(1, 0, 0, 100, 100);
    CFakeInputView& above = AddPart(2, 0, 0, 100, 100);
    // Topmost and willing, yet away from the cursor at 20, 20, so neither stacking order nor
    // willingness alone may win the wheel.
    CFakeInputView& aside = AddPart(3, 200, 200, 300, 300);
    below.acceptsWheel = true;
    aside.acceptsWheel = true;
    MoveTo(20, 20);
    log.Take();
    // The fake keeps this count until it is set again, so each Frame below reports a turn of 2
    // once more, as the event's second argument.
    input.wheelBackward = 2;
    Frame();
    EXPECT_EQ(log.Take("Wheel"), (Log{"L MouseWheel(0,2)", "1 MouseWheel(0,2)"}));
    // When the part above takes it too, it is the one.
    above.acceptsWheel = true;
    Frame();
    EXPECT_EQ(log.Take("Wheel"), (Log{"L MouseWheel(0,2)", "2 MouseWheel(0,2)"}));
    // No part under the cursor takes it: the focused one (the auxiliary
    // part) does.
    below.acceptsWheel = above.acceptsWheel = false;
    Frame();
    EXPECT_EQ(log.Take("Wheel"), (Log{"L MouseWheel(0,2)", "0 MouseWheel(0,2)"}));
    input.wheelBackward = 0;
    Frame();
    EXPECT_EQ(log.Take("Wheel"), Log{});
}

TEST_F(InputControllerTest, LeavingOnePartForAnotherQueuesTheLeaveBeforeTheEnter)
{
    CFakeInputView& first = AddPart(1, 0, 0, 50, 50);
    CFakeInputView& second = AddPart(2, 50, 0, 100, 50);
    CGUIMessageList messages;
    // The second part is walked first (it is on top), so its enter is sent
    // before the first part's leave; the queue still has the leave first.
    MoveTo(10, 10);
    // The observers join only after the first move, so the enter of part 1 at 10, 10 is not in the
    // list and cannot be mistaken for that of part 2.
    first.worker->GetSubject().AddObserver(&messages);
    second.worker->GetSubject().AddObserver(&messages);
    MoveTo(60, 10);
    messages.FlushPending();
    std::vector<int> types;
    while (const CGUIMessage* message = messages.GetFront()) {
        types.push_back(message->GetType());
        messages.RemoveFront();
    }
    ASSERT_GE(types.size(), 2u);
    const auto leave = std::find(types.begin(), types.end(), kEventMouseLeave);
    const auto enter = std::find(types.begin(), types.end(), kEventMouseEnter);
    ASSERT_NE(leave, types.end());
    ASSERT_NE(enter, types.end());
    // Compares positions in the queue. Both have to be found first, as a missing enter would be
    // end() and pass this check.
    EXPECT_LT(leave, enter);
}

TEST_F(InputControllerTest, ADeletedPartsWorkerIsDroppedAtOnce)
{
    CFakeInputView& source = AddPart(1, 0, 0, 100, 100);
    source.model.swipe = 1;
    MoveTo(20, 20);
    Press(kLeft);
    ASSERT_EQ(controller.GetLeftDragSource(), source.worker.get());
    ASSERT_EQ(controller.GetSwipeTarget(), source.worker.get());
    // The script deletes the part between two frames, then input is
    // switched off and on: nothing freed is touched.
    parts.clear();
    // From here on source refers to a destroyed view. The drag source falls back to the auxiliary
    // part at once, with no frame in between.
    EXPECT_EQ(controller.GetLeftDragSource(), aux.worker.get());
    controller.ResetSwipeTarget();
    controller.Deactivate();
    controller.Activate();
    Frame();
    EXPECT_EQ(controller.GetSwipeTarget(), aux.worker.get());
}

} // namespace
