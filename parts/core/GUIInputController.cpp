#include "parts/core/GUIInputController.h"

#include "data/mainexfile/MainEXFile.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/InputServices.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/ViewMetrics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace partsengine {

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// "Ｅ＿スワイプ開始幅": how far the cursor moves with the left button down
// before a drag or a swipe begins.
constexpr char kSwipeStartDistanceKey[] = "\x82\x64\x81\x51\x83\x58\x83\x8f\x83\x43\x83\x76\x8a\x4a\x8e\x6e\x95\x9d";
constexpr int kDefaultSwipeStartDistance = 10;

// Swipe modes of the model.
[[maybe_unused]] constexpr int kSwipeAny = 1; // both ways, as every other non-zero mode
constexpr int kSwipeVertical = 2;
constexpr int kSwipeHorizontal = 3;
constexpr int kSwipeNever = 4;

// The layer reports only MouseMove, MouseWheel, MouseClick,
// MouseDoubleClick, Dragged, the four key events and Closing.
constexpr int kBlockedLayerEvents[] = {
    kEventMouseEnter, kEventMouseLeave, kEventMouseOnCursor, kEventDragBegin, kEventDraging,
    kEventDragEnd,    kEventDropEnter,  kEventDropOn,        kEventDropped,   kEventDropLeave,
    kEventFocus,      kEventLostFocus,  kEventScroll,        kEventChanged,   kEventChangedFlg,
    kEventCreated,    kEventSelected,   kEventFixed,         kEventSwipeBegin, kEventSwiping,
    kEventSwipeEnd,
};

// Every frame's collection gets a mark no other collection had, so "is
// this worker collected in this frame" is one comparison.
std::uint64_t g_lastCollectMark = 0;

bool SwipeModeFits(int mode, bool vertical)
{
    if (mode == kSwipeVertical)
        return vertical;
    if (mode == kSwipeHorizontal)
        return !vertical;
    return mode != 0;
}

} // namespace

CGUIInputController::CGUIInputController(std::shared_ptr<CPartsInputWorker> defaultWorker,
                                         std::function<void()> fitAuxiliary)
    : m_defaultWorker(std::move(defaultWorker)), m_fitAuxiliary(std::move(fitAuxiliary)), m_subject(this),
      m_doubleClick(m_subject)
{
    for (int type : kBlockedLayerEvents)
        m_subject.SetBlocked(type, true);
    Reset();
}

CGUIInputController::~CGUIInputController() = default;

CPartsInputWorker& CGUIInputController::Resolve(const WorkerRef& ref) const
{
    if (auto worker = ref.lock())
        return *worker;
    return *m_defaultWorker;
}

bool CGUIInputController::IsDefault(const WorkerRef& ref) const
{
    return &Resolve(ref) == m_defaultWorker.get();
}

CGUIInputController::WorkerRef CGUIInputController::RefOf(CPartsInputWorker& worker) const
{
    if (&worker == m_defaultWorker.get())
        return {};
    return worker.weak_from_this();
}

CPartsInputWorker* CGUIInputController::GetSwipeTarget() const
{
    return &Resolve(m_swipeTarget);
}

CPartsInputWorker* CGUIInputController::GetLeftDragSource() const
{
    return &Resolve(m_leftSource);
}

CPartsInputWorker* CGUIInputController::GetDropTarget() const
{
    return &Resolve(m_dropTarget);
}

void CGUIInputController::SetAllTargetsToDefault()
{
    m_leftSource.reset();
    m_middleSource.reset();
    m_rightSource.reset();
    m_dropTarget.reset();
    m_swipeTarget.reset();
}

void CGUIInputController::ReadSwipeStartDistance()
{
    m_swipeStartDistance = kDefaultSwipeStartDistance;
    mainexfile::CMainEXFile* file = GetMainEXFile();
    IEXReaderList* list = file ? file->GetMainList() : nullptr;
    if (!list)
        return;
    const int distance = list->GetInt(kSwipeStartDistanceKey, kDefaultSwipeStartDistance);
    m_swipeStartDistance = distance < 1 ? kDefaultSwipeStartDistance : distance;
}

