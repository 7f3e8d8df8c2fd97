/*
 * Draws a layer in two steps: BuildFrame brings views, textures, matrices and render targets up to
 * date, and DrawView draws from them. Init has to come first; without a scene or a device both
 * steps return true and do nothing. Targets are made for what the layer switches on and the device
 * supports, and a refused one costs the effect and not the frame. DrawView first fills the shadow
 * maps, the depth picture and the occlusion, then draws the scene that reads them. RenderHistogram
 * runs the same two steps into a small target, band by band, and counts the colour bytes.
 */
#include "engine3d/scene/LayerRenderer.h"

#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/scene/DisplaySettings.h"
#include "engine3d/scene/RendererTexts.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/math3d/Quaternion.h"
#include "graphics/surfacefactory/SurfaceFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sealengine {

namespace {

// Keys of the layer's switch map.
constexpr std::int32_t kEdgeKey = 0;
constexpr std::int32_t kLightingKey = 1;
constexpr std::int32_t kDepthOfFieldKey = 2;

// The engine's numbered features the renderer asks about.
constexpr int kDepthTargetMode = 2;
constexpr int kShadowMapMode = 3;

// Render-target formats: four 8-bit channels, four 16-bit floats.
constexpr int kColourFormat = 1;
constexpr int kDepthFormat = 2;
constexpr int kKeepTarget = 1;

constexpr int kShadowMapStage = 5;
constexpr int kOcclusionOnlyMode = 5;

std::int32_t SwitchValue(const RenderSwitches& switches, std::int32_t key)
{
    // A key missing from the map reads as 0, so callers that test for more than 0 take it as
    // switched off.
    const auto found = switches.Map.find(key);
    return found == switches.Map.end() ? 0 : found->second;
}

// Extra values are numbered from 1.
std::int32_t Extra(const RenderSwitches& switches, int number)
{
    // Number 8 reads ExtraValues[7]; 0 is not a valid number.
    return switches.ExtraValues[number - 1];
}

// A colour channel of 0 to 1 as a byte; out of range and NaN saturate.
std::uint32_t ChannelByte(float value)
{
    // The value is truncated, not rounded: 0.5 gives 127.5 and so 127, and only 1.0 or more
    // reaches 255.
    return static_cast<std::uint32_t>(std::clamp(TruncateFloatToInt(value * 255.0f), 0, 255));
}

// Adds the red, green and blue bytes of the picture's first rows to the
// 256 bins; the fourth byte is not counted.
void CountColourBytes(ISurface& picture, int rows, int* bins)
{
    const int width = picture.GetWidth();
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* pixel = picture.GetPixelAddress(0, y);
        // The address is fetched again for each row, so rows may be padded; within a row the step
        // of 4 bytes needs a 32-bit surface.
        for (int x = 0; x < width; ++x, pixel += 4) {
            // Three counts go into the same bins for each pixel, so 10 by 2 pixels add 60 in all.
            ++bins[pixel[0]];
            ++bins[pixel[1]];
            ++bins[pixel[2]];
        }
    }
}

} // namespace

// The views' context holds addresses of this object's own members, so the renderer has to stay
// where it is in memory while views exist.
CLayerRenderer::CLayerRenderer(CModelResourceManager* resources, CGameTextureCache* textureCache,
                               thread::CWorkerThreadManager* worker)
    : m_resources(resources), m_textureCache(textureCache), m_worker(worker),
      m_views({worker, resources, textureCache, &m_surfaceTextures, &m_effectViews}, true)
{
    math3d::MatrixIdentity(m_viewMatrix);
    math3d::MatrixIdentity(m_projectionMatrix);
}

CLayerRenderer::~CLayerRenderer()
{
    // Clears the views while the members their context points to are still alive.
    Reset();
}

bool CLayerRenderer::Init(CLayerScene* scene, IGraphEngine* engine)
{
    // Init can be called again on a renderer in use: what was made with the former engine goes
    // first. With a null engine it stops after this, leaving no scene, so later builds and draws
    // do nothing.
    Reset();
    m_engine.Assign(engine);
    if (!engine)
        return false;
    // Asked once here and kept until Reset; EffectiveRenderLevel and the Prepare methods read the
    // stored answers.
    m_capabilities[kLevel2] = engine->SupportsFeatureA();
    m_capabilities[kLevel3] = engine->SupportsFilterPass();
    m_capabilities[kDepthTargets] = engine->SupportsMode(kDepthTargetMode);
    m_capabilities[kShadowMaps] = engine->SupportsMode(kShadowMapMode);
    m_shader = std::make_unique<CShader>(*engine);
    m_frameStart.Watch(*engine);
    // These are plain pointers into this object and to the shader, and Reset empties them, so they
    // are set again with each new shader.
    m_sceneRender.render = &m_render;
    m_sceneRender.shader = m_shader.get();
    m_scene = scene;
    return true;
}

