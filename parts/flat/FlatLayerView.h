#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatStateStamp.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace partsengine {

class CFlatLayerGraphicView;
class CFlatLayerScriptView;
class CFlatLayerSoundView;
class CFlatProxyData;
class CFlatView;
class CPartsModelBlender;
class CSoundManager;
class CSpriteSurface;

// The frames one step has passed through; a jump back to one of them ends
// the step.
using CFlatVisitedFrames = std::set<std::int32_t>;

// How many layer views one Flat may still build. A Flat is a small file
// that can describe a huge tree (ten layers each nesting the next ten
// levels deep), so the views of one root and all its nested views come out
// of one budget; layers past it show nothing. The particle pictures of all
// its emitters share a second one, for the same reason: counted by picture
// holder, since each particle of a stop motion holds one per picture.
class CFlatLayerViewBudget {
public:
    static constexpr int kMaxLayerViews = 65536;
    static constexpr int kMaxParticlePictures = 262144;

    bool TakeParticlePictures(int count)
    {
        if (count > m_particlePictures)
            return false;
        m_particlePictures -= count;
        return true;
    }
    void GiveParticlePictures(int count) { m_particlePictures += count; }
    int GetRemainingParticlePictures() const { return m_particlePictures; }
    // Lowers the particle pictures still to be made to at most count; a
    // harness that plays many Flats under the sanitizers keeps each quick.
    void LimitParticlePictures(int count) { m_particlePictures = std::min(m_particlePictures, std::max(count, 0)); }

    bool Take()
    {
        if (m_remaining == 0)
            return false;
        --m_remaining;
        return true;
    }
    void Give(int count) { m_remaining += count; }
    int GetRemaining() const { return m_remaining; }

private:
    int m_remaining = kMaxLayerViews;
    int m_particlePictures = kMaxParticlePictures;
};

// Plays one time line: a child view per layer (graphic, script, sound),
// stepped frame by frame. The root belongs to the Flat's view; a graphic
// layer whose item is a time line owns a nested one.
class CFlatLayerView {
public:
    // A nested time line lies at most this many levels below the root.
    static constexpr int kMaxNestingDepth = 16;

    // A root has a root owner and no enclosing view; a nested view has an
    // enclosing graphic view, whose owner it shares the budget with. The
    // proxy data may be null (no replacements); without the sound manager
    // nothing plays.
    CFlatLayerView(CFlatView* rootOwner, CFlatLayerGraphicView* enclosing, CSoundManager* soundManager,
                   const CFlatProxyData* proxy);
    ~CFlatLayerView();
    CFlatLayerView(const CFlatLayerView&) = delete;
    CFlatLayerView& operator=(const CFlatLayerView&) = delete;

    // Starts over on the time line: the next step shows frame 0. Nothing
    // when either is null.
    void SetData(CFlatData* data, CFlatTimeLineData* timeLine);
    // Back to frame 0, not stopped, every child view and the data gone.
    void Reset();

    // One step: to the next frame (the current one after a seek or at the
    // start), following script jumps within the step, then sounds, then
    // graphics. A frame that jumps is neither heard nor drawn.
    void Advance(bool withSound, const CPartsModelBlender& state, bool draw);
    void AdvanceTracked(bool withSound, CFlatVisitedFrames& visited, bool noScripts, const CPartsModelBlender& state,
                        bool draw);
    // The current frame again, scripts and sounds included. A jump is
    // followed for this evaluation only: the current frame stays.
    void Refresh(const CPartsModelBlender& state);
    void RefreshTracked(CFlatVisitedFrames& visited, const CPartsModelBlender& state);
    // The frame, within the Flat's main time line, shown by the next step.
    void Seek(std::int32_t frame);

    // This view's own layers of that name, not nested ones.
    void SetLayerEnabled(std::string_view name, bool on);
    bool IsLayerEnabled(std::string_view name) const;
    void RefreshCG(std::string_view name);
    // Nested views first, then the sound layers playing that name.
    void RefreshSound(std::string_view name);
    // Every emitter's placement history, nested ones included.
    void ForgetEmitterHistories();
    void SuspendTextures();
    void ResumeTextures();

    bool HitTest(float x, float y, bool alphaTest) const;
    bool HasPictures() const;
    void CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const;
    // The last layer first, so that the first layer is drawn on top.
    void PutIntoDrawList();

    std::int32_t GetCurrentFrame() const { return m_currentFrame; }
    bool IsStopped() const { return m_stopped; }
    // Set on the time line or sought: the next step shows the current
    // frame instead of moving.
    bool IsSought() const { return m_sought; }
    // A stopped view stays on its frame until it is sought.
    void SetStopped(bool stopped) { m_stopped = stopped; }
    // -1 without a time line or for an empty one.
    std::int32_t GetEndFrame() const { return m_timeLine ? m_timeLine->GetEndFrame() : -1; }
    CFlatView* GetRootOwner() const { return m_rootOwner; }
    CFlatLayerGraphicView* GetEnclosingView() const { return m_enclosing; }
    CFlatTimeLineData* GetTimeLine() const { return m_timeLine.Get(); }
    bool AreTexturesSuspended() const { return m_texturesSuspended; }
    CFlatLayerViewBudget& GetBudget() const { return *m_budget; }
    // The root is level 0.
    int GetDepth() const { return m_depth; }
    // Whether a time line nested here would lie within the depth bound and
    // off the chain of time lines that enclose it.
    bool CanNest(const CFlatTimeLineData* timeLine) const;

    const std::vector<std::unique_ptr<CFlatLayerGraphicView>>& GetGraphicViews() const { return m_graphicViews; }

private:
    void BuildLayerViews();
    void ReleaseLayerViews();
    void ProcessScripts(std::int32_t frame);
    void ProcessSounds(std::int32_t frame, bool shown);
    void UpdateGraphics(std::int32_t frame, bool withSound, bool advanceNested, const CPartsModelBlender& state,
                        bool draw);

    CSoundManager* m_soundManager;
    common::CCountedRef<CFlatData> m_data;
    common::CCountedRef<CFlatTimeLineData> m_timeLine;
    const CFlatProxyData* m_proxy;
    CFlatView* m_rootOwner;
    CFlatLayerGraphicView* m_enclosing;
    // The root's own; nested views point to their root's.
    CFlatLayerViewBudget m_ownBudget;
    CFlatLayerViewBudget* m_budget;
    int m_depth = 0;
    std::vector<std::unique_ptr<CFlatLayerGraphicView>> m_graphicViews;
    std::vector<std::unique_ptr<CFlatLayerScriptView>> m_scriptViews;
    std::vector<std::unique_ptr<CFlatLayerSoundView>> m_soundViews;
    CFlatStateStamp m_stateStamp;
    bool m_sought = true;
    std::int32_t m_currentFrame = 0;
    bool m_stopped = false;
    std::int32_t m_jumpTarget = -1;
    bool m_texturesSuspended = false;
};

} // namespace partsengine
