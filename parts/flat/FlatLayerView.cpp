/*
 * Plays a time line by building one child view for each supported layer and stepping them
 * together. A step picks a frame and runs the scripts, which may leave a jump target or set the
 * stopped flag; the frame that settles then goes to the sounds and the graphics. A pending jump
 * target sends the loop round again, and the set of visited frames ends it when jumps run in a
 * circle. Child views are paid for from a budget shared with nested time lines and given back on
 * release.
 */
#include "parts/flat/FlatLayerView.h"

#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerScriptView.h"
#include "parts/flat/FlatLayerSoundView.h"

#include <algorithm>
#include <utility>

namespace partsengine {

// A nested view takes the budget pointer of the view around it, which leads back to the root's, so
// the whole tree draws on one count.
CFlatLayerView::CFlatLayerView(CFlatView* rootOwner, CFlatLayerGraphicView* enclosing, CSoundManager* soundManager,
                               const CFlatProxyData* proxy)
    : m_soundManager(soundManager), m_proxy(proxy), m_rootOwner(rootOwner), m_enclosing(enclosing),
      m_budget(enclosing ? &enclosing->GetOwner().GetBudget() : &m_ownBudget),
      m_depth(enclosing ? enclosing->GetOwner().GetDepth() + 1 : 0)
{
}

CFlatLayerView::~CFlatLayerView() { ReleaseLayerViews(); }

void CFlatLayerView::SetData(CFlatData* data, CFlatTimeLineData* timeLine)
{
    if (!data || !timeLine)
        return;
    // Reset also sets the sought flag, without which the first step would move on to frame 1 and
    // skip frame 0.
    Reset();
    m_data.Reset(data);
    m_timeLine.Reset(timeLine);
    BuildLayerViews();
}

void CFlatLayerView::Reset()
{
    m_sought = true;
    m_currentFrame = 0;
    m_stopped = false;
    m_jumpTarget = -1;
    ReleaseLayerViews();
    m_timeLine.Reset();
    m_data.Reset();
}

void CFlatLayerView::BuildLayerViews()
{
    for (const auto& layerRef : m_timeLine->GetLayers()) {
        CFlatLayerData* layer = layerRef.Get();
        const std::int32_t kind = layer->GetKind();
        if (kind != flatformat::kLayerGraphic && kind != flatformat::kLayerScript && kind != flatformat::kLayerSound)
            continue;
        // Layers of other kinds were passed over above at no cost. When the budget runs out, the
        // remaining layers get no view, while those already built still play.
        if (!m_budget->Take())
            return;
        if (kind == flatformat::kLayerGraphic) {
            m_graphicViews.push_back(std::make_unique<CFlatLayerGraphicView>(*this, m_soundManager, m_proxy));
            m_graphicViews.back()->SetLayer(m_data.Get(), layer);
        } else if (kind == flatformat::kLayerScript) {
            m_scriptViews.push_back(std::make_unique<CFlatLayerScriptView>());
            m_scriptViews.back()->SetLayer(m_data.Get(), layer);
        } else {
            m_soundViews.push_back(std::make_unique<CFlatLayerSoundView>(m_soundManager, m_proxy));
            m_soundViews.back()->SetLayer(m_data.Get(), layer);
        }
    }
}

void CFlatLayerView::ReleaseLayerViews()
{
    // Counted before the vectors are cleared, since each view here took exactly one unit in
    // BuildLayerViews and must return exactly one.
    const std::size_t count = m_graphicViews.size() + m_scriptViews.size() + m_soundViews.size();
    // Nested views give their own views back as they go.
    m_graphicViews.clear();
    m_scriptViews.clear();
    m_soundViews.clear();
    m_budget->Give(static_cast<int>(count));
}

bool CFlatLayerView::CanNest(const CFlatTimeLineData* timeLine) const
{
    // With the limit at 16, a view at depth 15 may still nest one at 16, but a view at 16 may not
    // nest further.
    if (m_depth + 1 > kMaxNestingDepth)
        return false;
    // Walks outward from this view to the root. Only an enclosing time line is refused, as it
    // would nest itself without end; the same time line in two sibling layers is allowed.
    for (const CFlatLayerView* view = this; view;
         view = view->m_enclosing ? &view->m_enclosing->GetOwner() : nullptr) {
        if (view->m_timeLine.Get() == timeLine)
            return false;
    }
    return true;
}

void CFlatLayerView::Advance(bool withSound, const CPartsModelBlender& state, bool draw)
{
    CFlatVisitedFrames visited;
    AdvanceTracked(withSound, visited, false, state, draw);
}

void CFlatLayerView::AdvanceTracked(bool withSound, CFlatVisitedFrames& visited, bool noScripts,
                                    const CPartsModelBlender& state, bool draw)
{
    for (;;) {
        if (!m_data || !m_timeLine)
            return;
        // The frame is within 0 .. end frame, far below the int range.
        std::int32_t next = m_currentFrame + (m_stopped || m_sought ? 0 : 1);
        // A pending jump overrides the ordinary step, even when stopped. If one script layer jumps
        // to 20 while another stops on the same frame, the view moves to 20 and stays there, since
        // ProcessScripts does nothing once stopped.
        if (m_jumpTarget != -1)
            next = std::exchange(m_jumpTarget, -1);
        // If frame 5 jumps to 9 and 9 jumps back to 5, the second visit to 5 ends the step here,
        // with the current frame left at 9 and no sounds or graphics updated.
        if (!visited.insert(next).second)
            return;
        m_sought = false;
        // Playback holds at the end instead of wrapping: with end frame 10, a step from 10 asks
        // for 11 and gets 10. An empty time line ends at -1, which the next check raises to 0.
        m_currentFrame = std::min(next, GetEndFrame());
        if (m_currentFrame < 1)
            m_currentFrame = 0;
        if (!noScripts)
            ProcessScripts(m_currentFrame);
        if (m_jumpTarget != -1)
            continue;
        // Turning scripts off silences this view's own sound layers as well, though the graphics
        // below still receive withSound unchanged.
        if (withSound && !noScripts)
            ProcessSounds(m_currentFrame, state.shown);
        UpdateGraphics(m_currentFrame, withSound, true, state, draw);
        return;
    }
}

void CFlatLayerView::Refresh(const CPartsModelBlender& state)
{
    CFlatVisitedFrames visited;
    RefreshTracked(visited, state);
}

void CFlatLayerView::RefreshTracked(CFlatVisitedFrames& visited, const CPartsModelBlender& state)
{
    for (;;) {
        if (!m_data || !m_timeLine)
            return;
        std::int32_t frame = m_currentFrame;
        if (m_jumpTarget != -1)
            frame = std::exchange(m_jumpTarget, -1);
        if (!visited.insert(frame).second)
            return;
        // Script and sound views remember the last key they met, so refreshing a frame whose keys
        // have already fired does not fire them again.
        ProcessScripts(frame);
        if (m_jumpTarget != -1)
            continue;
        ProcessSounds(frame, state.shown);
        UpdateGraphics(frame, true, false, state, true);
        return;
    }
}

void CFlatLayerView::Seek(std::int32_t frame)
{
    if (!m_data)
        return;
    // Makes the next Advance stay on this frame, so a seek to 12 shows 12 and not 13.
    m_sought = true;
    m_stopped = false;
    // The inner max keeps the upper bound from falling below 0, because std::clamp needs an
    // ordered range. This view's own end frame is applied later, in AdvanceTracked.
    m_currentFrame = std::clamp(frame, 0, std::max(m_data->GetEndFrame(), 0));
}

void CFlatLayerView::ProcessScripts(std::int32_t frame)
{
    if (m_stopped)
        return;
    for (const auto& view : m_scriptViews) {
        std::int32_t jump = -1;
        bool stop = false;
        if (!view->Process(frame, jump, stop))
            continue;
        // If several script layers jump on the same frame, the last one in layer order wins.
        if (jump != -1)
            m_jumpTarget = jump;
        else if (stop)
            m_stopped = true;
    }
}

void CFlatLayerView::ProcessSounds(std::int32_t frame, bool shown)
{
    // Scripts run before sounds, so a frame whose script stops playback does not start its own
    // sounds either.
    if (m_stopped)
        return;
    for (const auto& view : m_soundViews)
        view->Update(frame, shown);
}

void CFlatLayerView::UpdateGraphics(std::int32_t frame, bool withSound, bool advanceNested,
                                    const CPartsModelBlender& state, bool draw)
{
    // Named once for the whole pass, so all graphic layers compare their folded state against the
    // same stamp.
    const std::uint64_t stamp = m_stateStamp.Name(state);
    for (auto view = m_graphicViews.rbegin(); view != m_graphicViews.rend(); ++view)
        (*view)->Update(frame, withSound, advanceNested, state, stamp, draw);
}

void CFlatLayerView::SetLayerEnabled(std::string_view name, bool on)
{
    const auto set = [&](const auto& views) {
        for (const auto& view : views) {
            // Layer names need not be unique: each own layer of this name is switched, whatever
            // its kind.
            if (view->GetLayer()->GetName() == name)
                view->enabled = on;
        }
    };
    set(m_soundViews);
    set(m_scriptViews);
    set(m_graphicViews);
}

bool CFlatLayerView::IsLayerEnabled(std::string_view name) const
{
    // The first view of the name, sound views first.
    const auto find = [&](const auto& views) -> const bool* {
        for (const auto& view : views) {
            if (view->GetLayer()->GetName() == name)
                return &view->enabled;
        }
        return nullptr;
    };
    const bool* enabled = find(m_soundViews);
    if (!enabled)
        enabled = find(m_scriptViews);
    if (!enabled)
        enabled = find(m_graphicViews);
    // A name that no layer here carries reads as disabled.
    return enabled && *enabled;
}

void CFlatLayerView::RefreshCG(std::string_view name)
{
    for (const auto& view : m_graphicViews)
        view->RefreshCG(name);
}

void CFlatLayerView::RefreshSound(std::string_view name)
{
    for (const auto& view : m_graphicViews)
        view->RefreshSound(name);
    for (const auto& view : m_soundViews) {
        // Matched by item name, the name the sound is fetched under, unlike SetLayerEnabled, which
        // goes by layer name.
        if (view->GetLayer()->GetItemName() == name)
            view->ResetSound();
    }
}

void CFlatLayerView::ForgetEmitterHistories()
{
    for (const auto& view : m_graphicViews)
        view->ForgetEmitterHistories();
}

void CFlatLayerView::SuspendTextures()
{
    m_texturesSuspended = true;
    for (const auto& view : m_graphicViews)
        view->SuspendTextures();
}

void CFlatLayerView::ResumeTextures()
{
    m_texturesSuspended = false;
    for (const auto& view : m_graphicViews)
        view->ResumeTextures();
}

bool CFlatLayerView::HitTest(float x, float y, bool alphaTest) const
{
    // One hit layer is enough, and a time line without graphic layers is never hit.
    return std::any_of(m_graphicViews.begin(), m_graphicViews.end(),
                       [&](const auto& view) { return view->HitTest(x, y, alphaTest); });
}

bool CFlatLayerView::HasPictures() const
{
    return std::any_of(m_graphicViews.begin(), m_graphicViews.end(),
                       [](const auto& view) { return view->HasPictures(); });
}

void CFlatLayerView::CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const
{
    for (const auto& view : m_graphicViews)
        view->CollectSurfaces(surfaces);
}

void CFlatLayerView::PutIntoDrawList()
{
    for (auto view = m_graphicViews.rbegin(); view != m_graphicViews.rend(); ++view)
        (*view)->PutIntoDrawList();
}

} // namespace partsengine