void CLayerRenderer::Reset()
{
    m_surfaceTextures.PurgeUnused();
    m_loadedFromSave = false;
    m_collisionLines.reset();
    m_occlusion.Release();
    m_occlusionMade = false;
    // Another device may make what this one refused.
    for (CTargetRefusals* refusals : {&m_shadowMapRefusals, &m_sceneTargetRefusals, &m_depthOfFieldRefusals,
                                      &m_depthTargetRefusals, &m_occlusionRefusals, &m_tintTargetRefusals})
        refusals->Clear();
    m_refusedAnew = false;
    m_depthTarget.Release();
    m_depthBand = {};
    m_depthOfField.Release();
    m_depthOfFieldMade = false;
    m_viewport.Release();
    m_sceneTarget.Release();
    m_tintTarget.Release();
    m_shadowMaps.Release();
    m_shadowMapsReady = false;
    m_shadowMapCount = -1;
    m_views.Clear();
    // The views just cleared may have been the last users of some textures, which the purge at the
    // top could not yet drop.
    m_surfaceTextures.PurgeUnused();
    m_drawList.Clear();
    m_renderLevel = 1;
    m_capabilities.fill(false);
    // Emptied before the shader is destroyed, because it holds a plain pointer to it.
    m_sceneRender = {};
    m_render.depthMap = nullptr;
    m_shader.reset();
    m_frameStart.Stop();
    m_ownPassesDrawn = false;
    // The engine is let go after the targets, views and shader that were made with it.
    m_engine.Release();
    m_scene = nullptr;
}

void CLayerRenderer::SetThreadLoading(bool on)
{
    m_threadLoading = on;
    m_views.SetThreadLoading(on);
}

bool CLayerRenderer::IsLoading()
{
    if (m_views.IsLoading() || !m_surfaceTextures.IsAllBuilt())
        return true;
    // Instances that no longer match their views count as loading too, since the next BuildFrame
    // still has to build for them. Without a scene there is nothing left to wait for.
    return m_scene && !m_views.MatchesInstances(m_scene->GetInstances(),
                                                SDisplaySettings::FromWords(m_scene->Words()).showNormals);
}

const SLayerSettings& CLayerRenderer::Settings() const
{
    // Needs a scene; BuildFrame, DrawView and RenderHistogram check for one before they call down
    // to here.
    return m_scene->Settings();
}

int CLayerRenderer::EffectiveRenderLevel() const
{
    // The order of the two tests lets a level fall twice: a layer that asks for 3 on a device with
    // neither capability goes to 2 and then to 1. A device that has the third level keeps 3
    // without being asked about the second.
    int level = Settings().drawMode;
    if (level == 3 && !m_capabilities[kLevel3])
        level = 2;
    if (level == 2 && !m_capabilities[kLevel2])
        level = 1;
    return level;
}

// --- The view build ------------------------------------------------------

bool CLayerRenderer::BuildFrame(int elapsed, bool playsSounds)
{
    IGraphEngine* engine = m_engine.Get();
    // Having nothing to build with is not an error, so callers need not check for a lost device
    // themselves.
    if (!m_scene || !engine || !engine->HasDevice())
        return true;
    // The shadow, depth and occlusion pictures belong to the former build, so the next DrawView
    // has to draw them again.
    m_ownPassesDrawn = false;
    m_renderLevel = EffectiveRenderLevel();
    const SLayerSettings& settings = Settings();
    // The reduction level of the layer's textures; a failure has said why.
    if (m_textureCache && !m_textureCache->SetReductionLevel(settings.wordZ))
        return false;
    const SDisplaySettings display = SDisplaySettings::FromWords(m_scene->Words());
    CInstanceTable& instances = m_scene->GetInstances();
    if (!m_views.CreateViews(instances, display.showNormals, *engine))
        return ReportError(texts::kViewListCreateFailed);
    SViewFrame frame;
    frame.elapsed = elapsed;
    frame.playsSounds = playsSounds;
    // A copy, so an effect that takes the camera over changes this build and not the layer's
    // settings.
    SCameraOrientation camera = settings.camera.GetOrientation();
    if (!display.skipEffectCameras && !m_views.BuildEffectCameras(instances, camera))
        return ReportError(texts::kViewListCameraFailed);
    // The view turns the world by the inverse of the camera's rotation;
    // the camera's own axes are the columns of that turn.
    math3d::SMatrix turn, move;
    // The world is moved first and turned second, which brings the camera to the origin before the
    // turn. With the camera at (0, 0, -10), a point at the world's origin goes to (0, 0, 10) and
    // is then turned.
    math3d::QuaternionToMatrix(turn, camera.rotation);
    math3d::MatrixTranslation(move, {-camera.position.x, -camera.position.y, -camera.position.z});
    math3d::MatrixMultiply(m_viewMatrix, move, turn);
    const auto column = [&turn](int c) { return math3d::S3D{turn(0, c), turn(1, c), turn(2, c)}; };
    frame.right = column(0);
    frame.up = column(1);
    m_cameraForward = column(2);
    m_cameraPosition = camera.position;
    frame.cameraPosition = camera.position;
    frame.view = m_viewMatrix;
    m_projectionMatrix = settings.projection.matrix;
    if (!m_views.EarlyBuild(instances))
        return ReportError(texts::kViewListEarlyBuildFailed);
    if (!m_views.UpdateViews(instances, frame, display, *engine))
        return ReportError(texts::kViewListBuildFailed);
    // Thread loading spreads the uploads over the frames, unless the layer
    // just came back from a save, which wants its picture whole at once.
    m_surfaceTextures.PurgeUnused();
    // The purge comes first so that no upload is spent on a texture that has just gone out of use.
    if (!m_surfaceTextures.BuildAll(engine, m_threadLoading && !m_loadedFromSave))
        return ReportError(texts::kSurfaceTexturesFailed);
    // Gathered after UpdateViews so that the bounds are those of this build; DrawShadowMaps fits
    // its maps to them later.
    m_shadowMaps.casters.Clear();
    m_views.CollectCasterBounds(m_shadowMaps.casters);
    // The Prepare methods read m_renderLevel, set above, and return nothing: a failure drops the
    // effect and is noted in m_refusedAnew for the test that follows.
    PrepareShadowMaps(*engine);
    PrepareSceneTarget(*engine);
    PrepareDepthOfFieldBuffer(*engine);
    PrepareDepthTarget(*engine);
    PrepareOcclusionBuffer(*engine);
    // What the device refused is told now, once, not left waiting in the
    // queue while the layer goes on drawing without it.
    if (m_refusedAnew) {
        m_refusedAnew = false;
        ShowPendingErrors();
    }
    if (!display.showCollision)
        return true;
    std::vector<SDebugLine> lines;
    m_scene->GetDetection().AppendDebugLines(lines);
    if (!m_collisionLines)
        m_collisionLines = std::make_unique<CLineListView>();
    return m_collisionLines->SetLines(lines, {1.0f, 1.0f, 1.0f, 1.0f}, false, false, *engine);
}

