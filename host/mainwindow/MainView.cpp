/*
 * Shows the game's view in the window, directly when the output has the view's size, otherwise
 * through a render texture that a letterboxed quad stretches onto the back buffer. Each Draw
 * recovers a lost device, lets Build remake the resources when sizes, present mode or path have
 * changed, then takes one of the two draw paths. The fitted size and origin that place the quad
 * also map points between client and view, so clicks agree with the picture. The factory keeps the
 * engine; the view holds a reference of its own only while its resources stand.
 */
#include "host/mainwindow/MainView.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mainwindow {

namespace {

// The largest rectangle of the view's shape inside the output; the products
// stay far below overflow for any window a screen can hold.
common::CSize FitView(const common::CSize& out, const common::CSize& view)
{
    // Needs a view of at least 1 by 1. For a 1920x1080 output and an 800x600 view, 1920 * 600 /
    // 800 = 1440 is more than 1080, so the height limits and the result is 1440x1080. A 1920x1200
    // output and a 1280x720 view give 1920x1080, limited by the width.
    if (out.cy < out.cx * view.cy / view.cx)
        return {out.cy * view.cx / view.cy, out.cy};
    return {out.cx, out.cx * view.cy / view.cx};
}

// "レンダリングターゲットの作成に失敗しました\n(%d x %d)"
constexpr const char* kRenderTargetFailed = "\x83\x8C\x83\x93\x83\x5F\x83\x8A\x83\x93\x83\x4F\x83\x5E\x81\x5B\x83\x51"
                                            "\x83\x62\x83\x67\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
                                            "\x82\xDC\x82\xB5\x82\xBD\n(%d x %d)";
// "Direct3Dの再構築に失敗しました"
constexpr const char* kDeviceRebuildFailed = "Direct3D\x82\xCC\x8D\xC4\x8D\x5C\x92\x7A\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
                                             "\x82\xDC\x82\xB5\x82\xBD";

// Position with rhw, colour, texture coordinates.
constexpr int kQuadCodes[] = {0, 4, 6};
constexpr int kQuadVertices = 4;

struct SQuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// FillQuad copies these structs as raw bytes, so padding would shift the later vertices: 16 bytes
// of position, 4 of colour, 8 of texture coordinates.
static_assert(sizeof(SQuadVertex) == 28);

template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

bool IsInside(const common::CPoint& p, const common::CSize& size)
{
    // The right and bottom edges lie outside: in a width of 1280, 1279 is in and 1280 is not.
    return p.x >= 0 && p.y >= 0 && p.x < size.cx && p.y < size.cy;
}

} // namespace

CMainView::CMainView() : m_captureScene(CaptureSceneToSurface) {}

CMainView::CMainView(CGraphEngineFactory::Creator creator, SceneCapture capture)
    : m_factory(std::move(creator)), m_captureScene(std::move(capture))
{
}

CMainView::~CMainView()
{
    // Runs before the member factory is destroyed, so the view's resources and reference go before
    // the factory lets go of the engine.
    ReleaseResources();
}

void CMainView::SetViewSize(int width, int height)
{
    m_viewSize = {width, height};
    if (IGraphEngine* engine = m_factory.Get())
        engine->SetViewSize(width, height);
}

// Drops what Rebuild made; the factory's engine stays. With m_engine null, Build cannot take its
// shortcut for unchanged resources. The engine reference goes last, after the objects the engine
// created. Calling it again does no harm, as the pointers are null by then.
void CMainView::ReleaseResources()
{
    ReleaseAndClear(m_quad);
    ReleaseAndClear(m_viewport);
    ReleaseAndClear(m_renderTexture);
    m_builtViewSize = {};
    m_builtOutputSize = {};
    m_displayedSize = {};
    ReleaseAndClear(m_engine);
}

void CMainView::ReleaseGraphEngine()
{
    ReleaseResources();
    m_factory.Release();
}

IGraphEngine* CMainView::GetGraphEngine(platform::WindowHandle window, void* instance, bool debugMode)
{
    return m_factory.Create({m_viewSize, m_outputSize, window, instance, &m_options, debugMode});
}

