/*
 * Drives a component set by hand. Cursor records are sent to the children's subjects, then
 * UpdateCursorEvents turns what has gathered since its last call into events of the set itself. A
 * log watching the set's subject, with one label per sender, gathers the result for comparison as
 * text. The set's cursor events carry the position of the fake input engine, not the (1, 1) inside
 * the children's records, so the input has to be moved before the first update.
 */
#include "parts/core/ComponentSet.h"
#include "parts/core/GUIComponent.h"
#include "tests/parts/core/InputFixture.h"

namespace {

using namespace partsengine;
using inputtest::CEventLog;
using Log = std::vector<std::string>;

// Each UpdateCursorEvents stands for one frame. The set's running time adds up across children: 0,
// then 16 on the first child, still 16 when the second child starts at 0, then 32 once the second
// reaches 16.
TEST(ComponentSet, MergesItsChildrensCursorEventsIntoOneEnterARunningTimeAndOneLeave)
{
    testsupport::CFakeMainSystem system;
    testsupport::CFakeInputEngine input{system};
    input.MoveTo(40, 30);
    CComponentSet set(nullptr, nullptr, nullptr);
    CGUIComponent* first = set.CreateChild();
    CGUIComponent* second = set.CreateChild();
    EXPECT_EQ(first->GetNumber(), 1);
    // Numbers start at 1 but sender indices at 0, so the second child has index 1.
    EXPECT_EQ(set.IndexOfSender(second), 1);
    CEventLog log;
    log.Watch(set.GetSubject(), &set, "set");
    log.Watch(set.GetSubject(), first, "first");
    log.Watch(set.GetSubject(), second, "second");

    // Sends an enter on each call, even for a child already under the cursor; the expected log
    // still holds a single enter for the set.
    const auto onCursor = [](CGUIComponent* child, int time) {
        child->GetSubject().Notify(SMouseEnterEventArgs(1, 1), nullptr);
        child->GetSubject().Notify(SMouseOnCursorEventArgs(1, 1, time), nullptr);
    };
    onCursor(first, 0);
    set.UpdateCursorEvents();
    onCursor(first, 16);
    set.UpdateCursorEvents();
    // The cursor moves on to the second child.
    first->GetSubject().Notify(SMouseLeaveEventArgs(1, 1), nullptr);
    onCursor(second, 0);
    set.UpdateCursorEvents();
    onCursor(second, 16);
    // The click shows up in the set's log under the child's own name and with its own values (5,
    // 6, 1). The focus event that follows leaves no entry.
    second->GetSubject().Notify(SMouseClickEventArgs(5, 6, 1), nullptr);
    second->GetSubject().Notify(SFocusEventArgs(), nullptr);
    set.UpdateCursorEvents();
    second->GetSubject().Notify(SMouseLeaveEventArgs(1, 1), nullptr);
    set.UpdateCursorEvents();
    // With the leave already reported, a further update adds nothing.
    set.UpdateCursorEvents();
    EXPECT_EQ(log.Take(), (Log{"set MouseEnter(40,30)", "set MouseOnCursor(40,30,0)", "set MouseOnCursor(40,30,16)",
                               "set MouseOnCursor(40,30,16)", "second MouseClick(5,6,1)",
                               "set MouseOnCursor(40,30,32)", "set MouseLeave(40,30)"}));
}

// The widget's own cursor events carry view pixels, as every other event
// does: at window scale 2 the cursor at window (80, 60) is view (40, 30).
TEST(ComponentSet, CursorEventsCarryViewPixelsAtEveryWindowScale)
{
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        testsupport::CFakeMainSystem system;
        system.windowScale = scale;
        testsupport::CFakeInputEngine input{system};
        input.MoveTo(int(40 * scale), int(30 * scale));
        // Built anew for each scale, so no cursor state carries over and both passes must give the
        // same log.
        CComponentSet set(nullptr, nullptr, nullptr);
        CGUIComponent* child = set.CreateChild();
        CEventLog log;
        log.Watch(set.GetSubject(), &set, "set");
        child->GetSubject().Notify(SMouseEnterEventArgs(1, 1), nullptr);
        child->GetSubject().Notify(SMouseOnCursorEventArgs(1, 1, 0), nullptr);
        set.UpdateCursorEvents();
        child->GetSubject().Notify(SMouseLeaveEventArgs(1, 1), nullptr);
        set.UpdateCursorEvents();
        EXPECT_EQ(log.Take(), (Log{"set MouseEnter(40,30)", "set MouseOnCursor(40,30,0)", "set MouseLeave(40,30)"}));
    }
}

} // namespace