void CLayerRenderer::PrepareShadowMaps(IGraphEngine& engine)
{
    const ShadowSetting& shadow = Settings().shadow;
    const bool wanted =
        shadow.Enabled > 0 && m_renderLevel >= 2 && m_capabilities[kShadowMaps] && engine.SupportsShadowMap();
    const int edge = ShadowMap::EdgeOf(shadow.SizeLevel);
    // The size level decides whether the present maps still serve; a change of it makes them
    // again.
    const bool made = m_shadowMaps.GetMapCount() > 0 && m_shadowMaps.GetSizeLevel() == shadow.SizeLevel;
    if (wanted && MakeUnlessRefused(m_shadowMapRefusals, {edge, edge, 0}, made, [&] {
            return m_shadowMaps.Create(engine, shadow.SizeLevel) || ReportError(texts::kShadowMapCreateFailed);
        })) {
        m_shadowMapsReady = true;
        m_shadowMapCount = shadow.Enabled;
    } else if (m_shadowMapsReady) {
        // Reached when shadows are switched off and also when a new size is refused, so maps of
        // the former size are not drawn in its place.
        m_shadowMaps.Release();
        m_shadowMapsReady = false;
        m_shadowMapCount = -1;
    }
}

// Returns whether the target can be used. make runs only if nothing fitting exists and this size
// was not refused before, so a device is not asked again on every frame for what it cannot give.
// Refusals go by size: after 1920 by 1080 is refused, 1280 by 720 is still tried. The third number
// of a size is the sample count, 0 where there is none.
bool CLayerRenderer::MakeUnlessRefused(CTargetRefusals& refusals, const CTargetRefusals::Size& size, bool made,
                                       const std::function<bool()>& make)
{
    if (made)
        return true;
    if (refusals.Has(size))
        return false;
    if (make())
        return true;
    refusals.Add(size);
    // BuildFrame reads this after its Prepare calls. DrawTint comes here during the draw, so a
    // refusal there is told at the next build.
    m_refusedAnew = true;
    return false;
}

void CLayerRenderer::PrepareSceneTarget(IGraphEngine& engine)
{
    const SLayerSettings& settings = Settings();
    if (SwitchValue(settings.switches, kDepthOfFieldKey) > 0 && m_renderLevel >= 2 && engine.SupportsFeatureC()) {
        int samples = engine.GetAntiAliasLevel();
        // An antialiasing level the device cannot give falls back to none rather than costing the
        // layer its depth of field.
        if (!engine.SupportsAntiAliasLevel(samples))
            samples = 0;
        const int width = settings.projection.width;
        const int height = settings.projection.height;
        // The sample count has to agree as well, so a changed antialiasing level makes the target
        // again at the same size.
        const bool made = m_sceneTarget.IsCreated() && m_sceneTarget.GetWidth() == width &&
                          m_sceneTarget.GetHeight() == height && m_sceneTargetSamples == samples;
        // The tint picture copies this target's size and samples, so it goes when they change;
        // DrawTint makes it again when it is needed.
        if (!made)
            m_tintTarget.Release();
        if (!MakeUnlessRefused(m_sceneTargetRefusals, {width, height, samples}, made, [&] {
                // Noted before the attempt, which does no harm on failure: the target is then
                // released, and made also asks for IsCreated.
                m_sceneTargetSamples = samples;
                return m_sceneTarget.Create(width, height, kColourFormat, samples, kKeepTarget, engine);
            }))
            m_sceneTarget.Release();
    } else if (m_sceneTarget.IsCreated()) {
        m_sceneTarget.Release();
        m_tintTarget.Release();
    }
}