void CGUIInputController::Reset()
{
    m_active = false;
    SetAllTargetsToDefault();
    m_clickedPartNumber = 0;
    m_last = {};
    m_leftPress = {};
    m_middlePress = {};
    m_rightPress = {};
    m_swipeStart = {};
    m_lastLeft = m_lastRight = m_lastMiddle = false;
    m_lastValid = false;
    m_leftDragBegun = false;
    m_savedPartX = m_savedPartY = 0.0f;
    m_dragCancelled = false;
    m_keys.Reset();
    m_doubleClick.Reset();
    ReadSwipeStartDistance();
}

void CGUIInputController::Activate()
{
    if (m_active)
        return;
    m_active = true;
    SetAllTargetsToDefault();
    m_last = {};
    m_leftPress = m_middlePress = m_rightPress = m_swipeStart = {};
    m_savedPartX = m_savedPartY = 0.0f;
    m_lastValid = false;
    m_leftDragBegun = false;
    m_dragCancelled = false;
    m_clickedPartNumber = 0;
    m_doubleClick.Reset();
    IInputEngine* engine = FindInputEngine();
    m_lastLeft = engine && engine->IsKeyDown(kLeftButton);
    m_lastRight = engine && engine->IsKeyDown(kRightButton);
    m_lastMiddle = engine && engine->IsKeyDown(kMiddleButton);
}

void CGUIInputController::Deactivate()
{
    for (int code : m_keys.ReleaseAll())
        m_subject.Notify(SKeyUpEventArgs(code), nullptr);
    m_lastLeft = m_lastRight = m_lastMiddle = false;
    m_active = false;
    // Held weakly: a worker whose part went since the last frame is simply
    // not there any more.
    for (WorkerRef* ref : {&m_leftSource, &m_middleSource, &m_rightSource, &m_dropTarget, &m_swipeTarget}) {
        if (auto worker = ref->lock())
            worker->Reset();
        ref->reset();
    }
}

void CGUIInputController::ResetSwipeTarget()
{
    if (auto worker = m_swipeTarget.lock())
        worker->SwipeEnd();
    m_swipeTarget.reset();
}

bool CGUIInputController::IsCollected(const WorkerRef& ref) const
{
    auto worker = ref.lock();
    return worker && worker->GetCollectMark() == m_collectMark;
}

void CGUIInputController::DropWorkersNotCollected()
{
    for (WorkerRef* ref : {&m_leftSource, &m_middleSource, &m_rightSource, &m_dropTarget, &m_swipeTarget}) {
        if (!ref->expired() && !IsCollected(*ref))
            ref->reset();
    }
}

void CGUIInputController::SendLayerKeys()
{
    m_keys.Poll(m_downs, m_poll);
    for (int code : m_poll.pressed)
        m_subject.Notify(SKeyTriggerEventArgs(code), nullptr);
    for (int code : m_poll.held)
        m_subject.Notify(SKeyDownEventArgs(code), nullptr);
    for (int code : m_poll.pressedOrRepeated)
        m_subject.Notify(SKeyPressEventArgs(code), nullptr);
    for (int code : m_poll.released)
        m_subject.Notify(SKeyUpEventArgs(code), nullptr);
}

void CGUIInputController::ReadButtons(IInputEngine* engine, SButtons& b)
{
    b.leftDown = engine && engine->IsKeyDown(kLeftButton);
    b.rightDown = engine && engine->IsKeyDown(kRightButton);
    b.middleDown = engine && engine->IsKeyDown(kMiddleButton);
    b.leftPressed = b.leftDown && !m_lastLeft;
    b.rightPressed = b.rightDown && !m_lastRight;
    b.middlePressed = b.middleDown && !m_lastMiddle;
    b.leftReleased = !b.leftDown && m_lastLeft;
    b.rightReleased = !b.rightDown && m_lastRight;
    b.middleReleased = !b.middleDown && m_lastMiddle;
    m_lastLeft = b.leftDown;
    m_lastRight = b.rightDown;
    m_lastMiddle = b.middleDown;
}

