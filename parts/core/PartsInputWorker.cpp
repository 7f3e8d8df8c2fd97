/*
 * Turns cursor, key, focus, drag, drop and swipe input for one part into events sent through its
 * subject, and sets the part's look and sounds along the way. The flags kept between calls decide
 * which event is due: m_onCursor tells enter from stay, the begun flags tell the first drag step
 * from later ones, and m_dropOver holds back the leaving of the cursor. A swipe gathers samples
 * while the button is down, then coasts on the speed taken from them until SwipeStep returns
 * false. Focus is also counted across all workers, so every change of it must go through
 * SetFocusFlag.
 */
#include "parts/core/PartsInputWorker.h"

#include "foundation/host/InputServices.h"
#include "parts/core/GUIModel.h"
#include "parts/core/InputState.h"
#include "parts/core/ViewMetrics.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace partsengine {

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// While the button is down the last five samples are kept; the release
// adds a sixth.
constexpr std::size_t kHeldSwipeSamples = 5;

// The inertia slows by this factor every millisecond; D(t) is the distance
// covered after t ms at a speed of one pixel per millisecond, which tends
// to 1 / (1 - k).
constexpr double kInertiaDecay = 0.997;
// This is 1 / (1 - k) rounded down, so a release at 2 pixels per ms coasts about 666 pixels at
// most.
constexpr double kInertiaReach = 333.331;

// The workers holding the focus.
std::atomic<std::size_t> g_focusedWorkers{0};
std::atomic<std::uint64_t> g_focusSerial{0};

// The sum of k^0 to k^t in closed form, so D(0) is already about 1 and not 0.
double InertiaDistance(int t)
{
    return (std::pow(kInertiaDecay, static_cast<double>(t) + 1.0) - 1.0) * -kInertiaReach;
}

int TruncateToInt(double value)
{
    // Written as a negated compare so that NaN lands here too and becomes 0; casting NaN or a
    // value out of range to int would be undefined.
    if (!(value > static_cast<double>(INT_MIN)))
        return std::isnan(value) ? 0 : INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

bool IsMouseButton(int code)
{
    return code == kLeftButton || code == kRightButton || code == kMiddleButton;
}

std::atomic<std::uint64_t> g_madeSerial{1};

} // namespace