void CLayerRenderer::PrepareDepthOfFieldBuffer(IGraphEngine& engine)
{
    const SLayerSettings& settings = Settings();
    if (SwitchValue(settings.switches, kDepthOfFieldKey) > 0 && m_renderLevel >= 2 && engine.SupportsFeatureC()) {
        const int width = settings.projection.width;
        const int height = settings.projection.height;
        const bool made = m_depthOfFieldMade && m_depthOfFieldSize[0] == width && m_depthOfFieldSize[1] == height;
        // The flag takes the result on each build, so a refused new size also switches off a
        // buffer that worked at the old one. The size is noted only after success.
        m_depthOfFieldMade = MakeUnlessRefused(m_depthOfFieldRefusals, {width, height, 0}, made, [&] {
            // A buffer that is created but not ready counts as refused and is released below.
            return m_depthOfField.Create(width, height, engine) && m_depthOfField.IsReady();
        });
        if (m_depthOfFieldMade) {
            m_depthOfFieldSize[0] = width;
            m_depthOfFieldSize[1] = height;
        } else {
            m_depthOfField.Release();
        }
    } else if (m_depthOfFieldMade) {
        m_depthOfField.Release();
        m_depthOfFieldMade = false;
    }
}

void CLayerRenderer::PrepareDepthTarget(IGraphEngine& engine)
{
    const SLayerSettings& settings = Settings();
    const RenderSwitches& switches = settings.switches;
    // One depth picture serves soft fog edges, depth of field and occlusion, so a single one that
    // is both switched on and supported is enough to want it.
    const bool wanted = (Extra(switches, 7) > 0 && engine.SupportsFeatureB()) ||
                        (SwitchValue(switches, kDepthOfFieldKey) > 0 && engine.SupportsFeatureC()) ||
                        (Extra(switches, 8) > 0 && engine.SupportsFeatureD());
    if (wanted && m_renderLevel >= 2 && m_capabilities[kDepthTargets]) {
        const int width = settings.projection.width;
        const int height = settings.projection.height;
        const graphics::SGuardBand plain{width, height};
        // Only occlusion asks for the extra margin around the view; the other two users do with a
        // picture of the view's own size.
        const graphics::SGuardBand band = OcclusionWanted(engine) ? graphics::SGuardBand::Around(width, height) : plain;
        // Tries one layout. The refusal is kept under the whole picture's size, margin included,
        // so refusing the banded picture leaves the plain one open.
        const auto make = [&](const graphics::SGuardBand& wanted) {
            const int across = wanted.PictureWidth();
            const int down = wanted.PictureHeight();
            const bool made = m_depthTarget.IsCreated() && m_depthBand == wanted;
            return MakeUnlessRefused(m_depthTargetRefusals, {across, down, 0}, made, [&] {
                return m_depthTarget.Create(across, down, kDepthFormat, 0, kKeepTarget, engine);
            });
        };
        // A banded picture the device refuses leaves the occlusion to guess
        // at the edges, rather than taking depth of field and soft fog
        // edges with it.
        if (make(band)) {
            m_depthBand = band;
        } else if (band.margin > 0 && make(plain)) {
            // The margin test avoids a second try at the same size. On later builds the banded
            // size is passed over as refused and the plain picture is found already made.
            m_depthBand = plain;
        } else {
            m_depthTarget.Release();
            m_depthBand = {};
        }
    } else if (m_depthTarget.IsCreated()) {
        m_depthTarget.Release();
        m_depthBand = {};
    }
}

bool CLayerRenderer::OcclusionWanted(IGraphEngine& engine) const
{
    // Tells what is asked for and supported, whether or not a buffer exists. PrepareDepthTarget
    // and PrepareOcclusionBuffer share it so that the margin and the buffer are decided alike.
    return Extra(Settings().switches, 8) > 0 && m_renderLevel >= 2 && engine.SupportsFeatureD();
}

void CLayerRenderer::PrepareOcclusionBuffer(IGraphEngine& engine)
{
    const SLayerSettings& settings = Settings();
    if (OcclusionWanted(engine)) {
        const SViewportRect& place = settings.viewport;
        const std::array<std::int32_t, 2> size{place.width, place.height};
        // Its pictures are of the viewport's size; its place only says
        // where it is laid, so a viewport that moves keeps them.
        m_occlusionMade = MakeUnlessRefused(m_occlusionRefusals, {place.width, place.height, 0},
                                            m_occlusionMade && m_occlusionSize == size, [&] {
                                                return m_occlusion.Create(place.x, place.y, place.width,
                                                                          place.height, engine);
                                            });
        if (m_occlusionMade) {
            m_occlusionSize = size;
            // Called on every build, because pictures that were kept may have been made for
            // another place.
            m_occlusion.MoveTo(place.x, place.y);
        } else {
            m_occlusion.Release();
        }
    } else if (m_occlusionMade) {
        m_occlusion.Release();
        m_occlusionMade = false;
    }
}

// --- The frame -----------------------------------------------------------

