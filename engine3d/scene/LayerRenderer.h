#pragma once

#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/DepthOfFieldBuffer.h"
#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/FrameStartWatch.h"
#include "engine3d/scene/InstanceViewList.h"
#include "engine3d/scene/LineListView.h"
#include "engine3d/scene/RenderTargetHolder.h"
#include "engine3d/scene/Shader.h"
#include "engine3d/scene/ShadowMapSet.h"
#include "engine3d/scene/SsaoBuffer.h"
#include "engine3d/scene/TargetRefusals.h"
#include "foundation/common/InterfacePtr.h"
#include "graphics/sealengine/RenderParam.h"

#include <array>
#include <functional>
#include <memory>

namespace sealengine {

class CLayerScene;
struct SLayerSettings;

// Draws one 3-D layer: builds the views of its instances and the targets
// its settings ask for, then draws the frame's passes into the layer's
// viewport (shadow maps, depth map, ambient occlusion, the main, edge,
// translucent and overlay passes, depth of field). Made by the layer while
// it draws; main thread only.
class CLayerRenderer {
public:
    CLayerRenderer(CModelResourceManager* resources, CGameTextureCache* textureCache,
                   thread::CWorkerThreadManager* worker);
    ~CLayerRenderer();
    CLayerRenderer(const CLayerRenderer&) = delete;
    CLayerRenderer& operator=(const CLayerRenderer&) = delete;

    // Takes the engine and asks what it can do; false, with the text, when
    // its shader cannot be made. Without an engine false and nothing said.
    bool Init(CLayerScene* scene, IGraphEngine* engine);
    // Drops everything made on the engine, the views and the engine.
    void Reset();
    // True, drawing nothing, without scene, engine or device.
    bool BuildView(int elapsed) { return BuildFrame(elapsed, true); }
    bool DrawView();
    // Draws the layer once at the view's size and counts the red, green
    // and blue bytes of its pixels into the 256 counters; unlike a frame it
    // asks no other drawer to prepare. A view of more than bandPixels
    // pixels is drawn and read in bands of whole rows of at most that many
    // (at least one row), so that a view at the picture budget costs one
    // band's target, depth and copy rather than a picture's each.
    static constexpr int kHistogramBandPixels = 1 << 22;
    bool RenderHistogram(int* counts, int bandPixels = kHistogramBandPixels);

    void SetThreadLoading(bool on);
    // The next builds make every missing texture at once.
    void SetLoadedFromSave() { m_loadedFromSave = true; }
    void SetEffectViewFactory(EffectViewFactory factory) { m_effectViews = std::move(factory); }
    // A view job runs, a texture waits to be made, or the views are not
    // in step with the instances.
    bool IsLoading();

    int GetRenderLevel() const { return m_renderLevel; }
    CRenderParam& GetRenderParam() { return m_render; }
    CInstanceViewList& GetViews() { return m_views; }
    CSurfaceTextureCache& GetSurfaceTextures() { return m_surfaceTextures; }
    ShadowMapSet& GetShadowMaps() { return m_shadowMaps; }
    const math3d::SMatrix& GetViewMatrix() const { return m_viewMatrix; }
    bool AreShadowMapsReady() const { return m_shadowMapsReady; }
    bool HasSceneTarget() const { return m_sceneTarget.IsCreated(); }
    bool HasDepthOfFieldBuffer() const { return m_depthOfFieldMade; }
    bool HasDepthTarget() const { return m_depthTarget.IsCreated(); }
    bool HasOcclusionBuffer() const { return m_occlusionMade; }

private:
    enum Capability { kDepthTargets, kShadowMaps, kLevel2, kLevel3, kCapabilities };

    bool BuildFrame(int elapsed, bool playsSounds);
    const SLayerSettings& Settings() const;
    int EffectiveRenderLevel() const;
    bool BuildCamera(SViewFrame& frame);
    // The shadow maps and the effects' targets; shadows or an effect whose
    // targets cannot be made are left out of the frame.
    void PrepareShadowMaps(IGraphEngine& engine);
    void PrepareSceneTarget(IGraphEngine& engine);
    void PrepareDepthOfFieldBuffer(IGraphEngine& engine);
    void PrepareDepthTarget(IGraphEngine& engine);
    void PrepareOcclusionBuffer(IGraphEngine& engine);
    // The layer's settings ask for the ambient occlusion and the engine can
    // draw it.
    bool OcclusionWanted(IGraphEngine& engine) const;
    void FillRenderParam();
    // The passes that draw into the layer's own targets before the main
    // ones: the shadow maps, the depth map and the occlusion.
    bool DrawOwnPasses(IGraphEngine& engine);
    bool DrawShadowMaps(IGraphEngine& engine);
    bool DrawDepthMap(IGraphEngine& engine);
    bool DrawOcclusion(IGraphEngine& engine);
    bool DrawMainPasses(IGraphEngine& engine);
    bool SwitchViewport(IGraphEngine& engine);
    bool DrawPass(int pass, IGraphEngine& engine) { return m_drawList.Draw(pass, m_sceneRender, engine); }
    bool LayOcclusion(IGraphEngine& engine, bool intoSceneTarget);
    // Depth of field draws this frame.
    bool DepthOfFieldOn() const;
    // The ambient occlusion draws this frame.
    bool OcclusionOn() const { return m_occlusionMade && m_depthTarget.IsCreated(); }

