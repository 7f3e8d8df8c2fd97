#pragma once

#include "parts/core/EventSubject.h"
#include "parts/core/InputState.h"
#include "parts/core/InputTarget.h"
#include "parts/core/Key.h"
#include "parts/core/KeptInputParts.h"
#include "parts/core/PartsDoubleClickWorker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IInputEngine;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CPartsInputWorker;
class CZSortData;

// The input of one layer: once per frame, while the layer is the current
// one, it reads the mouse, the wheel and the keys, finds the part under
// the cursor, the focused, dragged, dropped-on and swiped parts, and drives
// their input workers. The layer's own mouse and key events go through its
// subject.
//
// Drag sources, the drop target and the swipe target are held weakly: a
// part deleted between two frames (the script may do that) takes its worker
// with it, and the controller falls back to the default worker, the one of
// the layer's auxiliary part, which covers the whole view.
class CGUIInputController : public IEventSender {
public:
    // The auxiliary part becomes a plain part that takes clicks, covering
    // the view with an invisible rectangle, whose worker is the default
    // one; it must outlive the controller.
    explicit CGUIInputController(CGUIComponent* auxiliary);
    // Over a default worker of the caller's; fitAuxiliary, when given,
    // runs first in every step.
    CGUIInputController(std::shared_ptr<CPartsInputWorker> defaultWorker, std::function<void()> fitAuxiliary);
    virtual ~CGUIInputController();
    CGUIInputController(const CGUIInputController&) = delete;
    CGUIInputController& operator=(const CGUIInputController&) = delete;

    CEventSubject& GetSubject() { return m_subject; }
    CPartsInputWorker& GetDefaultWorker() const { return *m_defaultWorker; }
    // Null for a controller made over a worker of its own.
    CGUIComponent* GetAuxiliaryPart() const { return m_auxiliary; }

    void Reset();
    // Starts with fresh state; buttons held now are not presses.
    void Activate();
    // Releases the layer keys (KeyUp), resets every source and target.
    void Deactivate();
    bool IsActive() const { return m_active; }

    // One frame over the layer's parts in input order (lowest first): the
    // workers of those that take input. Nothing while inactive.
    void Update(int elapsed, const std::vector<CZSortData*>& parts);
    // The same with the workers collected (without the default worker).
    void UpdateWorkers(int elapsed, const std::vector<CPartsInputWorker*>& partWorkers);

    // The part number clicked in the last step; 0 when none.
    int GetClickedPartNumber() const { return m_clickedPartNumber; }
    // Ends the swipe of the swipe target, which becomes the default again.
    void ResetSwipeTarget();
    CPartsInputWorker* GetSwipeTarget() const;
    CPartsInputWorker* GetLeftDragSource() const;
    CPartsInputWorker* GetDropTarget() const;
    int GetSwipeStartDistance() const { return m_swipeStartDistance; }

    void Save(fileimage::CFileImageMaker& maker) const;
    // Resets first; false when the record is short.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    using WorkerRef = std::weak_ptr<CPartsInputWorker>;

    struct SButtons {
        bool leftDown = false;
        bool rightDown = false;
        bool middleDown = false;
        bool leftPressed = false;
        bool rightPressed = false;
        bool middlePressed = false;
        bool leftReleased = false;
        bool rightReleased = false;
        bool middleReleased = false;
        bool AnyPress() const { return leftPressed || rightPressed || middlePressed; }
        bool AnyDown() const { return leftDown || rightDown || middleDown; }
    };

    struct SPoint {
        int x = 0;
        int y = 0;
    };

    // A held worker, or the default one when it is gone or was never set.
    CPartsInputWorker& Resolve(const WorkerRef& ref) const;
    bool IsDefault(const WorkerRef& ref) const;
    WorkerRef RefOf(CPartsInputWorker& worker) const;
    void SetAllTargetsToDefault();
    void DropWorkersNotCollected();
    bool IsCollected(const WorkerRef& ref) const;