bool CLayerRenderer::DrawView()
{
    IGraphEngine* engine = m_engine.Get();
    if (!m_scene || !engine || !engine->HasDevice())
        return true;
    engine->SetBlendMode(0);
    m_drawList.Clear();
    m_views.Collect(m_drawList);
    // The list is gathered afresh and has to be finished and sorted before the first pass, as the
    // shadow, depth and scene passes all draw from it.
    m_drawList.Finish(engine->SupportsFeatureE());
    m_drawList.Sort();
    FillRenderParam();
    // A newly started engine frame makes the own passes due again, even if BuildFrame was not
    // called in between.
    if (m_frameStart.TakeStarted())
        m_ownPassesDrawn = false;
    // Once drawn, the own passes are reused by further calls in the same frame. If they fail, the
    // flag stays false, the main passes are skipped and the next call tries again.
    m_ownPassesDrawn = m_ownPassesDrawn || DrawOwnPasses(*engine);
    const bool drawn = m_ownPassesDrawn && DrawMainPasses(*engine);
    if (drawn)
        engine->ResetDrawState();
    // Emptied after a failure too, so no draws are left over from this call.
    m_drawList.Clear();
    return drawn;
}

void CLayerRenderer::FillRenderParam()
{
    const SLayerSettings& settings = Settings();
    const RenderSwitches& switches = settings.switches;
    CRenderParam& r = m_render;
    const math3d::S3D& eye = settings.camera.position;
    r.eyePosition[0] = eye.x;
    r.eyePosition[1] = eye.y;
    r.eyePosition[2] = eye.z;
    r.viewMatrix = m_viewMatrix;
    r.nearClip = settings.projection.nearDistance;
    r.farClip = settings.projection.farDistance;
    r.projectionMatrix = m_projectionMatrix;
    // Read again on each draw, since a build may have made, resized or released the depth picture.
    r.depthMap = m_depthTarget.GetTarget();
    r.depthMapWidth = m_depthTarget.GetWidth();
    r.depthMapHeight = m_depthTarget.GetHeight();
    r.depthMapMargin = m_depthBand.margin;
    r.textureFilter = settings.wordY;
    r.viewportWidth = settings.projection.width;
    r.viewportHeight = settings.projection.height;
    r.lightingMode = SwitchValue(switches, kLightingKey);
    r.lightMapMode = Extra(switches, 6);
    r.specularMode = Extra(switches, 5);
    r.softFogEdgeMode = Extra(switches, 7);
    // Extra value 4 is a gate: at 0 the mode is 0 whatever renderA.A0 holds, and any other value
    // lets A0 through.
    r.fogMode = Extra(switches, 4) != 0 ? settings.renderA.A0 : 0;
    r.softFogEdgeDistance = settings.renderA.A3;
    r.edgeWidth = settings.edge.EdgeWidth;
    r.edgeParam = settings.edge.EdgeParam;
    std::copy(std::begin(settings.edge.EdgeColor), std::end(settings.edge.EdgeColor), r.edgeColor);
    // The block is shared with the draws; a frame makes a new one only
    // after the layer's values changed.
    const auto& lights = settings.lights.Values();
    // The sizes are compared first so that the byte compare stays inside the block. sizeof
    // measures the object itself, so Values() has to give a fixed array; a vector would compare
    // the wrong bytes. A changed block is replaced and not written to, so draws that share the old
    // one keep its values.
    if (!m_lightBlock || m_lightBlock->size() != lights.size() ||
        std::memcmp(m_lightBlock->data(), lights.data(), sizeof(lights)) != 0)
        m_lightBlock = std::make_shared<const std::vector<float>>(lights.begin(), lights.end());
    r.lightParams = m_lightBlock;
    r.shadowEnabled = m_shadowMapsReady;
    r.shadowFactor = settings.shadow.ShadowFactor;
    // Off for the depth pass; DrawScenePasses switches it on once the shadow texture is bound.
    r.shadowStageActive = 0;
    // Mode 5 is handled by this class, in LayOcclusion and DrawScenePasses, so the draws are given
    // 0 for it. Values outside 0 to 5 leave the mode last set.
    const std::int32_t debugMode = m_scene->Words()[5];
    if (debugMode >= 0 && debugMode <= 4)
        r.debugMode = debugMode;
    else if (debugMode == kOcclusionOnlyMode)
        r.debugMode = 0;
    // Level 1 gets quality 2 just as level 2 does; only level 3 gets 3.
    m_sceneRender.quality = {m_renderLevel == 3 ? 3 : 2, Extra(switches, 1)};
}

bool CLayerRenderer::DrawOwnPasses(IGraphEngine& engine)
{
    // The depth picture has to come before the occlusion, which is worked out from it. The ||
    // chain relies on ReportError returning false.
    return (DrawShadowMaps(engine) || ReportError(texts::kShadowMapBuildFailed)) && DrawDepthMap(engine) &&
           DrawOcclusion(engine);
}