void CGUIInputController::CollectTargets(const std::vector<CPartsInputWorker*>& partWorkers, int elapsed)
{
    // Collect: the default worker first, then the parts in input order;
    // every collected worker's clocks advance as it comes. A worker in the
    // place it had in the last frame keeps what its place kept, unless a
    // worker was made since, which may sit where another one was.
    const std::uint64_t serial = CPartsInputWorker::GetMadeSerial();
    if (serial != m_workerSerial) {
        m_collected.clear();
        m_workerSerial = serial;
    }
    m_collectMark = ++g_lastCollectMark;
    m_knownMisses = 0;
    m_collectedFocus = nullptr;
    m_collectedFocusSerial = CPartsInputWorker::GetFocusSerial();
    std::size_t count = 0;
    const auto collect = [&](CPartsInputWorker* worker) {
        worker->SetCollectMark(m_collectMark);
        worker->Tick(elapsed);
        if (!m_collectedFocus && worker->HasFocus())
            m_collectedFocus = worker;
        if (count == m_collected.size())
            m_collected.emplace_back(worker);
        else if (!m_collected[count].Holds(worker))
            m_collected[count] = CInputTarget(worker);
        ++count;
    };
    collect(m_defaultWorker.get());
    for (CPartsInputWorker* worker : partWorkers) {
        if (worker && worker->GetCollectMark() != m_collectMark)
            collect(worker);
    }
    m_collected.erase(m_collected.begin() + std::ptrdiff_t(count), m_collected.end());
}

CPartsInputWorker& CGUIInputController::FindFocused() const
{
    // What the collection saw holds while no focus moved since.
    if (m_collectedFocusSerial == CPartsInputWorker::GetFocusSerial())
        return m_collectedFocus ? *m_collectedFocus : *m_defaultWorker;
    for (const CInputTarget& target : m_collected) {
        if (target.GetWorker().HasFocus())
            return target.GetWorker();
    }
    return *m_defaultWorker;
}

template <class OnHit, class OnMiss>
void CGUIInputController::WalkHitWorkers(OnHit&& onHit, OnMiss&& onMiss, const CPartsInputWorker* excluded)
{
    bool blocked = false;
    bool hitSeen = false;
    // The keys as the walk's first test would take them. While no test
    // takes them again, every miss was the answer of a kept shape under
    // their epoch: nothing marked them stale in between.
    m_hitKeys.Refresh();
    const std::uint64_t refreshes = m_hitKeys.refreshes;
    m_knownMisses = 0;
    m_knownMissEpoch = m_hitKeys.epoch;
    for (auto it = m_collected.rbegin(); it != m_collected.rend(); ++it) {
        CPartsInputWorker& worker = it->GetWorker();
        if (&worker == excluded)
            continue;
        if (!blocked && IsHit(*it)) {
            if (!hitSeen && !excluded && m_hitKeys.refreshes == refreshes)
                m_knownMisses = std::size_t(it - m_collected.rbegin());
            hitSeen = true;
            onHit(worker);
            m_hitKeys.stale = true;
            const bool passesCursor = worker.GetView().GetInputModel().onCursorTransparent && !worker.IsInInertia();
            blocked = !passesCursor;
        } else if (onMiss(worker)) {
            m_hitKeys.stale = true;
        }
    }
    if (!hitSeen && !excluded && m_hitKeys.refreshes == refreshes && !m_hitKeys.stale)
        m_knownMisses = m_collected.size();
}

CPartsInputWorker* CGUIInputController::FindTopHitWorker()
{
    m_hitKeys.stale = true;
    for (auto it = m_collected.rbegin(); it != m_collected.rend(); ++it) {
        CPartsInputWorker& worker = it->GetWorker();
        if (!IsHit(*it))
            continue;
        const CGUIModel& model = worker.GetView().GetInputModel();
        if (!model.clickAllowed && !worker.IsInInertia() && model.onCursorTransparent)
            continue;
        return &worker;
    }
    return nullptr;
}

