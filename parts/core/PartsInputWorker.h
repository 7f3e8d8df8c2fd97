#pragma once

#include "parts/core/EventSubject.h"
#include "parts/core/InputState.h"
#include "parts/core/Key.h"
#include "parts/core/PartsDoubleClickWorker.h"

#include <cstdint>
#include <memory>
#include <vector>

class IInputEngine;

namespace partsengine {

class CGUIComponent;
class CGUIModel;
struct SCursorState;
struct SKeptHitShape;

// What an input worker needs of the view of its low-level part.
class IPartsInputView {
public:
    // The part's model; never null while the worker lives.
    virtual const CGUIModel& GetInputModel() = 0;
    // The same to write (a drag moving the part).
    virtual CGUIModel& EditInputModel() = 0;
    // The number drops and clicks report: the number of the top of the
    // part's owner chain, or the part's own.
    virtual int GetReportedPartNumber() = 0;
    // 1 normal, 2 on cursor, 3 pressed.
    virtual void ShowLook(int look) = 0;
    // The sound of look 2 (on cursor) or 3 (click), when the part has one.
    virtual void PlayLookSound(int look) = 0;
    // The part was shown with alpha above 0 in its last update and its
    // state-1 picture takes the point (window pixels).
    virtual bool IsHitForInput(int x, int y) = 0;
    // Whether a click on the part sets the layer's clicked-part number.
    virtual bool ReportsClicks() = 0;
    // Whether the part takes the wheel.
    virtual bool AcceptsWheel() = 0;
    // When the hit test is a part's rectangle test that holds while the
    // part's blender stamp and the hit-shape serial stay (no alpha clipper
    // named, a detection rectangle), fills the shape and returns the part;
    // null when every test must be asked of the view.
    virtual CGUIComponent* KeepHitShape(SKeptHitShape& shape)
    {
        (void)shape;
        return nullptr;
    }

protected:
    ~IPartsInputView() = default;
};

// The input state of one low-level part and the sender of its mouse, key,
// focus, drag, drop and swipe events. Its view owns it (shared, so that the
// layer's input controller can hold it weakly and notice when it goes).
// Positions given to it are window pixels; the events carry view pixels,
// except the double click.
class CPartsInputWorker final : public IEventSender, public std::enable_shared_from_this<CPartsInputWorker> {
public:
    explicit CPartsInputWorker(IPartsInputView& view);
    ~CPartsInputWorker();
    // Changes whenever a worker is made: a worker found at the address of
    // one seen before is the same worker while it stays.
    static std::uint64_t GetMadeSerial();
    CPartsInputWorker(const CPartsInputWorker&) = delete;
    CPartsInputWorker& operator=(const CPartsInputWorker&) = delete;

    IPartsInputView& GetView() const { return m_view; }
    CEventSubject& GetSubject() { return m_subject; }

    void Reset();
    // The per-frame clock advance of every collected worker.
    void Tick(int elapsed)
    {
        m_onCursorTime = AddElapsed(m_onCursorTime, elapsed);
        m_clicked = false;
        m_keys.AdvanceClock(elapsed);
        m_doubleClick.AdvanceTimer(elapsed);
    }

    // The cursor walk found the part under the cursor, or not.
    void UpdateOnCursor(const SCursorState& cursor);
    // Only a worker on the cursor leaves, and not while a drag is over it;
    // true when it left.
    bool OnMouseLeave(const SCursorState& cursor)
    {
        if (m_dropOver || !m_onCursor)
            return false;
        Leave(cursor);
        return true;
    }

    // Only the focused worker, once per frame.
    void ProcessKeys(const CKey::SDowns& downs, const SCursorState& cursor);
    void ReleaseAllKeys(const SCursorState& cursor);
    void OnKeyUp(int code, const SCursorState& cursor);

    void Focus();
    void LostFocus();
    bool HasFocus() const { return m_focused; }
    // Whether any worker holds the focus: while none does,
    // no part is focused and a layer need not look for one.
    static bool IsAnyFocused();
    // Changes whenever any worker gets or loses the focus.
    static std::uint64_t GetFocusSerial();
    bool IsOnCursor() const { return m_onCursor; }
    bool IsClicked() const { return m_clicked; }
    bool IsPressedLook() const { return m_pressedLook; }

    // Window positions; the begun flag of the button's drag is kept here.
    void DragStep(int startX, int startY, int x, int y, int button, bool released);
    // DragEnd when the button's drag had begun (always when cancelled);
    // the drag is over afterwards.
    void EndDrag(int button, bool cancelled, bool released);
    bool IsDragBegun(int button) const;

    void DropEnterOrOn(CPartsInputWorker* source, const SCursorState& cursor);
    void Drop(CPartsInputWorker* source, const SCursorState& cursor);
    void DropLeave(CPartsInputWorker* source, const SCursorState& cursor);
    bool IsDropOver() const { return m_dropOver; }

    // False when the swipe ends (or the part does not swipe).
    bool SwipeStep(int elapsed, int pressX, int pressY, int x, int y, bool leftDown, bool moved);
    void SwipeBegin();
    bool InertiaStep(int elapsed, int pressX, int pressY);
    void SwipeEnd();
    bool IsSwiping() const { return m_swipeActive; }
    bool IsInInertia() const { return m_inertiaTime >= 0; }
    float GetSwipeVelocityX() const { return m_velocityX; }
    float GetSwipeVelocityY() const { return m_velocityY; }

    void SendWheel(int forward, int backward);

    // The collection mark of the input controller that gathered the worker
    // in its current frame.
    std::uint64_t GetCollectMark() const { return m_collectMark; }
    void SetCollectMark(std::uint64_t mark) { m_collectMark = mark; }

private:
    struct SSwipeSample {
        int elapsed;
        int x;
        int y;
    };

    void Send(const IEventArgs& args) { m_subject.Notify(args, this); }
    void Leave(const SCursorState& cursor);
    void ComputeSwipeVelocity();
    bool& DragBegunFlag(int button);
    void SetFocusFlag(bool on);

    IPartsInputView& m_view;
    CEventSubject m_subject;
    // What the input step reads or advances for every collected worker in
    // every frame, kept together: the controller walks thousands of them.
    std::uint64_t m_collectMark = 0;
    int m_onCursorTime = 0;
    int m_inertiaTime = -1;
    bool m_pressedLook = false;
    bool m_clicked = false;
    bool m_onCursor = false;
    bool m_focused = false;
    bool m_dropOver = false;
    bool m_swipeActive = false;
    CPartsDoubleClickWorker m_doubleClick;
    CKey m_keys;
    CKey::SPoll m_poll;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_inertiaBaseX = 0;
    int m_inertiaBaseY = 0;
    std::vector<SSwipeSample> m_samples;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    bool m_leftDragBegun = false;
    bool m_middleDragBegun = false;
    bool m_rightDragBegun = false;
};

} // namespace partsengine