bool CLayerRenderer::DrawShadowMaps(IGraphEngine& engine)
{
    if (!m_shadowMapsReady)
        return true;
    if (m_shadowMaps.GetMapCount() == 0)
        return false;
    const SLayerSettings& settings = Settings();
    const ShadowSetting& shadow = settings.shadow;
    SShadowView& view = m_shadowMaps.view;
    // This is the camera BuildFrame ended with, after effects may have taken it over. The fields
    // set here are the same for all maps; only nearDistance is set per map in the loop.
    view.eyePosition = m_cameraPosition;
    view.cameraForward = m_cameraForward;
    view.cameraView = m_viewMatrix;
    view.cameraProjection = settings.projection;
    view.lightDirection = {shadow.LightDirection[0], shadow.LightDirection[1], shadow.LightDirection[2]};
    for (std::size_t i = 0; i < m_shadowMaps.GetMapCount(); ++i) {
        // The loads pad both lists to their default lengths.
        view.nearDistance = i < shadow.NearDistances.size() ? shadow.NearDistances[i] : 0.0f;
        m_shadowMaps.Prepare(i);
        ShadowMap& map = *m_shadowMaps.GetMap(i);
        // A camera slice needs two neighbouring depths, so n maps need n + 1 of them: with 4
        // depths, maps 0 to 2 are fitted, and map 3 finds no far end and fails the pass. An
        // unknown fit type fails as well.
        if (shadow.FitType == 0)
            map.FitToCasters(shadow.MinRadius, m_shadowMaps.casters);
        else if (shadow.FitType == 1 && i + 1 < shadow.SliceDepths.size())
            map.FitToCameraSlice(shadow.SliceDepths[i], shadow.SliceDepths[i + 1]);
        else
            return false;
        // A map that does not begin is left out without failing the others, and there is nothing
        // to end for it.
        if (!map.Begin())
            continue;
        if (!engine.SetDepthTest(true) || !engine.SetDepthWrite(true) || !engine.SetBlendMode(0) ||
            !m_drawList.DrawShadows(map, engine)) {
            // Ended before leaving, so that later drawing does not go into this map.
            map.End();
            return false;
        }
        if (!map.Blur())
            return false;
    }
    return true;
}

bool CLayerRenderer::DrawDepthMap(IGraphEngine& engine)
{
    if (!m_depthTarget.IsCreated())
        return true;
    // The view's part of the picture is drawn as the view is, its band by
    // the projection widened to take it in: clip x and y scaled by the
    // view's share of the picture, depth as it is.
    const std::array<float, 4> window = m_depthBand.Window();
    // Columns 0 and 1 make clip x and y, and the other two are left alone to keep depth and w. For
    // a view 800 wide in a picture 1000 wide the factor is 0.8, so a point on the view's right
    // edge, at x = w, lands at 0.8 w with the margin beyond it.
    for (int row = 0; row < 4; ++row) {
        m_render.projectionMatrix(row, 0) *= window[0];
        m_render.projectionMatrix(row, 1) *= window[1];
    }
    // Red 0 is "no depth" in the depth picture.
    const bool drawn = m_depthTarget.Begin() && engine.ClearWithDepth(0x00000000, 1.0f) &&
                       DrawPass(kPassDepthMap, engine);
    // Kept apart from drawn so that the target is ended even when the drawing failed.
    const bool ended = m_depthTarget.End();
    // The main passes read the same m_render, so the view's own projection goes back on success
    // and failure alike.
    m_render.projectionMatrix = m_projectionMatrix;
    return (drawn && ended) || ReportError(texts::kDepthMapDrawFailed);
}

bool CLayerRenderer::DrawOcclusion(IGraphEngine& engine)
{
    if (!OcclusionOn())
        return true;
    const SLayerSettings& settings = Settings();
    return engine.SetDepthTest(false) && engine.SetDepthWrite(false) && engine.SetBlendMode(0) &&
           m_occlusion.Draw(engine, m_depthTarget.GetTarget(), settings.projection, settings.nineValues, m_depthBand);
}

bool CLayerRenderer::DepthOfFieldOn() const
{
    // The targets are tested as well as the switches, so a refused one sends DrawMainPasses down
    // the straight path instead of failing.
    return m_sceneTarget.IsCreated() && m_depthOfFieldMade && m_depthTarget.IsCreated() &&
           SwitchValue(Settings().switches, kDepthOfFieldKey) > 0 && Settings().depthOfField.Enabled;
}

bool CLayerRenderer::LayOcclusion(IGraphEngine& engine, bool intoSceneTarget)
{
    const SLayerSettings& settings = Settings();
    const std::vector<float>& nine = settings.nineValues;
    // Values missing from a short list count as 0, which gives black if the list is empty.
    const auto channel = [&nine](std::size_t i) { return ChannelByte(i < nine.size() ? nine[i] : 0.0f); };
    // The first value goes into the highest of the three bytes: 1.0, 0.5 and 0.0 become 255, 127
    // and 0, packed as 0xFF7F00.
    const std::uint32_t colour = channel(0) << 16 | channel(1) << 8 | channel(2);
    const bool only = m_scene->Words()[5] == kOcclusionOnlyMode;
    // The scene's target holds the layer's picture whole, which the effect
    // then lays over the viewport.
    if (intoSceneTarget)
        return m_occlusion.CompositeOnto(engine, colour, only, 0, 0, m_sceneTarget.GetWidth(),
                                         m_sceneTarget.GetHeight());
    // Only this path needs the band's offset, because the scene's target is never drawn in bands.
    return m_occlusion.Composite(engine, colour, only, m_bandTop);
}

bool CLayerRenderer::SwitchViewport(IGraphEngine& engine)
{
    const SViewportRect& place = Settings().viewport;
    if (place.x < 0 || place.y < 0)
        return false;
    // Made on first use and then kept until Reset; only its values change from draw to draw.
    if (!m_viewport.IsSet()) {
        m_viewport = common::CInterfacePtr<IViewport>::Attach(engine.CreateViewport());
        if (!m_viewport.IsSet())
            return false;
    }
    IViewport* viewport = m_viewport.Get();
    // The place was tested without the band's offset, so the top may be negative here: a layer at
    // y 0 with m_bandTop 256 is set at -256, which brings row 256 to the top of the band.
    viewport->Set(place.x, place.y - m_bandTop, place.width, place.height, 0.0f, 1.0f);
    return viewport->Apply();
}