// True also stands for having nothing to do: during a device rebuild, with an empty view, after a
// failed build or when no plug-in wants to draw. False means that the recovery or the frame itself
// failed.
bool CMainView::Draw(platform::WindowHandle window, void* instance, int presentMode, bool debugMode)
{
    if (m_rebuilding || m_viewSize.cx < 1 || m_viewSize.cy < 1)
        return true;
    if (!RecoverLostDevice())
        return false;
    // The result can be ignored, as the checks below read the state Build leaves behind.
    Build(window, instance, presentMode, debugMode);
    IGraphEngine* engine = m_factory.Get();
    if (m_failed || !engine || !engine->HasDevice())
        return true;
    if (!engine->AnyPluginWantsToDraw())
        return true;
    return m_scaled ? DrawThroughTexture(presentMode) : DrawDirect();
}

bool CMainView::RecoverLostDevice()
{
    IGraphEngine* engine = m_factory.Get();
    if (m_failed || !engine || !engine->IsDeviceLost())
        return true;
    if (!engine->ReleaseDeviceResources() || !engine->RestoreDeviceResources())
        return false;
    // Writable buffers come back empty.
    if (m_quad && m_quad->GetVertexCount() > 0)
        return FillQuad();
    return true;
}

// Only a failed Rebuild sets m_failed, after which Build refuses at once; otherwise its error
// notice could come up again with each frame. A missing engine or a failed CreateIfNeeded leaves
// the flag alone, so the next Draw tries again.
bool CMainView::Build(platform::WindowHandle window, void* instance, int presentMode, bool debugMode)
{
    if (m_failed)
        return false;
    IGraphEngine* existing = m_factory.Get();
    const bool hasDevice = existing && existing->HasDevice();
    const bool wantsToDraw = existing && existing->AnyPluginWantsToDraw();
    // Until something is to be drawn or the device must exist for its
    // options, a same-size window needs nothing.
    if ((!existing || (!hasDevice && !wantsToDraw)) && m_outputSize == m_viewSize &&
        m_options.GetOption(CDXOption::kVerticalSync) == 0)
        return true;
    // What the present state asks for. When a plug-in starts to draw in a scaled window that was
    // built without a texture, this no longer matches m_renderTexture and the resources are made
    // anew.
    const bool renderPath = hasDevice && wantsToDraw && m_outputSize != m_viewSize;
    if (m_engine && (m_renderTexture != nullptr) == renderPath && m_builtViewSize == m_viewSize &&
        m_builtOutputSize == m_outputSize && m_builtPresentMode == presentMode)
        return true;
    IGraphEngine* engine = GetGraphEngine(window, instance, debugMode);
    if (!engine)
        return false;
    bool built = false;
    if (engine->CreateIfNeeded()) {
        // The device made just now counts: a scaled first frame goes
        // through the render texture rather than failing for the lack of it.
        built = Rebuild(engine->AnyPluginWantsToDraw() && m_outputSize != m_viewSize, engine, presentMode);
        if (!built)
            m_failed = true;
    }
    // Gives back the reference from GetGraphEngine; Rebuild has taken its own for m_engine.
    engine->Release();
    return built;
}

bool CMainView::Rebuild(bool renderPath, IGraphEngine* engine, int presentMode)
{
    ReleaseResources();
    engine->AddRef();
    m_engine = engine;
    m_builtViewSize = m_viewSize;
    const graphics::SPictureSize texture = graphics::ViewTextureSize(m_viewSize.cx, m_viewSize.cy);
    m_textureSize = {static_cast<int>(texture.width), static_cast<int>(texture.height)};
    m_builtOutputSize = m_outputSize;
    // The sizes and m_scaled must be set before FillQuad, which places the corners by them.
    m_displayedSize = FitView(m_outputSize, m_viewSize);
    m_scaled = m_builtOutputSize != m_builtViewSize;

    if (renderPath) {
        m_renderTexture = engine->CreateRenderTexture();
        if (!m_renderTexture || !m_renderTexture->Create(m_textureSize.cx, m_textureSize.cy, 1, 1,
                                                         engine->GetAntiAliasLevel(), true)) {
            usernotice::Error(FormatString(kRenderTargetFailed, m_textureSize.cx, m_textureSize.cy));
            return false;
        }
        m_viewport = engine->CreateViewport();
        if (!m_viewport)
            return false;
        // The plug-ins draw at view size into the texture's top left corner. The texture may be
        // larger than the view; FillQuad's u and v leave the rest out.
        m_viewport->Set(0, 0, m_builtViewSize.cx, m_builtViewSize.cy, 0.0f, 1.0f);
    }
    m_quad = engine->CreateVertexBuffer();
    if (!m_quad || !m_quad->Create(kQuadVertices, kQuadCodes, static_cast<int>(std::size(kQuadCodes)), false) ||
        !FillQuad())
        return false;
    m_builtPresentMode = presentMode;
    return true;
}