void CGUIInputController::UpdateWorkers(int elapsed, const std::vector<CPartsInputWorker*>& partWorkers)
{
    if (!m_active)
        return;
    if (m_fitAuxiliary)
        m_fitAuxiliary();

    CollectTargets(partWorkers, elapsed);
    DropWorkersNotCollected();
    m_doubleClick.AdvanceTimer(elapsed);

    m_engine = FindInputEngine();
    m_keys.AdvanceClock(elapsed);
    CKey::ReadDowns(m_engine, m_downs);
    SendLayerKeys();

    m_clickedPartNumber = 0;
    m_cursor = ReadCursorState(m_engine);
    const bool valid = m_cursor.valid;
    if (!valid) {
        // The last known place stands in for a cursor the engine lost.
        m_cursor.x = m_last.x;
        m_cursor.y = m_last.y;
        m_cursor.viewX = WindowToViewInt(m_last.x);
        m_cursor.viewY = WindowToViewInt(m_last.y);
    }
    const bool moved = m_cursor.x != m_last.x || m_cursor.y != m_last.y;

    SButtons buttons;
    ReadButtons(m_engine, buttons);

    int forward = 0;
    int backward = 0;
    if (m_engine)
        m_engine->GetWheel(&forward, &backward);
    if (forward != 0 || backward != 0)
        m_subject.Notify(SMouseWheelEventArgs(forward, backward), nullptr);

    if (valid) {
        if (moved)
            m_subject.Notify(SMouseMoveEventArgs(m_cursor.viewX, m_cursor.viewY), nullptr);
        if (buttons.leftReleased) {
            m_subject.Notify(SMouseClickEventArgs(m_cursor.viewX, m_cursor.viewY, kLeftButton), nullptr);
            m_doubleClick.OnClick(m_cursor.viewX, m_cursor.viewY);
        }
        if (buttons.rightReleased)
            m_subject.Notify(SMouseClickEventArgs(m_cursor.viewX, m_cursor.viewY, kRightButton), nullptr);
        if (buttons.middleReleased)
            m_subject.Notify(SMouseClickEventArgs(m_cursor.viewX, m_cursor.viewY, kMiddleButton), nullptr);
    }

    CPartsInputWorker* const focusedAtStart = &FindFocused();
    CPartsInputWorker* focused = focusedAtStart;

    CancelDrags(buttons, valid);

    if (UpdateSwipe(elapsed, buttons.leftDown, moved)) {
        CPartsInputWorker& target = Resolve(m_swipeTarget);
        if (!target.HasFocus()) {
            focused->LostFocus();
            target.Focus();
            focused = &target;
        }
    }

    CPartsInputWorker& swipeTarget = Resolve(m_swipeTarget);
    const bool swipeHoldsCursor = swipeTarget.IsSwiping() && !swipeTarget.IsInInertia();
    if (!m_dragCancelled && !swipeHoldsCursor) {
        if (valid) {
            focused = &UpdateCursor(*focused, buttons, moved);
        } else {
            CPartsInputWorker& source = Resolve(m_leftSource);
            LeaveDropTarget(source);
            if (&source == focused)
                source.OnMouseLeave(m_cursor);
        }
    }

    DispatchWheel(forward, backward, *focused);

    focused->ProcessKeys(m_downs, m_cursor);
    if (focused != focusedAtStart)
        focusedAtStart->ReleaseAllKeys(m_cursor);

    if (valid && m_lastValid)
        m_last = {m_cursor.x, m_cursor.y};
    m_lastValid = valid;

    UpdateClickedNumber(*focused, *focusedAtStart);
}

void CGUIInputController::CancelDrags(const SButtons& b, bool valid)
{
    if (!b.AnyDown())
        m_dragCancelled = false;
    // Another button ends a drag; so does a release where the cursor has
    // no place.
    if ((b.rightPressed || b.middlePressed) && b.leftDown)
        EndLeftDrag(false);
    if ((b.leftPressed || b.rightPressed) && b.middleDown)
        EndOtherDrag(m_middleSource, m_middlePress, kMiddleButton, false);
    if ((b.leftPressed || b.middlePressed) && b.rightDown)
        EndOtherDrag(m_rightSource, m_rightPress, kRightButton, false);
    if (!valid) {
        if (b.leftReleased)
            EndLeftDrag(true);
        if (b.middleReleased)
            EndOtherDrag(m_middleSource, m_middlePress, kMiddleButton, true);
        if (b.rightReleased)
            EndOtherDrag(m_rightSource, m_rightPress, kRightButton, true);
    }
}

