#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/flat/FlatData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace partsengine {

class CFlatLayerView;
class CGUIComponent;
class CFlatProxyData;
class CLLParts;
class CSoundManager;
class CSpriteSurface;

// The player of one sprite's Flat: the shown Flat, its own camera, the
// draw state of this frame and the root layer view that plays the main
// time line, driven by a clock of play time. Each frame turns the clock
// into time-line steps at the Flat's frame rate; only the last step of a
// frame draws. The clock is kept in 64 bits and never saved.
class CFlatView {
public:
    // The plain part's owner is the part whose placement the Flat follows
    // (null: none); the proxy data may be null.
    CFlatView(const CLLParts* owner, CSoundManager* soundManager, const CFlatProxyData* proxy);
    ~CFlatView();
    CFlatView(const CFlatView&) = delete;
    CFlatView& operator=(const CFlatView&) = delete;

    // Shows a new Flat from frame 0; nothing for null or the Flat shown.
    void SetFlatData(CFlatData* data);
    // Shows nothing; the clock and the playback flags start over.
    void Clear();
    // The frame's playback step.
    void Update();
    // A frame below the current one is sought at once and shown at the next
    // update; another is stepped to at the next update. False without a
    // Flat.
    bool SeekFrame(std::int64_t frame);
    // The silent replay after a save-data load: towards the end without
    // sound, stopping at the first stop or jump, drawn where it rests.
    void FastForward();
    // The part's state of this frame, re-placed through the Flat's camera
    // when it differs from the part's.
    void SetDrawParam(const CPartsModelBlender& state);
    bool HitTest(float x, float y, bool alphaTest);
    void CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const;
    // The Flat's information text; empty without a Flat.
    std::string GetInformation();
    // The Flat set again on the root layer view, so that the next update
    // shows frame 0.
    void Restart();
    void SuspendTextures();
    void ResumeTextures();

    // Adds the play time, saturating.
    void AddTime(std::int64_t milliseconds);

    CFlatData* GetData() const { return m_data.Get(); }
    // The part whose placement the Flat follows; null without one.
    const CGUIComponent* GetOwnerPart() const;
    CFlatLayerView* GetRoot() const { return m_root.get(); }
    // Both a Flat and a root layer view.
    bool IsShowing() const { return m_data && m_root; }
    const CProjection& GetCamera() const { return m_camera; }
    const CPartsModelBlender& GetDrawState() const { return m_drawState; }
    std::int64_t GetClock() const { return m_clock; }
    std::int64_t GetLastFrame() const { return m_lastFrame; }
    std::int64_t GetSeekCount() const { return m_seekCount; }
    bool IsForwardSeekPending() const { return m_forwardSeekPending; }

    bool restartPending = true;
    bool paused = false;

private:
    // The target frame of the clock, saturating.
    std::int64_t TargetFrame() const;
    // Steps that draw nothing: a forward seek's run no scripts and start
    // no sounds. They end early once the root can no longer move.
    void StepsWithoutDrawing(std::int64_t count, bool forwardSeek);

    common::CCountedRef<CFlatData> m_data;
    const CFlatProxyData* m_proxy;
    CProjection m_camera{1024, 768, CProjection::kDefaultFieldOfView};
    std::unique_ptr<CFlatLayerView> m_root;
    CSoundManager* m_soundManager;
    CPartsModelBlender m_drawState;
    // Whether the part has handed a draw state yet: steps taken before
    // (a loaded part's run to its resting frame) recorded emitter
    // placements without the part's.
    bool m_placed = false;
    std::int64_t m_clock = 0;
    std::int64_t m_lastFrame = 0;
    bool m_forwardSeekPending = false;
    std::int64_t m_seekCount = 0;
    const CLLParts* m_owner;
    bool m_texturesSuspended = false;
};

} // namespace partsengine
