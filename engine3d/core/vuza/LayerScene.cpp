/*
 * Runs one layer from frame to frame. BuildModel works out the time step and moves the instances'
 * clocks, BuildView hands that step to the renderer, and Draw shows the result, so a frame calls
 * them in that order. The renderer exists only while the draw mode and suspension allow it, and
 * without one the view build and the draw succeed without doing anything. Save and Load carry the
 * instances, settings and two switches through a versioned image. The remaining methods turn
 * pixels into world segments and back, using the camera, projection and viewport held in the
 * settings.
 */
#include "engine3d/core/vuza/LayerScene.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/vuza/LayerTexts.h"
#include "engine3d/particles/ParticleInstanceEffectView.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/LayerRenderer.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/host/GameServices.h"
#include "foundation/thread/WorkerThreadManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sealengine {

namespace {

// Save writes this first and Load refuses any other number, so it has to change whenever the order
// or set of saved values does.
constexpr std::int32_t kImageVersion = 0;
// In milliseconds. Caps what one build can add, so a long stall does not make the animations leap.
constexpr int kLongestStep = 100;

// Immediate display off for the span of a layer's build or draw: what goes
// wrong meanwhile waits in the queue.
class CQueuedErrors {
public:
    // Does not nest: the destructor switches the display on whatever it was before, so an inner
    // scope ending would end the outer one's queueing too.
    CQueuedErrors() { SetImmediateErrorDisplay(false); }
    ~CQueuedErrors() { SetImmediateErrorDisplay(true); }
    CQueuedErrors(const CQueuedErrors&) = delete;
    CQueuedErrors& operator=(const CQueuedErrors&) = delete;
};

} // namespace

CLayerScene::CLayerScene(ITimer* timer, IGraphEngine* graphEngine, CModelResourceManager* resources,
                         thread::CWorkerThreadManager* worker)
    : m_timer(timer), m_graphEngine(graphEngine), m_resources(resources), m_worker(worker),
      m_instances(resources, worker)
{
    // Paired with the Release in ReleaseDevice, which also clears the pointer.
    if (m_graphEngine)
        m_graphEngine->AddRef();
    // Every layer after the first shares the first one's texture cache.
    if (m_resources && !m_resources->GetTextureCache())
        m_resources->SetTextureCache(std::make_unique<CGameTextureCache>(m_resources));
    SetMainThreadToCurrent();
}

CLayerScene::~CLayerScene()
{
    // The renderer lets go of its device objects while the instances its views hold are still
    // there. If the device was released earlier, this call finds a null graph engine and does not
    // release it twice.
    ReleaseDevice();
    // The instances' releases queue ground rebuilds; no job of this layer
    // may outlive it.
    m_instances.ReleaseAll();
    if (m_worker)
        m_worker->WaitAll();
}

bool CLayerScene::BuildModel()
{
    const std::uint32_t now = m_timer ? m_timer->GetTime() : 0;
    // A last build time of 0 means no earlier build; Resume and Load set it to restart the count.
    // With the last build at 1000, a clock at 1016 gives a step of 16 and one at 1500 gives 100.
    // Going back to 990 wraps to a huge unsigned difference, which is cut to 100. Without a timer
    // the time stays 0 and each step is 1.
    if (m_lastBuildTime == 0 || now == m_lastBuildTime)
        m_frameStep = 1;
    else
        // Unsigned, so a clock that went back takes the longest step too.
        m_frameStep = static_cast<int>(std::min<std::uint32_t>(now - m_lastBuildTime, kLongestStep));
    m_lastBuildTime = now;
    {
        CQueuedErrors queued;
        // The clock advance cannot fail.
        m_instances.AdvanceClocks(m_frameStep, m_speedFactor);
        ShowPendingErrors();
    }
    return true;
}

bool CLayerScene::BuildView()
{
    if (m_suspended || !m_renderer)
        return true;
    CQueuedErrors queued;
    // Uses the step the last BuildModel left, so a view built without a new model build repeats
    // the old step.
    if (m_renderer->BuildView(m_frameStep))
        return true;
    ReportError(layertexts::kViewBuildFailed);
    // Shown here, before the queueing scope closes on return.
    ShowPendingErrors();
    return false;
}

bool CLayerScene::Draw()
{
    if (m_suspended || !m_drawEnabled || !m_renderer)
        return true;
    CQueuedErrors queued;
    if (m_renderer->DrawView())
        return true;
    ReportError(layertexts::kViewDrawFailed);
    ShowPendingErrors();
    // Later calls return true at the top without reaching the renderer, so the failure is reported
    // once and not on each frame.
    m_drawEnabled = false;
    return false;
}

bool CLayerScene::SetDrawMode(int mode)
{
    // Kept even while suspended, where no renderer is made or dropped; Resume reads it to decide
    // whether to make one.
    m_settings.drawMode = mode;
    if (m_suspended)
        return true;
    if (mode > 0)
        return CreateRenderer();
    m_renderer.reset();
    return true;
}