bool CLayerRenderer::DrawMainPasses(IGraphEngine& engine)
{
    if (!DepthOfFieldOn()) {
        if (!SwitchViewport(engine))
            return ReportError(texts::kViewportSwitchFailed);
        if (!DrawScenePasses(engine, false))
            return false;
    } else {
        // Drawn over nothing with the share of what lies under the layer
        // that shows through it (EBlendCompose), the picture is laid by the
        // effect over what lies under the layer as the scene drawn straight
        // there would be.
        constexpr std::uint32_t kNothing = 0xFF000000;
        if (!DrawSceneInto(m_sceneTarget, kNothing, EBlendCompose::Through, engine))
            return false;
        const SLayerSettings& settings = Settings();
        const SViewportRect& place = settings.viewport;
        SSceneTint tint{nullptr, {place.x, place.y - m_bandTop, place.width, place.height}};
        // Asked after the scene has been drawn, since that drawing decides the answer. The tint
        // costs a second drawing of the whole scene, so it is made only when needed; otherwise the
        // picture stays null.
        if (engine.WasThroughTinted() && !DrawTint(engine, tint.picture))
            return false;
        if (!SwitchViewport(engine))
            return ReportError(texts::kViewportSwitchFailed);
        if (!m_depthOfField.Draw(m_sceneTarget.GetTarget(), m_depthTarget.GetTarget(), engine,
                                 SwitchValue(settings.switches, kDepthOfFieldKey), settings.depthOfField, tint,
                                 m_depthBand))
            return false;
    }
    if (!DrawShadowMapPictures())
        return false;
    return (m_viewport.IsSet() && m_viewport.Get()->Restore()) || ReportError(texts::kViewportRestoreFailed);
}

bool CLayerRenderer::DrawShadowMapPictures()
{
    if (!SDisplaySettings::FromWords(m_scene->Words()).showShadowMaps)
        return true;
    // Drawn after the scene so that they lie over it, and moved up by the band just as the
    // viewport is.
    const SViewportRect& place = Settings().viewport;
    for (std::size_t i = 0; i < m_shadowMaps.GetMapCount(); ++i)
        if (!m_shadowMaps.GetMap(i)->DrawDebug(place.x, place.y - m_bandTop, place.width, place.height))
            return false;
    return true;
}

bool CLayerRenderer::DrawSceneInto(RenderTargetHolder& target, std::uint32_t clear, EBlendCompose compose,
                                   IGraphEngine& engine)
{
    if (!target.Begin())
        return false;
    bool drawn = engine.ClearWithDepth(clear, 1.0f) && engine.SetBlendCompose(compose) &&
                 DrawScenePasses(engine, true);
    // The call stands left of && so that it runs even after a failure; otherwise the next drawing
    // would inherit the compose mode. The target is ended in the same way.
    drawn = engine.SetBlendCompose(EBlendCompose::Straight) && drawn;
    return target.End() && drawn;
}

bool CLayerRenderer::DrawTint(IGraphEngine& engine, IRenderTexture*& tint)
{
    tint = nullptr;
    // Size and samples follow the scene's target, so that the two pictures match pixel for pixel.
    const int width = m_sceneTarget.GetWidth();
    const int height = m_sceneTarget.GetHeight();
    const int samples = m_sceneTargetSamples;
    const bool made = m_tintTarget.IsCreated() && m_tintTarget.GetWidth() == width &&
                      m_tintTarget.GetHeight() == height && m_tintTargetSamples == samples;
    if (!MakeUnlessRefused(m_tintTargetRefusals, {width, height, samples}, made, [&] {
            m_tintTargetSamples = samples;
            return m_tintTarget.Create(width, height, kColourFormat, samples, kKeepTarget, engine);
        })) {
        // A refusal is not a failure: tint stays null and the effect is drawn without it.
        m_tintTarget.Release();
        return true;
    }
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    // Draws the same list a second time, which works because DrawView clears it only after the
    // main passes.
    if (!DrawSceneInto(m_tintTarget, kWhite, EBlendCompose::Tint, engine))
        return false;
    tint = m_tintTarget.GetTarget();
    return true;
}