void CGUIInputController::EndLeftDrag(bool released)
{
    CPartsInputWorker& source = Resolve(m_leftSource);
    if (source.GetView().GetInputModel().drag) {
        CGUIModel& model = source.GetView().EditInputModel();
        model.x = m_savedPartX;
        model.y = m_savedPartY;
    }
    source.DragStep(m_leftPress.x, m_leftPress.y, m_leftPress.x, m_leftPress.y, kLeftButton, released);
    source.EndDrag(kLeftButton, true, released);
    LeaveDropTarget(source);
    m_leftSource.reset();
    m_dropTarget.reset();
    m_leftPress = {};
    m_savedPartX = m_savedPartY = 0.0f;
    m_dragCancelled = true;
    m_leftDragBegun = false;
}

void CGUIInputController::EndOtherDrag(WorkerRef& sourceRef, SPoint& press, int button, bool released)
{
    CPartsInputWorker& source = Resolve(sourceRef);
    source.DragStep(press.x, press.y, press.x, press.y, button, released);
    source.EndDrag(button, true, released);
    sourceRef.reset();
    press = {};
    m_dragCancelled = true;
}

void CGUIInputController::ReleaseLeftDrag()
{
    CPartsInputWorker& source = Resolve(m_leftSource);
    Resolve(m_dropTarget).Drop(&source, m_cursor);
    LeaveDropTarget(source);
    source.EndDrag(kLeftButton, false, false);
    m_leftSource.reset();
    m_dropTarget.reset();
}

void CGUIInputController::LeaveDropTarget(CPartsInputWorker& source)
{
    // Only a target the source is over leaves: the default worker stands
    // for "no target" here, and leaving it every frame would make the
    // auxiliary part leave and enter again under a resting cursor.
    CPartsInputWorker& target = Resolve(m_dropTarget);
    if (target.IsDropOver())
        target.DropLeave(&source, m_cursor);
}

void CGUIInputController::ReleaseOtherDrag(WorkerRef& sourceRef, int button)
{
    Resolve(sourceRef).EndDrag(button, false, false);
    sourceRef.reset();
}

CPartsInputWorker& CGUIInputController::UpdateCursor(CPartsInputWorker& focusedIn, const SButtons& b, bool moved)
{
    CPartsInputWorker* focused = &focusedIn;
    const SPoint here{m_cursor.x, m_cursor.y};

    if (b.AnyPress()) {
        m_leftSource.reset();
        m_middleSource.reset();
        m_rightSource.reset();
        CPartsInputWorker* hit = FindTopHitWorker();
        if (hit) {
            if (b.leftPressed) {
                m_leftSource = RefOf(*hit);
                const CGUIModel& model = hit->GetView().GetInputModel();
                m_savedPartX = model.x;
                m_savedPartY = model.y;
                m_leftPress = here;
            } else if (b.middlePressed) {
                m_middleSource = RefOf(*hit);
                m_middlePress = here;
            } else {
                m_rightSource = RefOf(*hit);
                m_rightPress = here;
            }
            if (!IsDefault(m_swipeTarget)) {
                Resolve(m_swipeTarget).SwipeEnd();
                m_swipeTarget.reset();
            }
        }
        // The default worker counts as focused while no worker has the
        // focus, but it hears of the focus only when it gets it.
        CPartsInputWorker* newFocus = hit ? hit : m_defaultWorker.get();
        if (newFocus != focused)
            focused->LostFocus();
        newFocus->Focus();
        focused = newFocus;
    } else {
        if (!b.leftDown) {
            // The frame that takes the release also takes the moves made
            // since the last frame (a move ends no pump): the drag goes to
            // where the button was let go before it ends, however few
            // frames it spanned.
            if (b.leftReleased)
                StepLeftDrag(*focused, moved);
            ReleaseLeftDrag();
            m_leftDragBegun = false;
        }
        if (!b.middleDown)
            ReleaseOtherDrag(m_middleSource, kMiddleButton);
        if (!b.rightDown)
            ReleaseOtherDrag(m_rightSource, kRightButton);
    }

    if (b.leftPressed) {
        CPartsInputWorker* candidate = nullptr;
        WalkHitWorkers(
            [&](CPartsInputWorker& worker) {
                if (worker.GetView().GetInputModel().swipe != 0)
                    candidate = &worker;
            },
            [](CPartsInputWorker&) { return false; }, nullptr);
        CPartsInputWorker& current = Resolve(m_swipeTarget);
        CPartsInputWorker& found = candidate ? *candidate : *m_defaultWorker;
        if (&found != &current) {
            current.SwipeEnd();
            m_swipeTarget.reset();
            if (candidate && candidate->GetView().GetInputModel().swipe != kSwipeNever) {
                m_swipeTarget = RefOf(*candidate);
                m_swipeStart = here;
            }
        }
    } else if (!b.leftDown && !IsDefault(m_swipeTarget) && !Resolve(m_swipeTarget).IsSwiping()) {
        m_swipeTarget.reset();
    }

    if (b.leftDown)
        StepLeftDrag(*focused, moved);

    if (moved) {
        if (b.middleDown)
            Resolve(m_middleSource).DragStep(m_middlePress.x, m_middlePress.y, here.x, here.y, kMiddleButton, false);
        if (b.rightDown)
            Resolve(m_rightSource).DragStep(m_rightPress.x, m_rightPress.y, here.x, here.y, kRightButton, false);
    }

    WalkHitWorkers([&](CPartsInputWorker& worker) { worker.UpdateOnCursor(m_cursor); },
                   [&](CPartsInputWorker& worker) { return worker.OnMouseLeave(m_cursor); }, nullptr);
    return *focused;
}