    // Makes the targets with make unless their size was refused before; a
    // refusal (make has reported why) is remembered, and told at the end
    // of the build.
    bool MakeUnlessRefused(CTargetRefusals& refusals, const CTargetRefusals::Size& size, bool made,
                           const std::function<bool()>& make);
    // The passes drawn into the viewport or, under depth of field, into
    // the scene's target.
    bool DrawScenePasses(IGraphEngine& engine, bool intoSceneTarget);
    // The shadow maps' debug pictures over the layer's finished picture, so
    // that depth of field neither blurs nor scales them: each at the
    // viewport's top left, 128 x 128 pixels cut to the viewport.
    bool DrawShadowMapPictures();
    // Under depth of field: the passes drawn into the target cleared to the
    // colour (0xAARRGGBB), composed as told.
    bool DrawSceneInto(RenderTargetHolder& target, std::uint32_t clear, EBlendCompose compose, IGraphEngine& engine);
    // The scene's tint drawn into its target, made at the scene target's
    // size unless refused (tint is then null, and the layer laid without).
    bool DrawTint(IGraphEngine& engine, IRenderTexture*& tint);

    CLayerScene* m_scene = nullptr;
    common::CInterfacePtr<IGraphEngine> m_engine;
    CRenderParam m_render;
    std::shared_ptr<const std::vector<float>> m_lightBlock;
    std::unique_ptr<CShader> m_shader;
    SSceneRenderParam m_sceneRender;
    int m_renderLevel = 1;
    std::array<bool, kCapabilities> m_capabilities{};
    CModelResourceManager* m_resources;
    CGameTextureCache* m_textureCache;
    thread::CWorkerThreadManager* m_worker;
    // The frame's row drawn at the top of the target: 0 but while the
    // histogram draws a band of a larger view.
    int m_bandTop = 0;
    bool m_threadLoading = true;
    bool m_loadedFromSave = false;
    CSurfaceTextureCache m_surfaceTextures;
    EffectViewFactory m_effectViews;
    CInstanceViewList m_views;
    bool m_shadowMapsReady = false;
    int m_shadowMapCount = -1;
    ShadowMapSet m_shadowMaps;
    math3d::S3D m_cameraPosition;
    math3d::S3D m_cameraForward;
    math3d::SMatrix m_viewMatrix;
    math3d::SMatrix m_projectionMatrix;
    common::CInterfacePtr<IViewport> m_viewport;
    RenderTargetHolder m_sceneTarget;
    int m_sceneTargetSamples = 0;
    // How much of each channel of what lies under the layer shows through
    // the scene's screen and multiply surfaces, beside the scene's target:
    // made the first time a frame has them.
    RenderTargetHolder m_tintTarget;
    int m_tintTargetSamples = 0;
    DepthOfFieldBuffer m_depthOfField;
    bool m_depthOfFieldMade = false;
    int m_depthOfFieldSize[2] = {};
    RenderTargetHolder m_depthTarget;
    // Where the view lies in the depth target: with the ambient occlusion
    // the target reaches past the view by a band, drawn with the projection
    // widened, which every reader of the target takes into account.
    graphics::SGuardBand m_depthBand;
    SsaoBuffer m_occlusion;
    bool m_occlusionMade = false;
    std::array<std::int32_t, 2> m_occlusionSize{};
    // What the device refused, each effect and the shadow maps on their
    // own: the layer draws without it while its settings ask for a size
    // refused, neither asking nor telling again.
    CTargetRefusals m_shadowMapRefusals;
    CTargetRefusals m_sceneTargetRefusals;
    CTargetRefusals m_depthOfFieldRefusals;
    CTargetRefusals m_depthTargetRefusals;
    CTargetRefusals m_occlusionRefusals;
    CTargetRefusals m_tintTargetRefusals;
    bool m_refusedAnew = false;
    std::unique_ptr<CLineListView> m_collisionLines;
    DrawList m_drawList;
    // The layer's own passes read only what the build and the layer's
    // settings hold, which nothing changes within one frame of the graph
    // engine: a frame that draws the layer again (a screen transition draws
    // both its lists, each showing the layer; the histogram's bands) lays
    // its main passes over them as the frame's first draw left them. A
    // build or a new frame of the engine has them drawn again.
    CFrameStartWatch m_frameStart;
    bool m_ownPassesDrawn = false;
};

} // namespace sealengine
