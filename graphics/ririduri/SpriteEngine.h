#pragma once

#include "foundation/common/Memory.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/WindowServices.h"
#include "graphics/ririduri/FPS.h"
#include "graphics/ririduri/FrameSkipper.h"
#include "graphics/ririduri/GraphPlugin.h"
#include "graphics/ririduri/SceneView.h"

#include <memory>

namespace ririduri {

// The end of the road of all 2-D drawing: each script frame it builds the
// scene view from the sprites the parts engine listed, and the graph
// engine's frame draws it through the engine's plug-in. It also runs the
// screen transitions, measures the frame rate and paces frames.
class CSpriteEngine {
public:
    static constexpr int kSkipPeriod = 10;

    CSpriteEngine() = default;
    virtual ~CSpriteEngine();
    CSpriteEngine(const CSpriteEngine&) = delete;
    CSpriteEngine& operator=(const CSpriteEngine&) = delete;

    // Takes the main window and the timer from the main system and makes
    // the scene view; false only when either service is missing.
    bool Start();
    // A new plug-in registered with the main window's graph engine, and a
    // new scene view with its transition; false when any of them is
    // missing (the engine then draws nothing).
    bool CreateSceneView();

    // Counts the frame and builds the view (one call in ten while skipping);
    // keeps a copy of the list for a later transition. 1, or 0 when the
    // build failed.
    int FrameUpdate();
    // With keepCurrent, a successful build also makes the saved list copies
    // of the current one.
    bool BuildView(bool keepCurrent = false);
    bool BeginTransition(int type);
    // Counts the frame and builds both lists for the transition at the
    // progress given.
    bool BuildTransitionFrame(float progress);
    bool EndTransition();
    bool KeepPreviousFrame();
    // The plug-in's draw.
    bool DrawView();
    // Builds the view and draws one frame into the surface.
    bool Capture(ISurface* surface);
    void CountFrame();
    void PaceFrame() { m_skipper.Pace(); }

    void SetViewOffset(int x, int y) { m_viewOffset = {x, y}; }
    const common::CPoint& GetViewOffset() const { return m_viewOffset; }
    void SetKeepPreviousFrame(bool keep);
    bool GetKeepPreviousFrame() const { return m_keepPreviousFrame; }
    void SetSkipEnabled(bool on) { m_skipEnabled = on; }
    bool GetSkipEnabled() const { return m_skipEnabled; }
    void SetSkipPermitted(bool on) { m_skipPermitted = on; }
    bool GetSkipPermitted() const { return m_skipPermitted; }
    void SetSkipSuspended(bool on) { m_skipSuspended = on; }
    bool GetSkipSuspended() const { return m_skipSuspended; }

    CSceneView* GetSceneView() const { return m_sceneView.get(); }
    CGraphPlugin* GetGraphPlugin() const { return m_plugin; }
    CFPS& GetFPS() { return m_fps; }
    CFrameSkipper& GetFrameSkipper() { return m_skipper; }

private:
    // The view offset and the main window's view size.
    common::CRect ViewRect() const;
    IGraphEngine* GetGraphEngine() const { return m_plugin ? m_plugin->GetGraphEngine() : nullptr; }
    void ReleasePlugin();

    IMainWindow* m_mainWindow = nullptr;
    common::CPoint m_viewOffset;
    CGraphPlugin* m_plugin = nullptr;
    std::unique_ptr<CSceneView> m_sceneView;
    bool m_keepPreviousFrame = true;
    CFPS m_fps;
    CFrameSkipper m_skipper;
    bool m_skipEnabled = false;
    bool m_skipPermitted = true;
    bool m_skipSuspended = false;
    int m_skipCounter = 0;
};

// The program-wide engine, or null outside the components' life.
CSpriteEngine* GetSpriteEngine();
// The list the parts engine fills each frame; null without a scene view.
CDrawSpriteList* GetCurrentDrawList();

} // namespace ririduri

// The component: a new engine in place of any earlier one; always true.
bool CreateSpriteEngine();
void DestroySpriteEngine();
// The second set-up phase's step: false when there is no engine, no main
// system, or it lacks the main window or the timer. A missing graph engine
// does not fail it; the engine then draws nothing.
bool StartSpriteEngine();
// Draws the scene as it stands into the surface (screenshots, thumbnails).
// False for a null surface, without main system, graph engine or scene.
bool CaptureSceneToSurface(ISurface* surface);
// Writes the surface as a QNT file under the name (a whole-file write).
// False for a null surface, without a QNT encoder, or when encoding or the
// write fails.
bool SaveSurfaceAsQNT(const char* fileName, ISurface* surface);
// The QNT encoder belongs to the image codecs, which build on this
// library: they hand it in when they are created (null takes it back).
// It answers the whole file as a new block with one reference, or null.
using QNTSurfaceEncoder = IMemory* (*)(ISurface* surface);
void SetQNTSurfaceEncoder(QNTSurfaceEncoder encoder);
