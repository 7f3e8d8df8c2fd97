#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/GraphEngine.h"
#include "host/mainwindow/DXOption.h"
#include "host/mainwindow/GraphEngineFactory.h"
#include "platform/WindowHandle.h"

#include <functional>
#include <utility>

class ISurface;

namespace mainwindow {

// Turns the graph engine's frame into the visible picture: straight into
// the back buffer while the client area has the view's size, otherwise
// into a render texture of the view's size that is drawn letterboxed and
// scaled onto the back buffer. Owns the engine (through its factory) and
// the device options, and maps points between client and view.
class CMainView {
public:
    // Draws the current scene into a surface of the view's size.
    using SceneCapture = std::function<bool(ISurface*)>;

    // The engine on the OpenGL device; the sprite engine's capture.
    CMainView();
    CMainView(CGraphEngineFactory::Creator creator, SceneCapture capture);
    ~CMainView();
    // Captures draw through this from now on (tests stand in for the engine).
    void SetSceneCapture(SceneCapture capture) { m_captureScene = std::move(capture); }
    CMainView(const CMainView&) = delete;
    CMainView& operator=(const CMainView&) = delete;

    // One frame: true when there was nothing to draw yet, false when a
    // step failed (a lost device that would not come back, a build or a
    // draw step).
    bool Draw(platform::WindowHandle window, void* instance, int presentMode, bool debugMode);
    // The engine with a reference added, made on first use; null when it
    // cannot be made.
    IGraphEngine* GetGraphEngine(platform::WindowHandle window, void* instance, bool debugMode);
    // Borrowed; null while none was made.
    IGraphEngine* GetExistingEngine() const { return m_factory.Get(); }

    void SetViewSize(int width, int height);
    // The client size; the engine's back buffer follows it through the window.
    void SetOutputSize(int width, int height) { m_outputSize = {width, height}; }
    // Drops the quad, viewport and render texture and the built sizes;
    // the next frame builds again.
    void ReleaseResources();
    // ReleaseResources, then the engine goes (its plug-ins first let go).
    void ReleaseGraphEngine();

    // The window marks the view while it switches modes or sizes; nothing
    // is drawn meanwhile.
    void SetRebuilding(bool rebuilding) { m_rebuilding = rebuilding; }
    bool IsRebuilding() const { return m_rebuilding; }
    bool IsFailed() const { return m_failed; }
    bool IsScaled() const { return m_scaled; }
    bool HasRenderTexture() const { return m_renderTexture != nullptr; }
    const common::CSize& GetTextureSize() const { return m_textureSize; }

    // Where view point (0, 0) lies in the client area, and the size the
    // view is shown at (the view size while nothing is built).
    common::CPoint GetLetterboxOrigin() const;
    common::CSize GetShownSize() const;
    // True when the point lies inside the drawn view.
    bool ClientToView(const common::CPoint& client, common::CPoint& view) const;
    // True when the point lies inside the client area.
    bool ViewToClient(const common::CPoint& view, common::CPoint& client) const;

    // The rectangle of the current scene as a new colour-only surface (one
    // reference, the caller's), clipped to the view; the whole view when
    // the rectangle is the whole view or lies entirely outside it. Null
    // for an empty rectangle or when the scene cannot be drawn.
    ISurface* Capture(int x, int y, int width, int height);

    IDXOption* GetOptions() { return &m_options; }
    // A changed option: the device is released and restored so the engine
    // reads it again. False when that failed.
    bool RebuildDevice();

private:
    bool Build(platform::WindowHandle window, void* instance, int presentMode, bool debugMode);
    bool Rebuild(bool renderPath, IGraphEngine* engine, int presentMode);
    bool FillQuad();
    bool RecoverLostDevice();
    bool DrawDirect();
    bool DrawThroughTexture(int presentMode);
    bool IsBuilt() const { return m_engine != nullptr && !m_failed; }

    CGraphEngineFactory m_factory;
    SceneCapture m_captureScene;
    CDXOption m_options{*this};

    IGraphEngine* m_engine = nullptr;
    IRenderTexture* m_renderTexture = nullptr;
    IViewport* m_viewport = nullptr;
    IVertexBuffer* m_quad = nullptr;
    common::CSize m_builtViewSize;
    common::CSize m_textureSize;
    common::CSize m_builtOutputSize;
    common::CSize m_displayedSize;
    bool m_scaled = false;
    int m_builtPresentMode = 0;
    bool m_failed = false;
    bool m_rebuilding = false;
    common::CSize m_viewSize;
    common::CSize m_outputSize;
};

} // namespace mainwindow