void CGUIInputController::StepLeftDrag(CPartsInputWorker& focused, bool moved)
{
    const SPoint here{m_cursor.x, m_cursor.y};
    if (!m_leftDragBegun) {
        const long long distance = std::llabs(static_cast<long long>(here.x) - m_leftPress.x) +
                                   std::llabs(static_cast<long long>(here.y) - m_leftPress.y);
        if (distance >= m_swipeStartDistance)
            m_leftDragBegun = true;
    }
    CPartsInputWorker& source = Resolve(m_leftSource);
    if (&source != &focused || !moved || !m_leftDragBegun)
        return;
    if (source.GetView().GetInputModel().drag) {
        CGUIModel& model = source.GetView().EditInputModel();
        // The cursor moves in the view's pixels, the part in the layout
        // the layer root scales by the window's factor: the part stays
        // under the cursor at any factor.
        model.x = m_savedPartX + WindowToViewFloat(static_cast<float>(here.x - m_leftPress.x));
        model.y = m_savedPartY + WindowToViewFloat(static_cast<float>(here.y - m_leftPress.y));
    }
    source.DragStep(m_leftPress.x, m_leftPress.y, here.x, here.y, kLeftButton, false);
    m_dropTarget.reset();
    CPartsInputWorker* dropTarget = nullptr;
    WalkHitWorkers(
        [&](CPartsInputWorker& worker) {
            worker.DropEnterOrOn(&source, m_cursor);
            dropTarget = &worker;
        },
        [&](CPartsInputWorker& worker) {
            worker.DropLeave(&source, m_cursor);
            return true;
        },
        &source);
    if (dropTarget)
        m_dropTarget = RefOf(*dropTarget);
}

bool CGUIInputController::UpdateSwipe(int elapsed, bool leftDown, bool moved)
{
    if (IsDefault(m_swipeTarget))
        return false;
    CPartsInputWorker* target = &Resolve(m_swipeTarget);
    if (!target->IsSwiping()) {
        const int dx = m_cursor.x - m_swipeStart.x;
        const int dy = m_cursor.y - m_swipeStart.y;
        const long long distance = std::llabs(static_cast<long long>(dx)) + std::llabs(static_cast<long long>(dy));
        if (distance < m_swipeStartDistance)
            return false;
        const bool vertical = std::llabs(static_cast<long long>(dy)) >= std::llabs(static_cast<long long>(dx));
        CPartsInputWorker* fitting = nullptr;
        WalkHitWorkers(
            [&](CPartsInputWorker& worker) {
                if (SwipeModeFits(worker.GetView().GetInputModel().swipe, vertical))
                    fitting = &worker;
            },
            [](CPartsInputWorker&) { return false; }, nullptr);
        if (!fitting) {
            m_swipeTarget.reset();
            return false;
        }
        target = fitting;
        m_swipeTarget = RefOf(*target);
    }
    if (target->SwipeStep(elapsed, m_swipeStart.x, m_swipeStart.y, m_cursor.x, m_cursor.y, leftDown, moved)) {
        if (target->IsSwiping() && !target->IsInInertia() && !target->HasFocus()) {
            // The first frame of a swipe: the cursor belongs to it now.
            for (const CInputTarget& other : m_collected) {
                if (!other.Holds(target))
                    other.GetWorker().OnMouseLeave(m_cursor);
            }
        }
        return true;
    }
    target->SwipeEnd();
    m_swipeTarget.reset();
    return false;
}