bool CMainView::FillQuad()
{
    auto* vertices = static_cast<SQuadVertex*>(m_quad->Map());
    if (!vertices)
        return false;
    const common::CSize size = m_scaled ? m_displayedSize : m_builtViewSize;
    const common::CPoint origin = GetLetterboxOrigin();
    const float left = static_cast<float>(origin.x);
    const float top = static_cast<float>(origin.y);
    const float right = left + static_cast<float>(size.cx);
    const float bottom = top + static_cast<float>(size.cy);
    // A 1280x720 view in a 2048x1024 texture would give u = 0.625 and v = 0.703125. The lower
    // bound of 1 keeps the divisor from being zero.
    const float u = static_cast<float>(m_builtViewSize.cx) / static_cast<float>(std::max(m_textureSize.cx, 1));
    const float v = static_cast<float>(m_builtViewSize.cy) / static_cast<float>(std::max(m_textureSize.cy, 1));
    // Top left, top right, bottom left, bottom right: the order in which a strip of two triangles
    // covers the rectangle.
    const SQuadVertex quad[kQuadVertices] = {
        {left, top, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {right, top, 0.5f, 1.0f, 0xFFFFFFFFu, u, 0.0f},
        {left, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, v},
        {right, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, u, v},
    };
    std::memcpy(vertices, quad, sizeof(quad));
    return m_quad->Unmap();
}

bool CMainView::DrawDirect()
{
    IGraphEngine* engine = m_factory.Get();
    if (!engine->BeginFrame() || !engine->ResetDrawState() || !engine->SetBackBufferTarget())
        return false;
    // When a plug-in fails, the frame is still ended and presented, and the failure is reported
    // afterwards.
    const bool drawn = engine->DrawPlugins();
    engine->EndFrame();
    const bool presented = engine->Present();
    return drawn && presented;
}

bool CMainView::DrawThroughTexture(int presentMode)
{
    IGraphEngine* engine = m_engine;
    if (!engine || !m_renderTexture || !m_viewport || !m_quad)
        return false;
    if (!engine->BeginFrame() || !engine->ResetDrawState() || !engine->Clear(0) || !engine->SetBackBufferTarget())
        return false;
    // From here to End the plug-ins draw into the texture; the quad then brings it to the back
    // buffer.
    if (!m_renderTexture->Begin() || !m_viewport->Apply())
        return false;
    if (!engine->DrawPlugins()) {
        m_renderTexture->End();
        engine->EndFrame();
        engine->Present();
        return false;
    }
    if (!m_viewport->Restore() || !m_renderTexture->End())
        return false;

    // Mode 1 smooths the picture through the screen filter where the
    // engine has one; otherwise the plain textured quad, linearly filtered.
    int mode = 0;
    // If the filter cannot be set up, mode stays 0 and the plain quad is drawn instead of losing
    // the frame.
    if (presentMode == 1 && engine->SupportsFilterPass() &&
        engine->SetupScreenFilter(0, 0, m_renderTexture->GetWidth(), m_renderTexture->GetHeight()))
        mode = 1;
    if (mode == 0 && !engine->SetupTransformedSpriteDraw(true, false, false, false, true, 0xFFFFFFFFu))
        return false;
    if (!engine->SetDepthTest(false) || !engine->SetDepthWrite(false) || !engine->SetBlendMode(0) ||
        !m_renderTexture->Bind(0, mode == 0 ? 1 : 0, 0, true) || !m_quad->Bind() || !m_quad->DrawStrip())
        return false;
    if (mode == 1 && !engine->EndEffectPass())
        return false;
    if (!engine->EndFrame())
        return false;
    return engine->Present();
}

common::CSize CMainView::GetShownSize() const
{
    if (IsBuilt())
        return m_displayedSize;
    // Between a new output size and the build for it (the next frame),
    // points map as that build will show the view: a click taken meanwhile
    // is where the player saw it.
    if (!m_failed && m_factory.Get() && m_viewSize.cx > 0 && m_viewSize.cy > 0 && m_outputSize.cx > 0 &&
        m_outputSize.cy > 0)
        return FitView(m_outputSize, m_viewSize);
    // Without an engine, after a failed build or with an empty size, the view counts as unscaled.
    return m_viewSize;
}

common::CPoint CMainView::GetLetterboxOrigin() const
{
    const common::CSize shown = GetShownSize();
    // The bars are split evenly: a 1920x1200 output showing 1920x1080 has its origin at (0, 60).
    // An output smaller than the shown size would give a negative origin, which is raised to zero.
    const common::CPoint origin((m_outputSize.cx - shown.cx) / 2, (m_outputSize.cy - shown.cy) / 2);
    return origin.ClampToNonNegative();
}

bool CMainView::ClientToView(const common::CPoint& client, common::CPoint& view) const
{
    const common::CPoint p = client - GetLetterboxOrigin();
    const common::CSize shown = GetShownSize();
    if (shown == m_viewSize) {
        view = p;
        return IsInside(p, m_viewSize);
    }
    // With that origin and a 1280x720 view, client (960, 600) becomes (960, 540) and then (640,
    // 360). The multiplication comes first, as dividing first would lose the fraction.
    view = p * m_viewSize.ToPoint() / shown.ToPoint();
    // Tests p and not view, because scaling down can pull a point just outside, such as -1, onto
    // 0. view is written even when the result is false.
    return IsInside(p, shown);
}

bool CMainView::ViewToClient(const common::CPoint& view, common::CPoint& client) const
{
    const common::CSize shown = GetShownSize();
    const common::CPoint q = shown == m_viewSize ? view : view * shown.ToPoint() / m_viewSize.ToPoint();
    client = q + GetLetterboxOrigin();
    // Tested against the whole output, bars included: view point (640, -30) lands on client (960,
    // 15) and counts as inside.
    return IsInside(client, m_outputSize);
}

bool CMainView::RebuildDevice()
{
    // Makes Draw return at once, so that a frame asked for meanwhile does not touch a device whose
    // resources are released.
    m_rebuilding = true;
    ReleaseResources();
    bool result = true;
    // Without a device there is nothing to restore; Build has one made when it is needed.
    if (IGraphEngine* engine = m_factory.Get(); engine && engine->HasDevice()) {
        if (!engine->ReleaseDeviceResources())
            return false;
        if (!engine->RestoreDeviceResources())
            result = usernotice::Error(kDeviceRebuildFailed);
    }
    m_rebuilding = false;
    return result;
}

// The caller owns the surface returned. The scene is captured whole at view size first and the
// part is copied out of it, so even a small rectangle costs a full capture. Null means an empty or
// unacceptable size, or that a surface, the scene or the graph could not be had.
ISurface* CMainView::Capture(int x, int y, int width, int height)
{
    if (width < 1 || height < 1 || m_viewSize.cx < 1 || m_viewSize.cy < 1 ||
        !graphics::AcceptSurfaceSize(m_viewSize.cx, m_viewSize.cy))
        return nullptr;
    ISurfaceFactory* factory = GetSurfaceFactory();
    if (!factory)
        return nullptr;
    ISurface* whole = factory->CreateColorOnly(m_viewSize.cx, m_viewSize.cy, 32);
    if (!whole || !m_captureScene(whole)) {
        ReleaseAndClear(whole);
        factory->Release();
        return nullptr;
    }
    // The rectangle is clipped to the view, so the result can be smaller than asked: x = -10 with
    // width 100 gives left 0 and right 90, a part 90 wide.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // In 64 bits: the rectangle comes from a script.
    const int right = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + width, m_viewSize.cx));
    const int bottom = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, m_viewSize.cy));
    const bool wholeView = left == 0 && top == 0 && right == m_viewSize.cx && bottom == m_viewSize.cy;
    // A rectangle that misses the view altogether also yields the whole picture, not null.
    if (wholeView || left >= right || top >= bottom) {
        factory->Release();
        return whole;
    }
    ISurface* part = factory->CreateColorOnly(right - left, bottom - top, 32);
    factory->Release();
    IGraph* graph = graph::GetGraph();
    // Without both the target and the graph no copy is possible, so a part already made is
    // released and null is returned.
    if (part && graph)
        graph->Copy(part, 0, 0, whole, left, top, right - left, bottom - top);
    else
        ReleaseAndClear(part);
    whole->Release();
    return part;
}

} // namespace mainwindow