    void ReadSwipeStartDistance();
    void ReadButtons(IInputEngine* engine, SButtons& buttons);
    void SendLayerKeys();
    CPartsInputWorker& FindFocused() const;
    void CancelDrags(const SButtons& buttons, bool valid);
    CPartsInputWorker& UpdateCursor(CPartsInputWorker& focused, const SButtons& buttons, bool moved);
    // Begins the left drag once the cursor went far enough from the press,
    // and moves a begun one (its part, its Draging, the drop targets) to
    // the cursor.
    void StepLeftDrag(CPartsInputWorker& focused, bool moved);
    bool UpdateSwipe(int elapsed, bool leftDown, bool moved);
    void DispatchWheel(int forward, int backward, CPartsInputWorker& focused);
    // The topmost worker under the point that takes the wheel, or the
    // focused one.
    CPartsInputWorker& FindWheelTarget(SPoint at, CPartsInputWorker& focused);
    void ReleaseLeftDrag();
    void ReleaseOtherDrag(WorkerRef& source, int button);
    void LeaveDropTarget(CPartsInputWorker& source);
    void EndLeftDrag(bool released);
    void EndOtherDrag(WorkerRef& source, SPoint& press, int button, bool released);
    void UpdateClickedNumber(const CPartsInputWorker& focused, const CPartsInputWorker& focusedAtStart);

    // Over the collected workers from the topmost down, skipping the
    // excluded one: the hit ones get onHit until the first hit that does
    // not let the cursor through; the rest get onMiss, which answers
    // whether it did anything (sent an event, changed a look).
    template <class OnHit, class OnMiss>
    void WalkHitWorkers(OnHit&& onHit, OnMiss&& onMiss, const CPartsInputWorker* excluded);
    CPartsInputWorker* FindTopHitWorker();
    // The engine's serials are read again for a test after anything that
    // may have moved them: the events a walk sends may resize or replace
    // what the next test asks of. Every walk starts with stale keys.
    bool IsHit(CInputTarget& target) { return IsHitAt(target, {m_cursor.x, m_cursor.y}); }
    bool IsHitAt(CInputTarget& target, SPoint at)
    {
        m_hitKeys.RefreshIfStale();
        return target.IsHit(at.x, at.y, m_hitKeys);
    }
    // The collected workers of this frame, each kept in its place when it
    // was there in the last frame.
    void CollectTargets(const std::vector<CPartsInputWorker*>& partWorkers, int elapsed);

    CGUIComponent* m_auxiliary = nullptr;
    std::shared_ptr<CPartsInputWorker> m_defaultWorker;
    std::function<void()> m_fitAuxiliary;
    int m_clickedPartNumber = 0;
    SPoint m_last;
    SPoint m_leftPress;
    SPoint m_middlePress;
    SPoint m_rightPress;
    SPoint m_swipeStart;
    bool m_lastLeft = false;
    bool m_lastRight = false;
    bool m_lastMiddle = false;
    bool m_lastValid = false;
    bool m_leftDragBegun = false;
    CKey m_keys;
    CKey::SPoll m_poll;
    // The frame's keys, which the layer's keys and the focused worker's
    // are polled from.
    CKey::SDowns m_downs{};
    WorkerRef m_leftSource;
    float m_savedPartX = 0.0f;
    float m_savedPartY = 0.0f;
    bool m_dragCancelled = false;
    WorkerRef m_middleSource;
    WorkerRef m_rightSource;
    WorkerRef m_dropTarget;
    WorkerRef m_swipeTarget;
    int m_swipeStartDistance = 10;
    bool m_active = false;
    CEventSubject m_subject;
    CPartsDoubleClickWorker m_doubleClick;

    // The frame in progress; the part workers stay from frame to frame
    // while the parts they came from hold.
    CKeptInputParts m_keptParts;
    std::vector<CPartsInputWorker*> m_partWorkers;
    std::vector<CPartsInputWorker*> m_deferredWorkers;
    std::vector<CInputTarget> m_collected;
    std::uint64_t m_collectMark = 0;
    SInputHitKeys m_hitKeys;
    // How many collected workers from the top the frame's last hit walk
    // found missed before its first hit, each by its kept shape under
    // m_knownMissEpoch with nothing run in between that may have moved the
    // serials: the wheel's walk, with the same cursor, does not test them
    // again while the epoch holds.
    std::size_t m_knownMisses = 0;
    std::uint64_t m_knownMissEpoch = 0;
    // The workers' made serial when m_collected was last filled.
    std::uint64_t m_workerSerial = 0;
    // The first collected worker that had the focus (null: none), as the
    // collection found it, and the focus serial it holds for.
    CPartsInputWorker* m_collectedFocus = nullptr;
    std::uint64_t m_collectedFocusSerial = 0;
    SCursorState m_cursor;
    IInputEngine* m_engine = nullptr;
};

} // namespace partsengine