void CGUIInputController::DispatchWheel(int forward, int backward, CPartsInputWorker& focused)
{
    if (forward == 0 && backward == 0)
        return;
    // Each notch goes to the part under the pointer where it was turned:
    // the wheel ends no pump, so the frame may take notches turned over
    // several parts, and find the pointer moved on since. A worker takes
    // all of its notches at once, in the order of its first.
    std::vector<SWheelTurn> turns;
    if (m_engine)
        m_engine->GetWheelTurns(turns);
    if (turns.empty())
        turns.push_back({m_cursor.x, m_cursor.y, forward, backward});
    std::vector<std::pair<CPartsInputWorker*, SWheelTurn>> targets;
    for (const SWheelTurn& turn : turns) {
        CPartsInputWorker* worker = &FindWheelTarget({turn.x, turn.y}, focused);
        const auto same = std::find_if(targets.begin(), targets.end(),
                                       [&](const auto& target) { return target.first == worker; });
        if (same == targets.end()) {
            targets.emplace_back(worker, turn);
        } else {
            same->second.forward += turn.forward;
            same->second.backward += turn.backward;
        }
    }
    for (const auto& [worker, turn] : targets)
        worker->SendWheel(turn.forward, turn.backward);
}

CPartsInputWorker& CGUIInputController::FindWheelTarget(SPoint at, CPartsInputWorker& focused)
{
    // Whether a view takes the wheel climbs its part's owners; the kept hit
    // shapes answer first, so only the few workers under the point are
    // asked.
    m_hitKeys.stale = true;
    auto it = m_collected.rbegin();
    // The topmost workers the cursor walk found missed still miss there
    // while no shape changed since: the walk goes on where they end.
    if (m_knownMisses != 0 && at.x == m_cursor.x && at.y == m_cursor.y) {
        m_hitKeys.Refresh();
        if (m_hitKeys.epoch == m_knownMissEpoch)
            it += std::ptrdiff_t(m_knownMisses);
    }
    for (; it != m_collected.rend(); ++it) {
        if (!IsHitAt(*it, at))
            continue;
        CPartsInputWorker& worker = it->GetWorker();
        const bool accepts = worker.GetView().AcceptsWheel();
        // The view may have done anything while it answered.
        m_hitKeys.stale = true;
        if (accepts)
            return worker;
    }
    return focused;
}

void CGUIInputController::UpdateClickedNumber(const CPartsInputWorker& focused, const CPartsInputWorker& focusedAtStart)
{
    // Every collected worker's clicked flag was cleared as it was
    // collected; only the key releases of the focused worker and of the one
    // that lost the focus in this step set one again.
    CPartsInputWorker* clicked = m_defaultWorker.get();
    if (focused.IsClicked() || focusedAtStart.IsClicked()) {
        for (const CInputTarget& target : m_collected) {
            if (target.GetWorker().IsClicked()) {
                clicked = &target.GetWorker();
                break;
            }
        }
    }
    if (clicked->GetView().ReportsClicks())
        m_clickedPartNumber = clicked->GetView().GetReportedPartNumber();
}

void CGUIInputController::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteBool(m_active);
    maker.WriteBool(m_lastValid);
    maker.WriteInt32(m_last.x);
    maker.WriteInt32(m_last.y);
}

bool CGUIInputController::Load(fileimage::CFileImageAnalyser& reader)
{
    Reset();
    bool active = false;
    bool valid = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!reader.ReadBool(active) || !reader.ReadBool(valid) || !reader.ReadInt32(x) || !reader.ReadInt32(y))
        return false;
    m_active = active;
    m_lastValid = valid;
    m_last = {x, y};
    return true;
}

} // namespace partsengine