// m_doubleClick sends through m_subject, which is declared before it and so is built first and
// destroyed last.
CPartsInputWorker::CPartsInputWorker(IPartsInputView& view)
    : m_view(view), m_subject(this), m_doubleClick(m_subject)
{
    g_madeSerial.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t CPartsInputWorker::GetMadeSerial()
{
    return g_madeSerial.load(std::memory_order_relaxed);
}

CPartsInputWorker::~CPartsInputWorker()
{
    // Gives back this worker's share of the focus count; otherwise IsAnyFocused would stay true
    // after a focused worker is gone.
    SetFocusFlag(false);
}

bool CPartsInputWorker::IsAnyFocused()
{
    return g_focusedWorkers.load(std::memory_order_relaxed) != 0;
}

std::uint64_t CPartsInputWorker::GetFocusSerial()
{
    return g_focusSerial.load(std::memory_order_relaxed);
}

void CPartsInputWorker::SetFocusFlag(bool on)
{
    // Only a real change may touch the count: setting the flag twice would add two, and one loss
    // would take back just one.
    if (m_focused == on)
        return;
    m_focused = on;
    g_focusSerial.fetch_add(1, std::memory_order_relaxed);
    if (on)
        g_focusedWorkers.fetch_add(1, std::memory_order_relaxed);
    else
        g_focusedWorkers.fetch_sub(1, std::memory_order_relaxed);
}

// Sends no events: the focus and a running swipe are dropped without LostFocus or SwipeEnd.
void CPartsInputWorker::Reset()
{
    m_pressedLook = false;
    m_keys.Reset();
    m_onCursor = false;
    m_onCursorTime = 0;
    SetFocusFlag(false);
    m_lastX = 0;
    m_lastY = 0;
    m_swipeActive = false;
    m_inertiaBaseX = 0;
    m_inertiaBaseY = 0;
    m_samples.clear();
    m_velocityX = 0.0f;
    m_velocityY = 0.0f;
    m_inertiaTime = -1;
    m_leftDragBegun = false;
    m_middleDragBegun = false;
    m_rightDragBegun = false;
    m_dropOver = false;
}

void CPartsInputWorker::UpdateOnCursor(const SCursorState& cursor)
{
    if (cursor.valid) {
        if (!m_onCursor) {
            Send(SMouseEnterEventArgs(cursor.viewX, cursor.viewY));
            m_view.PlayLookSound(2);
            // Cleared before the on-cursor event below, so the first one after entering reports 0
            // ms.
            m_onCursorTime = 0;
        }
        // The pressed look comes back when the cursor returns with the left button still down.
        m_view.ShowLook(m_pressedLook ? 3 : 2);
        Send(SMouseOnCursorEventArgs(cursor.viewX, cursor.viewY, m_onCursorTime));
        // Movement is judged in window pixels, although the event carries view pixels.
        if (cursor.x != m_lastX || cursor.y != m_lastY)
            Send(SMouseMoveEventArgs(cursor.viewX, cursor.viewY));
        m_lastX = cursor.x;
        m_lastY = cursor.y;
    }
    m_onCursor = true;
}

void CPartsInputWorker::Leave(const SCursorState& cursor)
{
    Send(SMouseLeaveEventArgs(cursor.viewX, cursor.viewY));
    m_view.ShowLook(1);
    m_onCursor = false;
}

// For each poll the triggers go out first, then the downs, the presses with repeats, and last the
// releases. Only the press event is withheld for mouse buttons off the part; trigger, down and up
// are sent wherever the cursor is.
void CPartsInputWorker::ProcessKeys(const CKey::SDowns& downs, const SCursorState& cursor)
{
    m_keys.Poll(downs, m_poll);
    for (int code : m_poll.pressed) {
        if (code == kLeftButton && m_onCursor && m_view.GetInputModel().clickAllowed) {
            m_view.ShowLook(3);
            m_pressedLook = true;
        }
        Send(SKeyTriggerEventArgs(code));
    }
    for (int code : m_poll.held)
        Send(SKeyDownEventArgs(code));
    for (int code : m_poll.pressedOrRepeated) {
        if (IsMouseButton(code) && !m_onCursor)
            continue;
        Send(SKeyPressEventArgs(code));
    }
    for (int code : m_poll.released)
        OnKeyUp(code, cursor);
}

void CPartsInputWorker::ReleaseAllKeys(const SCursorState& cursor)
{
    // Each code takes the path of a real release, so a left button let go this way on the part can
    // still click.
    for (int code : m_keys.ReleaseAll())
        OnKeyUp(code, cursor);
}

void CPartsInputWorker::OnKeyUp(int code, const SCursorState& cursor)
{
    // Without clickAllowed a release sends just the key-up event.
    if (m_view.GetInputModel().clickAllowed) {
        if (code == kLeftButton) {
            m_pressedLook = false;
            if (!m_onCursor) {
                m_view.ShowLook(1);
            } else if (cursor.valid) {
                Send(SMouseClickEventArgs(cursor.viewX, cursor.viewY, kLeftButton));
                m_view.ShowLook(2);
                m_view.PlayLookSound(3);
                // Stays set until the next Tick clears it.
                m_clicked = true;
                // The part's double click carries window pixels.
                m_doubleClick.OnClick(cursor.x, cursor.y);
            }
        } else if (IsMouseButton(code) && m_onCursor && cursor.valid) {
            // The other buttons send a click only: no look, sound, clicked flag or double click.
            Send(SMouseClickEventArgs(cursor.viewX, cursor.viewY, code));
        }
    }
    Send(SKeyUpEventArgs(code));
}

void CPartsInputWorker::Focus()
{
    if (m_focused)
        return;
    // Sent while the flag is still off; LostFocus likewise sends while it is still on.
    Send(SFocusEventArgs());
    SetFocusFlag(true);
}

void CPartsInputWorker::LostFocus()
{
    if (!m_focused)
        return;
    Send(SLostFocusEventArgs());
    SetFocusFlag(false);
}

bool& CPartsInputWorker::DragBegunFlag(int button)
{
    if (button == kMiddleButton)
        return m_middleDragBegun;
    if (button == kRightButton)
        return m_rightDragBegun;
    // Any code other than the middle or right button shares the left button's flag.
    return m_leftDragBegun;
}

bool CPartsInputWorker::IsDragBegun(int button) const
{
    // The cast only reuses the mapping from button to flag; nothing is written through it.
    return const_cast<CPartsInputWorker*>(this)->DragBegunFlag(button);
}

void CPartsInputWorker::DragStep(int startX, int startY, int x, int y, int button, bool released)
{
    bool& begun = DragBegunFlag(button);
    if (!begun)
        Send(SDragBeginEventArgs(button));
    // Sent on the first step as well, right after the begin event, so no position is lost.
    Send(SDragingEventArgs(WindowToViewInt(startX), WindowToViewInt(startY), WindowToViewInt(x), WindowToViewInt(y),
                           button, released));
    begun = true;
}

void CPartsInputWorker::EndDrag(int button, bool cancelled, bool released)
{
    bool& begun = DragBegunFlag(button);
    // A button released before any drag step sends nothing unless the drag is cancelled.
    if (begun || cancelled)
        Send(SDragEndEventArgs(button, cancelled, released));
    begun = false;
}

void CPartsInputWorker::DropEnterOrOn(CPartsInputWorker* source, const SCursorState& cursor)
{
    if (source) {
        const int number = source->GetView().GetReportedPartNumber();
        if (m_dropOver)
            Send(SDropOnEventArgs(number, cursor.viewX, cursor.viewY));
        else
            Send(SDropEnterEventArgs(number));
    }
    // Set even without a source, in which case no drop event is sent but the cursor still counts
    // as over the part.
    m_dropOver = true;
    UpdateOnCursor(cursor);
}

void CPartsInputWorker::DropLeave(CPartsInputWorker* source, const SCursorState& cursor)
{
    if (m_dropOver && source)
        Send(SDropLeaveEventArgs(source->GetView().GetReportedPartNumber()));
    // Must be cleared before OnMouseLeave, which refuses to leave while a drop is over the part.
    m_dropOver = false;
    OnMouseLeave(cursor);
}

void CPartsInputWorker::Drop(CPartsInputWorker* source, const SCursorState& cursor)
{
    if (!m_dropOver || !source)
        return;
    Send(SDroppedEventArgs(source->GetView().GetReportedPartNumber(), cursor.viewX, cursor.viewY));
    // Both sides learn of the drop: the target gets the source's number, the source gets the
    // target's.
    source->Send(SDraggedEventArgs(m_view.GetReportedPartNumber(), cursor.viewX, cursor.viewY));
}

void CPartsInputWorker::SwipeBegin()
{
    Send(SSwipeBeginEventArgs());
    m_samples.clear();
    m_swipeActive = true;
}

bool CPartsInputWorker::SwipeStep(int elapsed, int pressX, int pressY, int x, int y, bool leftDown, bool moved)
{
    const int mode = m_view.GetInputModel().swipe;
    if (mode == 0 || mode == 4)
        return false;
    if (!m_swipeActive)
        SwipeBegin();
    // Checked before a sample is added, so once the button is released the cursor no longer steers
    // the swipe.
    if (IsInInertia())
        return InertiaStep(elapsed, pressX, pressY);
    if (moved)
        Send(SSwipingEventArgs(WindowToViewInt(pressX), WindowToViewInt(pressY), WindowToViewInt(x),
                               WindowToViewInt(y), false));
    m_samples.push_back({elapsed, x, y});
    // While the button is down the oldest sample makes room for the new one; on release it stays,
    // which leaves up to five pairs to measure.
    if (leftDown) {
        if (m_samples.size() > kHeldSwipeSamples)
            m_samples.erase(m_samples.begin());
        return true;
    }
    // Setting 0 turns IsInInertia on, so the next call coasts from the release point.
    m_inertiaTime = 0;
    m_inertiaBaseX = x;
    m_inertiaBaseY = y;
    ComputeSwipeVelocity();
    return true;
}

// Takes the fastest pair of neighbouring samples, not the last or the mean: x of 0, 20 and 50 at
// 10 ms each gives 2 and 3 pixels per ms, and 3 is kept. Fewer than two usable samples leave the
// speed at 0.
void CPartsInputWorker::ComputeSwipeVelocity()
{
    m_velocityX = 0.0f;
    m_velocityY = 0.0f;
    float best = 0.0f;
    bool found = false;
    // A sample taken 0 ms after the one before says nothing about speed:
    // it is left out, and the next sample pairs with the one before it.
    const SSwipeSample* previous = nullptr;
    for (const SSwipeSample& sample : m_samples) {
        if (previous && sample.elapsed <= 0)
            continue;
        if (previous) {
            const float vx = static_cast<float>(sample.x - previous->x) / static_cast<float>(sample.elapsed);
            const float vy = static_cast<float>(sample.y - previous->y) / static_cast<float>(sample.elapsed);
            // The squared speed is enough for comparing and spares a root.
            const float speed = vx * vx + vy * vy;
            // On equal speeds the later pair wins.
            if (!found || speed >= best) {
                best = speed;
                m_velocityX = vx;
                m_velocityY = vy;
                found = true;
            }
        }
        previous = &sample;
    }
}

// Places the swipe from the total time since release, so truncation does not add up over frames.
// At 2 pixels per ms from x = 100, a first step of 16 ms gives D(16) of about 16.6, an offset of
// 33 and a position of 133.
bool CPartsInputWorker::InertiaStep(int elapsed, int pressX, int pressY)
{
    const int t0 = m_inertiaTime;
    m_inertiaTime = AddElapsed(m_inertiaTime, elapsed < 0 ? 0 : elapsed);
    const int t1 = m_inertiaTime;
    const double d0 = InertiaDistance(t0);
    const double d1 = InertiaDistance(t1);
    const int dx0 = TruncateToInt(m_velocityX * d0);
    const int dy0 = TruncateToInt(m_velocityY * d0);
    const int dx1 = TruncateToInt(m_velocityX * d1);
    const int dy1 = TruncateToInt(m_velocityY * d1);
    const int x = AddElapsed(dx1, m_inertiaBaseX);
    const int y = AddElapsed(dy1, m_inertiaBaseY);
    Send(SSwipingEventArgs(WindowToViewInt(pressX), WindowToViewInt(pressY), WindowToViewInt(x), WindowToViewInt(y),
                           true));
    // Compared in whole pixels: the coast ends at the first step that changes neither offset,
    // although the speed never quite reaches 0.
    return dx1 != dx0 || dy1 != dy0;
}

void CPartsInputWorker::SwipeEnd()
{
    if (!m_swipeActive)
        return;
    Send(SSwipeEndEventArgs());
    m_samples.clear();
    m_inertiaBaseX = 0;
    m_inertiaBaseY = 0;
    // With any value from 0 up, the next swipe would start in inertia. The velocity is left as it
    // was and can still be read.
    m_inertiaTime = -1;
    m_swipeActive = false;
}

void CPartsInputWorker::SendWheel(int forward, int backward)
{
    Send(SMouseWheelEventArgs(forward, backward));
}

} // namespace partsengine
