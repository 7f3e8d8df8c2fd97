/*
 * Plays a Flat by comparing the frame its clock has reached with the frame handled last. Seeks and
 * restarts only leave marks, which the next update turns into steps of the root layer view;
 * undrawn steps come first and one drawn step ends them. The draw state handed in by the part is
 * kept here and passed to the root with each step, so it has to be set before the update that is
 * to show it.
 */
#include "parts/flat/FlatView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsTransform.h"
#include "parts/flat/FlatLayerView.h"

#include <cmath>
#include <limits>

namespace partsengine {

namespace {

// Far inside the 64-bit range, so that frame differences never overflow.
constexpr std::int64_t kFrameLimit = std::int64_t(1) << 62;

// An overflow needs both numbers to have the same sign, so the sign of b alone tells which limit
// was passed.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Two cameras the parts cannot tell apart.
bool IsSameCamera(const CProjection& a, const CProjection& b)
{
    constexpr float kEpsilon = 1.0f / 8388608.0f;
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::fabs(a.GetNear() - b.GetNear()) <= kEpsilon && std::fabs(a.GetFar() - b.GetFar()) <= kEpsilon &&
           std::fabs(a.GetFieldOfView() - b.GetFieldOfView()) <= kEpsilon;
}

} // namespace

CFlatView::CFlatView(const CLLParts* owner, CSoundManager* soundManager, const CFlatProxyData* proxy)
    : m_proxy(proxy), m_soundManager(soundManager), m_owner(owner)
{
}

CFlatView::~CFlatView() = default;

// Clear comes first because it zeroes the clock and marks a restart, which makes the next update
// show the new Flat's first frame. A root made while textures are suspended is told so before it
// gets its data. As an example of the camera angle, a view 2 m wide at a distance of 1 m gives 2 *
// atan(1), which is 90 degrees.
void CFlatView::SetFlatData(CFlatData* data)
{
    if (!data || data == m_data.Get())
        return;
    Clear();
    m_data.Reset(data);
    // The Flat's own camera sees its view width in metres at its distance.
    const float angle =
        2.0f * std::atan2(data->GetViewWidthInMetres() * 0.5f, data->GetCameraDistance()) * 57.295776f;
    m_camera.Setup(data->GetViewWidth(), data->GetViewHeight(), angle);
    m_root = std::make_unique<CFlatLayerView>(this, nullptr, m_soundManager, m_proxy);
    if (m_texturesSuspended)
        m_root->SuspendTextures();
    m_root->SetData(data, data->GetMainTimeLine());
}

// The root goes before the Flat's reference, as it was built on that data. The draw state, the
// camera and the texture suspension are kept for the next Flat.
void CFlatView::Clear()
{
    m_seekCount = 0;
    paused = false;
    m_forwardSeekPending = false;
    restartPending = true;
    m_clock = 0;
    m_lastFrame = 0;
    m_root.reset();
    m_data.Reset();
}

void CFlatView::AddTime(std::int64_t milliseconds)
{
    m_clock = SaturatingAdd(m_clock, milliseconds);
}

// Divides the clock by the length of a frame and cuts towards zero: at 50 frames per second a
// frame lasts 20 ms, so a clock of 110 ms gives 5.5 and frame 5. NaN and values beyond the limit
// are caught before the cast, whose result would be undefined for them.
std::int64_t CFlatView::TargetFrame() const
{
    const float frameLength = 1000.0f / float(m_data->GetFramesPerSecond());
    const float target = float(m_clock) / frameLength;
    if (std::isnan(target))
        return 0;
    if (target >= float(kFrameLimit))
        return kFrameLimit;
    if (target <= -float(kFrameLimit))
        return -kFrameLimit;
    return std::int64_t(target);
}

void CFlatView::StepsWithoutDrawing(std::int64_t count, bool forwardSeek)
{
    for (std::int64_t step = 0; step < count; ++step) {
        // Both are read before the step, because the test below compares them with what the step
        // leaves. With an end frame below 0 the limit is 0, so a root standing on frame 0 then
        // counts as being at its end.
        const std::int32_t before = m_root->GetCurrentFrame();
        const bool sought = m_root->IsSought();
        if (forwardSeek) {
            CFlatVisitedFrames visited;
            m_root->AdvanceTracked(true, visited, true, m_drawState, false);
        } else {
            m_root->Advance(true, m_drawState, false);
        }
        // A root that stands unmoved, stopped or on its end frame, after a
        // step that ran its scripts (or had none to run) stays there: the
        // rest of the steps would change nothing of it. A clock run far
        // ahead (a huge play speed, a seek to the largest frame) so takes
        // one update instead of freezing the game.
        const std::int32_t after = m_root->GetCurrentFrame();
        if (!sought && after == before && (m_root->IsStopped() || after >= std::max(m_root->GetEndFrame(), 0)))
            return;
    }
}

// The order of the cases is their priority: a forward seek, then a restart, then the pause, so a
// seek or restart shows even while paused. A seek count of 5 makes four undrawn steps and a drawn
// one.
void CFlatView::Update()
{
    if (!m_root || !m_data)
        return;
    const std::int64_t target = TargetFrame();
    if (m_forwardSeekPending && m_seekCount >= 1) {
        StepsWithoutDrawing(m_seekCount - 1, true);
        m_root->Advance(true, m_drawState, true);
        restartPending = false;
    } else if (m_forwardSeekPending) {
        // A seek to the frame already shown has a count of 0 and only redraws.
        m_root->Refresh(m_drawState);
        restartPending = false;
    } else if (restartPending) {
        restartPending = false;
        m_root->Advance(true, m_drawState, true);
    } else if (paused || target == m_lastFrame) {
        m_root->Refresh(m_drawState);
    } else {
        // Every frame passed runs its scripts and sounds; only the last
        // is drawn.
        if (m_lastFrame < target - 1)
            StepsWithoutDrawing(target - 1 - m_lastFrame, false);
        m_root->Advance(true, m_drawState, true);
    }
    m_forwardSeekPending = false;
    m_seekCount = 0;
    // Set in every case, so clock time that passed during a pause or a seek is not caught up
    // later.
    m_lastFrame = target;
}

// Seeking also lifts a stop, which would otherwise hold the root. Going back moves the root at
// once and marks a restart, so that the next update steps even when the clock has not moved. Going
// forward stores only the distance: from frame 10 to 15 it is 5. The frame is capped before the
// subtraction, which keeps the difference inside 64 bits.
bool CFlatView::SeekFrame(std::int64_t frame)
{
    if (!m_root)
        return false;
    m_root->SetStopped(false);
    const std::int64_t current = m_root->GetCurrentFrame();
    if (frame < current) {
        m_root->Seek(static_cast<std::int32_t>(std::max<std::int64_t>(frame, std::numeric_limits<std::int32_t>::min())));
        restartPending = true;
    } else {
        m_forwardSeekPending = true;
        m_seekCount = std::min(frame, kFrameLimit) - current;
    }
    return true;
}

// With the last frame 0 and the end frame 10 the loop makes nine undrawn steps, and the step after
// it is the drawn one. A step that began on a sought frame is excused from the test for a jump, as
// it need not move on by exactly one.
void CFlatView::FastForward()
{
    if (!m_root)
        return;
    // Bounded by the end frame, which lies below 2^20.
    for (std::int64_t frame = m_lastFrame; frame < std::int64_t(m_root->GetEndFrame()) - 1; ++frame) {
        const bool sought = m_root->IsSought();
        const std::int32_t before = m_root->GetCurrentFrame();
        CFlatVisitedFrames visited;
        m_root->AdvanceTracked(false, visited, false, m_drawState, false);
        if (sought)
            continue;
        if (m_root->IsStopped() || m_root->GetCurrentFrame() != before + 1)
            break;
    }
    CFlatVisitedFrames visited;
    m_root->AdvanceTracked(false, visited, false, m_drawState, true);
}

// The state is copied first, so a part whose camera matches the Flat's is used just as it came.
// Otherwise only the projection and the transform are replaced. The transform starts at the middle
// of the Flat's camera, (512, 384) for 1024 by 768, and stays there when there is no owner part.
void CFlatView::SetDrawParam(const CPartsModelBlender& state)
{
    m_drawState = state;
    if (!m_placed && m_root)
        m_root->ForgetEmitterHistories();
    m_placed = true;
    if (IsSameCamera(state.GetProjection(), m_camera))
        return;
    // The part's placement rebuilt for the Flat's camera, outermost owner
    // first.
    std::vector<SPartsTransformStep> steps;
    if (const CGUIComponent* part = GetOwnerPart())
        part->CollectTransformChain(steps);
    SPartsTransform transform;
    transform.centreX = m_camera.GetWidth() * 0.5f;
    transform.centreY = m_camera.GetHeight() * 0.5f;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        transform.ApplyStep(step->x, step->y, m_camera, step->scaleX, step->scaleY, step->rotationX, step->rotationY,
                            step->rotationZ, step->originX, step->originY, step->horizontalFlip,
                            step->verticalFlip);
    m_drawState.SetProjection(m_camera);
    m_drawState.transform = transform;
}

const CGUIComponent* CFlatView::GetOwnerPart() const
{
    return m_owner ? m_owner->GetOwner() : nullptr;
}

bool CFlatView::HitTest(float x, float y, bool alphaTest)
{
    if (!m_root)
        return false;
    // The pictures as this frame and this draw state place them.
    CFlatVisitedFrames visited;
    m_root->RefreshTracked(visited, m_drawState);
    return m_root->HitTest(x, y, alphaTest);
}

void CFlatView::CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const
{
    if (m_root)
        m_root->CollectSurfaces(surfaces);
}

std::string CFlatView::GetInformation()
{
    return m_data ? m_data->GetInformation() : std::string();
}

// The clock and the last frame are left alone: playback follows only their difference, so the Flat
// runs on from its start without a leap.
void CFlatView::Restart()
{
    restartPending = true;
    if (m_root && m_data)
        m_root->SetData(m_data.Get(), m_data->GetMainTimeLine());
}

// The flag is kept even without a root, so that a Flat set later starts suspended too.
void CFlatView::SuspendTextures()
{
    m_texturesSuspended = true;
    if (m_root)
        m_root->SuspendTextures();
}

void CFlatView::ResumeTextures()
{
    m_texturesSuspended = false;
    if (m_root)
        m_root->ResumeTextures();
}

} // namespace partsengine