bool CLayerRenderer::DrawScenePasses(IGraphEngine& engine, bool intoSceneTarget)
{
    const SLayerSettings& settings = Settings();
    if (m_shadowMapsReady) {
        ShadowMap& map = *m_shadowMaps.GetMap(0);
        IRenderTexture* shadowTexture = map.GetBlur().GetResult().GetTarget();
        if (!shadowTexture || !shadowTexture->Bind(kShadowMapStage, 1, 0, true))
            return false;
        const ShadowSetting& shadow = settings.shadow;
        math3d::S3D light;
        // The setting need not be of unit length; the draws are given the direction alone.
        math3d::Normalize(light, {shadow.LightDirection[0], shadow.LightDirection[1], shadow.LightDirection[2]});
        const float direction[3] = {light.x, light.y, light.z};
        // Set only after the texture is bound, so no draw is told of a shadow that is not there.
        m_render.shadowStageActive = 1;
        m_render.SetShadowParam(CRenderShadowParam(shadow.Bias, map.GetShadowMatrix(), direction,
                                                   shadow.SliceDepths.empty() ? 0.0f : shadow.SliceDepths[0]));
    }
    if (!DrawPass(kPassMain, engine))
        return false;
    const auto edge = settings.switches.Map.find(kEdgeKey);
    if (edge != settings.switches.Map.end() && edge->second > 0) {
        m_render.edgePass = true;
        engine.SetCullMode(1);
        // The result is held back until the cull mode and the edge flag are restored, so a failed
        // edge pass does not change the passes after it.
        const bool edges = DrawPass(kPassEdge, engine);
        engine.SetCullMode(2);
        m_render.edgePass = false;
        if (!edges)
            return ReportError(texts::kEdgeDrawFailed);
    }
    // Ended before the occlusion is laid, which draws without this shader; the passes below are
    // closed by the second End.
    m_shader->End();
    // The occlusion lies over the opaque surfaces, under the translucent
    // ones, whether or not depth of field follows.
    if (OcclusionOn() && !LayOcclusion(engine, intoSceneTarget))
        return false;
    // Showing the occlusion alone leaves out everything translucent, which would cover it;
    // collision lines are still drawn.
    if (m_scene->Words()[5] != kOcclusionOnlyMode) {
        // Translucent surfaces first lay down depth without colour, so the passes after it can be
        // tested against the nearest of them. Colour writes come back on before the result is
        // looked at.
        engine.SetColorWrite(false);
        const bool depthLaid = DrawPass(kPassTranslucentDepth, engine);
        engine.SetColorWrite(true);
        if (!depthLaid || !DrawPass(kPassBlended, engine) || !DrawPass(kPassAdditive, engine) ||
            !DrawPass(kPassOverlay, engine))
            return false;
    }
    const SDisplaySettings display = SDisplaySettings::FromWords(m_scene->Words());
    if (display.showCollision && m_collisionLines && !m_collisionLines->Draw(kPassOverlay, m_sceneRender, engine))
        return false;
    m_shader->End();
    return true;
}

// --- The histogram -------------------------------------------------------

bool CLayerRenderer::RenderHistogram(int* counts, int bandPixels)
{
    IGraphEngine* engine = m_engine.Get();
    if (!m_scene || !engine || !counts)
        return false;
    const int width = Settings().projection.width;
    const int height = Settings().projection.height;
    // The frame is measured at the view's size, which must make a picture.
    if (width <= 0 || height <= 0 || !graphics::AcceptSurfaceSize(width, height))
        return false;
    // A frame only to be measured: no effect starts its sound.
    if (!BuildFrame(0, false))
        return false;
    ISurfaceFactory* factory = m_resources ? m_resources->GetSurfaceFactory() : nullptr;
    // Declared outside the branch so that it holds the global factory for as long as factory
    // points to it.
    common::CInterfacePtr<ISurfaceFactory> global;
    if (!factory) {
        global = common::CInterfacePtr<ISurfaceFactory>::Attach(::GetSurfaceFactory());
        factory = global.Get();
    }
    if (!factory)
        return false;
    // Each band is the whole frame drawn again with the layer's viewport
    // moved up by the rows above the band, so that its rows land as they
    // would in a frame drawn whole.
    const int rows = std::clamp(bandPixels / width, 1, height);
    RenderTargetHolder band;
    if (!band.Create(width, rows, kColourFormat, 0, 0, *engine))
        return false;
    // 32 bits give the four bytes per pixel that CountColourBytes steps by.
    const auto surface = common::CInterfacePtr<ISurface>::Attach(factory->Create(width, rows, 32));
    if (!surface.IsSet())
        return false;
    std::array<int, 256> measured{};
    bool drawn = true;
    // With bandPixels 100000 and a view of 1280 by 720, a band has 78 rows and the loop runs 10
    // times, the last from row 702. A bandPixels below the width still gives one row.
    for (int top = 0; drawn && top < height; top += rows) {
        m_bandTop = top;
        // A frame of its own without BeginFrame, which would have every
        // other drawer prepare in the middle of a script call.
        engine->ResetDrawState();
        // The first band draws the own passes; the later ones reuse them, as no build comes in
        // between.
        drawn = band.Begin() && engine->ClearWithDepth(0x00000000, 1.0f) && DrawView();
        drawn = band.End() && drawn;
        drawn = drawn && band.GetTarget()->CopyToSurface(surface.Get());
        // The last band may reach past the view's bottom, and those rows are not counted: from row
        // 702 of 720, only 18 of the 78 are.
        if (drawn)
            CountColourBytes(*surface.Get(), std::min(rows, height - top), measured.data());
    }
    // Put back after a failure too, or the next ordinary draw would be shifted upwards.
    m_bandTop = 0;
    drawn = engine->EndFrame() && drawn;
    if (!drawn)
        return false;
    // Added to what the caller's 256 counts already hold, and only once all bands have succeeded,
    // so a failure leaves them untouched.
    for (std::size_t i = 0; i < measured.size(); ++i)
        counts[i] += measured[i];
    return true;
}

} // namespace sealengine