bool CLayerScene::CreateRenderer()
{
    // Without a graph engine nothing can draw, and nothing fails either.
    if (m_renderer || !m_graphEngine)
        return true;
    // Held locally until Init succeeds, so a failed Init leaves m_renderer null and a later call
    // can try again. The renderer takes the current thread-loading switch here because
    // SetThreadLoading reaches only one that already exists.
    auto renderer = std::make_unique<CLayerRenderer>(
        m_resources, m_resources ? m_resources->GetTextureCache() : nullptr, m_worker);
    renderer->SetThreadLoading(m_threadLoading);
    renderer->SetEffectViewFactory(&CParticleInstanceEffectView::Make);
    if (!renderer->Init(this, m_graphEngine))
        return false;
    m_renderer = std::move(renderer);
    return true;
}

bool CLayerScene::IsLoading() const
{
    // Suspend and Resume both refuse to go on while this is true.
    return m_instances.IsThreadLoading() || (m_renderer && m_renderer->IsLoading());
}

bool CLayerScene::RenderHistogram(int* counts)
{
    if (!m_renderer)
        return false;
    CQueuedErrors queued;
    const bool rendered = m_renderer->RenderHistogram(counts);
    // Runs for success and failure alike, so errors queued during an otherwise good rendering are
    // shown too.
    ShowPendingErrors();
    return rendered;
}

bool CLayerScene::Suspend()
{
    if (m_suspended)
        return true;
    if (IsLoading())
        return ReportError(layertexts::kSuspendWhileLoading);
    // Dropped only after the loading test, so no load is under way when the renderer goes. The
    // instances stay, and Resume needs to rebuild only the renderer.
    m_renderer.reset();
    m_suspended = true;
    return true;
}

bool CLayerScene::Resume()
{
    if (!m_suspended)
        return true;
    if (IsLoading())
        return ReportError(layertexts::kResumeWhileLoading);
    // The suspended flag is cleared further down, so a renderer that cannot be made leaves the
    // layer suspended and Resume can be called again.
    if (m_settings.drawMode >= 1 && !CreateRenderer())
        return ReportError(layertexts::kResumeCreateFailed);
    // Time spent suspended does not count: the next build steps by 1 instead of up to 100.
    m_lastBuildTime = 0;
    m_suspended = false;
    return true;
}

void CLayerScene::SetThreadLoading(bool on)
{
    // The instances and the renderer each have their own switch; this copy is what a renderer made
    // later starts with.
    m_threadLoading = on;
    m_instances.SetThreadLoading(on);
    if (m_renderer)
        m_renderer->SetThreadLoading(on);
}

void CLayerScene::ReleaseDevice()
{
    if (m_renderer)
        m_renderer->Reset();
    if (m_graphEngine) {
        m_graphEngine->Release();
        // From here on CreateRenderer finds no graph engine and returns true without making a
        // renderer.
        m_graphEngine = nullptr;
    }
}

void CLayerScene::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads these values back by position, so the two must change together.
    maker.WriteInt32(kImageVersion);
    m_instances.Save(maker);
    m_settings.Save(maker);
    maker.WriteBool(m_threadLoading);
    maker.WriteBool(m_suspended);
}

bool CLayerScene::Load(fileimage::CFileImageAnalyser& reader)
{
    // Starts at a number that is not the image version. The settings and both switches are read
    // into locals and reach the scene only once the whole image has been read.
    std::int32_t version = -1;
    SLayerSettings settings;
    bool threadLoading = false;
    bool suspended = false;
    // The instances load in place: a record cut short keeps those read
    // before it. The layer's switch stays what it was.
    if (!reader.ReadInt32(version) || version != kImageVersion || !m_instances.Load(reader, &m_detection) ||
        !settings.Load(reader) || !reader.ReadBool(threadLoading) || !reader.ReadBool(suspended)) {
        m_instances.SetThreadLoading(m_threadLoading);
        return false;
    }
    m_settings = std::move(settings);
    // Whatever the image brings loads at once; thread loading comes back
    // only when the rest succeeded.
    m_threadLoading = false;
    m_suspended = suspended;
    m_instances.SetThreadLoading(false);
    if (m_renderer)
        m_renderer->SetThreadLoading(false);
    if (!m_suspended && m_settings.drawMode >= 1 && !CreateRenderer())
        return false;
    // The time of the last build belongs to the state before the load, so the next step starts
    // again at 1.
    m_lastBuildTime = 0;
    if (!BuildView())
        return false;
    if (m_renderer)
        m_renderer->SetLoadedFromSave();
    SetThreadLoading(threadLoading);
    return true;
}

math3d::SMatrix CLayerScene::GetViewProjection() const
{
    math3d::SMatrix viewProjection;
    // View first, then projection: points are row vectors multiplied from the left, as the layout
    // made by MakeProjection expects.
    math3d::MatrixMultiply(viewProjection, m_settings.camera.GetViewMatrix(), m_settings.projection.matrix);
    return viewProjection;
}

bool CLayerScene::ScreenToSegment(int x, int y, math3d::S3D& nearPoint, math3d::S3D& farPoint) const
{
    const SViewportRect& screen = m_settings.viewport;
    // Pixels count from the viewport's own corner, not the screen's. An empty viewport fails here
    // for every pixel, which also keeps the divisions below from dividing by zero.
    if (x < 0 || x >= screen.width || y < 0 || y >= screen.height)
        return false;
    // In a 1280 x 720 viewport, pixel (0, 0) becomes (-1, 1) and (640, 360) becomes (0, 0); y is
    // flipped because pixels count downwards. Depths 0 and 1 are the near and far planes.
    const float nx = 2.0f * static_cast<float>(x) / static_cast<float>(screen.width) - 1.0f;
    const float ny = 1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(screen.height);
    math3d::SMatrix inverse;
    math3d::MatrixInverse(inverse, GetViewProjection());
    math3d::TransformCoord(nearPoint, {nx, ny, 0.0f}, inverse);
    math3d::TransformCoord(farPoint, {nx, ny, 1.0f}, inverse);
    return true;
}

bool CLayerScene::WorldToScreen(const math3d::S3D& point, int& x, int& y) const
{
    SViewFrustum frustum;
    frustum.Build(m_settings.camera, m_settings.projection);
    // Tested in world space before projecting. On each false return x and y keep their old values.
    if (!frustum.Contains(point))
        return false;
    math3d::S3D projected;
    math3d::TransformCoord(projected, point, GetViewProjection());
    // A point that projects to no number is on no pixel.
    if (!std::isfinite(projected.x) || !std::isfinite(projected.y))
        return false;
    if (projected.x < -1.0f || projected.x >= 1.0f || projected.y < -1.0f || projected.y >= 1.0f)
        return false;
    const SViewportRect& screen = m_settings.viewport;
    // Truncates, then clamps to the last pixel. The clamp matters for y: a projected y of -1
    // passes the range test but flips to 1.0, which in a height of 720 gives 720 and is brought
    // back to 719.
    const auto pixel = [](float position, std::int32_t size) {
        const int value = TruncateFloatToInt(position * static_cast<float>(size));
        return std::max(std::min(value, size - 1), 0);
    };
    x = pixel(projected.x * 0.5f + 0.5f, screen.width);
    y = pixel(-projected.y * 0.5f + 0.5f, screen.height);
    return true;
}

bool CLayerScene::PickInstance(std::int32_t instance, int x, int y, math3d::S3D& hit)
{
    const std::shared_ptr<CInstance> picked = m_instances.Get(instance);
    math3d::S3D nearPoint, farPoint;
    // The order counts: the two points are set only when ScreenToSegment succeeds, and a missing
    // instance stops before that.
    return picked && ScreenToSegment(x, y, nearPoint, farPoint) &&
           picked->Pick(nearPoint, farPoint, GetViewProjection(), hit);
}

bool CLayerScene::PickGround(int x, int y, math3d::S3D& hit)
{
    math3d::S3D nearPoint, farPoint;
    return ScreenToSegment(x, y, nearPoint, farPoint) &&
           m_detection.PickSegment(nearPoint, farPoint, GetViewProjection(), hit);
}

math3d::S3D CLayerScene::GetCameraAxis(int axis) const
{
    math3d::SMatrix untilt, unturn, rotation;
    // Undoes the camera's rotation, pitch first and then yaw, so the rows of the product are the
    // camera's axes in world space. With both angles 0 they are (1, 0, 0), (0, 1, 0) and (0, 0,
    // 1). The axis picks the row directly and must be 0, 1 or 2.
    math3d::MatrixRotationX(untilt, -m_settings.camera.pitch);
    math3d::MatrixRotationY(unturn, -m_settings.camera.yaw);
    math3d::MatrixMultiply(rotation, untilt, unturn);
    return {rotation(axis, 0), rotation(axis, 1), rotation(axis, 2)};
}

bool CLayerScene::SetProjection(std::int32_t width, std::int32_t height, float nearDistance, float farDistance,
                                float fieldOfView)
{
    // Only the size is tested; the distances and the field of view go on as given, and
    // MakeProjection guards its own divisions.
    if (!graphics::AcceptSurfaceSize(width, height))
        return false;
    m_settings.projection = MakeProjection(width, height, nearDistance, farDistance, fieldOfView);
    return true;
}

bool CLayerScene::SetViewport(const SViewportRect& viewport)
{
    if (!graphics::AcceptSurfaceSize(viewport.width, viewport.height))
        return false;
    m_settings.viewport = viewport;
    return true;
}

} // namespace sealengine
