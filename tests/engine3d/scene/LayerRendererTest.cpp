#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/LayerTexts.h"
#include "engine3d/particles/ParticleInstanceEffectView.h"
#include "engine3d/scene/InstanceTexts.h"
#include "engine3d/scene/LayerRenderer.h"
#include "engine3d/scene/RendererTexts.h"
#include "engine3d/scene/SceneTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/particles/RecordingEffectSound.h"
#include "tests/engine3d/scene/LayerRendererFixture.h"
#include "tests/engine3d/scene/LitShaderFixture.h"
#include "tests/support/PeakAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace instancetest {
namespace {

// A plug-in of the graph engine that counts how often it is asked to
// prepare.
class CCountingPlugin final : public IGraphPlugin {
public:
    bool Prepare() override { return ++prepared, true; }
    bool Draw() override { return true; }
    void ReleaseResources() override {}
    bool WantsToDraw() override { return false; }
    int prepared = 0;
};

using LayerRendererTest = CLayerRendererFixture;

TEST_F(LayerRendererTest, OneFrameDrawsItsPassesInOrder)
{
    AddEffect();
    sealengine::CLayerRenderer& renderer = Draws(2);
    SLayerSettings& s = Settings();
    s.shadow.Enabled = 1;
    s.switches.Map[0] = 1;
    s.switches.Map[2] = 1;
    s.depthOfField.Enabled = true;
    s.switches.ExtraValues[7] = 1;
    m_layer->Words()[1] = 1;
    m_layer->Words()[4] = 1;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(renderer.AreShadowMapsReady());
    EXPECT_TRUE(renderer.HasSceneTarget());
    EXPECT_TRUE(renderer.HasDepthTarget());
    EXPECT_TRUE(renderer.HasOcclusionBuffer());
    EXPECT_EQ(Steps(), (scenetest::CallLog{
                           // Shadow map, depth map, ambient occlusion.
                           "shadow", "pass 3", "SetupSSAOPass",
                           // The main pass, then the edges with front faces culled.
                           "pass 0", "SetCullMode(1)", "pass 1", "SetCullMode(2)",
                           // The occlusion laid through a viewport of its own
                           // over the opaque surfaces, into the scene's target
                           // as it would be into the viewport.
                           "SetupTransformedSpriteDraw", ".Restore",
                           // Translucent depth without colour, the blended passes.
                           "SetColorWrite(off)", "pass 2", "SetColorWrite(on)", "pass 4", "pass 5", "pass 6",
                           // Depth of field; over its picture, the shadow
                           // map's through a viewport of its own; the
                           // viewport restored, the states reset.
                           "SetupDOFPass", "SetupTransformedSpriteDraw", ".Restore", ".Restore", "ResetDrawState"}));
}

TEST_F(LayerRendererTest, RenderParametersComeFromTheLayersSettings)
{
    Draws(1);
    struct SCase {
        const char* what;
        void (*set)(CLayerScene&);
        int sealengine::CRenderParam::*field;
        int expected;
    };
    const std::vector<SCase> cases{
        {"lighting from key 1", [](CLayerScene& l) { l.Settings().switches.Map[1] = 0; },
         &sealengine::CRenderParam::lightingMode, 0},
        {"lighting without key 1", [](CLayerScene& l) { l.Settings().switches.Map.erase(1); },
         &sealengine::CRenderParam::lightingMode, 0},
        {"a new layer draws lit", [](CLayerScene& l) { l.Settings().switches.Map[1] = 1; },
         &sealengine::CRenderParam::lightingMode, 1},
        {"fog without extra value 4", [](CLayerScene& l) { l.Settings().renderA.A0 = 3; },
         &sealengine::CRenderParam::fogMode, 0},
        {"fog with extra value 4", [](CLayerScene& l) { l.Settings().switches.ExtraValues[3] = 1; },
         &sealengine::CRenderParam::fogMode, 3},
        {"specular is extra value 5", [](CLayerScene& l) { l.Settings().switches.ExtraValues[4] = 2; },
         &sealengine::CRenderParam::specularMode, 2},
        {"light map is extra value 6", [](CLayerScene& l) { l.Settings().switches.ExtraValues[5] = 1; },
         &sealengine::CRenderParam::lightMapMode, 1},
        {"texture filter is word Y", [](CLayerScene& l) { l.Settings().wordY = 4; },
         &sealengine::CRenderParam::textureFilter, 4},
        {"debug mode 3", [](CLayerScene& l) { l.Words()[5] = 3; }, &sealengine::CRenderParam::debugMode, 3},
        {"debug mode 7 keeps 3", [](CLayerScene& l) { l.Words()[5] = 7; }, &sealengine::CRenderParam::debugMode, 3},
        {"debug mode 5 draws as 0", [](CLayerScene& l) { l.Words()[5] = 5; }, &sealengine::CRenderParam::debugMode,
         0},
        {"the view width", [](CLayerScene&) {}, &sealengine::CRenderParam::viewportWidth, 32},
    };
    for (const SCase& c : cases) {
        c.set(*m_layer);
        ASSERT_TRUE(Frame()) << c.what;
        EXPECT_EQ(m_layer->GetRenderer()->GetRenderParam().*c.field, c.expected) << c.what;
    }
    const sealengine::CRenderParam& render = m_layer->GetRenderer()->GetRenderParam();
    EXPECT_FLOAT_EQ(render.softFogEdgeDistance, 1.0f);
    EXPECT_FLOAT_EQ(render.edgeWidth, 0.02f);
    EXPECT_FLOAT_EQ(render.nearClip, 1.0f);
    EXPECT_FLOAT_EQ(render.farClip, 100.0f);
    EXPECT_FALSE(render.shadowEnabled);
    // The light block is shared, not copied, until it changes.
    const auto block = render.lightParams;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(render.lightParams, block);
    Settings().lights.Set(3, 0.25f);
    ASSERT_TRUE(Frame());
    EXPECT_NE(render.lightParams, block);
    EXPECT_FLOAT_EQ((*render.lightParams)[3], 0.25f);
}

TEST_F(LayerRendererTest, TheLayerCameraGivesTheViewMatrix)
{
    Draws(1);
    Settings().camera = sealengine::CCamera({1.0f, 2.0f, -3.0f}, 30.0f, 20.0f);
    ASSERT_TRUE(Frame());
    const math3d::SMatrix expected = Settings().camera.GetViewMatrix();
    const math3d::SMatrix& view = m_layer->GetRenderer()->GetViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view.m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(LayerRendererTest, WithoutADeviceBothStepsSucceedAndDrawNothing)
{
    AddEffect();
    Draws(2);
    m_engine->ReleaseDevice();
    m_scene->log.clear();
    EXPECT_TRUE(m_layer->BuildView());
    EXPECT_TRUE(m_layer->Draw());
    EXPECT_TRUE(m_scene->log.empty());
}

TEST_F(LayerRendererTest, DepthOfFieldSetBackToZeroReleasesItsTargetsAtTheNextBuild)
{
    sealengine::CLayerRenderer& renderer = Draws(2);
    Settings().switches.Map[2] = 1;
    Settings().depthOfField.Enabled = true;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(renderer.HasSceneTarget());
    EXPECT_TRUE(renderer.HasDepthOfFieldBuffer());

    Settings().switches.Map[2] = 0;
    ASSERT_TRUE(m_layer->BuildView());
    EXPECT_FALSE(renderer.HasSceneTarget());
    EXPECT_FALSE(renderer.HasDepthOfFieldBuffer());
    EXPECT_FALSE(renderer.HasDepthTarget());
    m_scene->log.clear();
    ASSERT_TRUE(m_layer->Draw());
    EXPECT_EQ(scenetest::Filtered(m_scene->log, "SetupDOFPass"), scenetest::CallLog{});
}

// A layer of 4096 x 4096 with shadows, occlusion and depth of field,
// switched to other sizes every frame or two and back, lets each old
// size's targets go before it makes the new ones: at no time does the
// device hold more than for the larger size held still, whether the
// engine's frame (which collects what was let go) starts between two
// builds or not.
TEST_F(LayerRendererTest, ALayerSwitchedBetweenSizesHoldsNoMoreThanTheLargerSizeHeldStill)
{
    sealengine::CLayerRenderer& renderer = Draws(2);
    SLayerSettings& s = Settings();
    s.shadow.Enabled = 1;
    s.switches.Map[2] = 1;
    s.depthOfField.Enabled = true;
    s.switches.ExtraValues[7] = 1;
    const auto frame = [&](int side, bool frameStarts) {
        m_layer->SetProjection(side, side, 1.0f, 100.0f, 45.0f);
        s.viewport = {0, 0, side, side};
        if (frameStarts) {
            ASSERT_TRUE(m_engine->BeginFrame());
        }
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(renderer.AreShadowMapsReady() && renderer.HasDepthOfFieldBuffer() &&
                    renderer.HasOcclusionBuffer());
    };
    m_record.peakTexels = m_record.LiveTexels();
    for (int i = 0; i < 3; ++i)
        frame(4096, true);
    const std::int64_t held = m_record.peakTexels;
    // Four textures of 4096 x 4096 at least: the scene's and depth targets
    // with their depth buffers.
    ASSERT_GT(held, 4 * std::int64_t(4096) * 4096);
    const std::pair<int, bool> switches[] = {{4000, true},  {4000, true},  {4096, true}, {4000, false},
                                             {4096, false}, {1024, true},  {4096, true}, {2048, false},
                                             {4096, false}, {4096, false}, {4000, true}, {4096, true}};
    for (const auto& [side, frameStarts] : switches) {
        SCOPED_TRACE(std::to_string(side) + (frameStarts ? " after a frame's start" : " in the same frame"));
        frame(side, frameStarts);
        EXPECT_LE(m_record.peakTexels, held);
    }
}

TEST_F(LayerRendererTest, DebugMode5DrawsTheMainPassEdgesAndOcclusionOnly)
{
    AddEffect();
    Draws(2);
    Settings().switches.Map[0] = 1;
    Settings().switches.ExtraValues[7] = 1;
    m_layer->Words()[5] = 5;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Steps(), (scenetest::CallLog{"pass 3", "SetupSSAOPass", "pass 0", "SetCullMode(1)", "pass 1",
                                           "SetCullMode(2)", "SetupTransformedSpriteDraw", ".Restore",
                                           "SetupTransformedSpriteDraw", ".Restore", ".Restore", "ResetDrawState"}));
}

// A shadow map or effect target the device refuses is told once for its
// size, when it is refused: going back and forth between two sizes it
// refuses, the layer shows one box for each and draws without shadows and
// without the effect, asking the device for nothing more; a size it makes
// is asked for afresh.
TEST_F(LayerRendererTest, ARefusedShadowMapOrEffectTargetIsToldOnceForEachSize)
{
    AddEffect();
    sealengine::CLayerRenderer& renderer = Draws(2);
    Settings().shadow.Enabled = 1;
    Settings().switches.ExtraValues[7] = 1;
    // Shadow maps of levels 0 and 1 (format 3), the occlusion's pictures
    // of the viewport's widths 32 and 31 with their band of 2 (format 1).
    m_scene->refusesTarget = [](int width, int height, int format) {
        return (format == 3 && width >= 2048) || (format == 1 && height == 28 && (width == 36 || width == 35));
    };
    TakeBoxes();
    int creations = 0;
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        Settings().shadow.SizeLevel = frame % 2;
        Settings().viewport.width = 32 - frame % 2;
        ASSERT_TRUE(Frame());
        if (frame == 1)
            creations = m_scene->targetCreations;
        if (frame > 1) {
            EXPECT_EQ(m_scene->targetCreations, creations);
        }
        EXPECT_FALSE(renderer.AreShadowMapsReady());
        EXPECT_TRUE(renderer.HasDepthTarget());
        EXPECT_FALSE(renderer.HasOcclusionBuffer());
        const std::vector<std::string> boxes = TakeBoxes();
        if (frame < 2) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(sealengine::texts::kShadowMapCreateFailed), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find(sealengine::texts::kRenderTargetFailed), std::string::npos) << boxes[0];
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
        }
        EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
        EXPECT_EQ(Steps(), (scenetest::CallLog{"pass 3", "pass 0", "SetColorWrite(off)", "pass 2",
                                               "SetColorWrite(on)", "pass 4", "pass 5", "pass 6", ".Restore",
                                               "ResetDrawState"}));
    }
    // Sizes the device makes are asked for afresh.
    Settings().shadow.SizeLevel = 2;
    Settings().viewport.width = 30;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(renderer.AreShadowMapsReady());
    EXPECT_TRUE(renderer.HasOcclusionBuffer());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

// The occlusion wants its depth picture with a band past the view; a
// device that refuses that size still draws depth of field and soft fog
// edges from the view's own picture, and the occlusion from it too, told
// once.
TEST_F(LayerRendererTest, ADepthPictureWhoseBandIsRefusedIsMadeWithoutIt)
{
    AddEffect();
    sealengine::CLayerRenderer& renderer = Draws(2);
    Settings().switches.Map[2] = 1;
    Settings().depthOfField.Enabled = true;
    Settings().switches.ExtraValues[6] = 1;
    Settings().switches.ExtraValues[7] = 1;
    constexpr int kDepthFormat = 2;
    m_scene->refusesTarget = [](int width, int, int format) { return format == kDepthFormat && width > 32; };
    TakeBoxes();
    int creations = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Frame());
        EXPECT_TRUE(renderer.HasDepthTarget());
        EXPECT_TRUE(renderer.HasDepthOfFieldBuffer());
        EXPECT_TRUE(renderer.HasOcclusionBuffer());
        const sealengine::CRenderParam& render = renderer.GetRenderParam();
        EXPECT_EQ(render.depthMapWidth, 32);
        EXPECT_EQ(render.depthMapMargin, 0);
        const std::vector<std::string> boxes = TakeBoxes();
        if (frame == 0) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(sealengine::texts::kRenderTargetFailed), std::string::npos) << boxes[0];
            creations = m_scene->targetCreations;
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
            EXPECT_EQ(m_scene->targetCreations, creations);
        }
    }
}

// A viewport that moves keeps every effect's target: only a new size makes
// them anew.
TEST_F(LayerRendererTest, AViewportThatMovesMakesNoTargetAnew)
{
    AddEffect();
    sealengine::CLayerRenderer& renderer = Draws(2);
    Settings().shadow.Enabled = 1;
    Settings().switches.Map[2] = 1;
    Settings().depthOfField.Enabled = true;
    Settings().switches.ExtraValues[7] = 1;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(renderer.HasOcclusionBuffer());
    ASSERT_TRUE(renderer.HasSceneTarget());
    const int creations = m_scene->targetCreations;
    for (int frame = 1; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        Settings().viewport.x = 3 * frame;
        Settings().viewport.y = frame % 2;
        ASSERT_TRUE(Frame());
        EXPECT_EQ(m_scene->targetCreations, creations);
    }
    Settings().viewport.width = 30;
    ASSERT_TRUE(Frame());
    EXPECT_GT(m_scene->targetCreations, creations);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST_F(LayerRendererTest, RenderLevelsFallBackToWhatTheEngineCanDo)
{
    struct SCase {
        int mode;
        bool level3;
        bool level2;
        int expected;
    };
    for (const SCase& c : std::vector<SCase>{
             {3, true, true, 3}, {3, false, true, 2}, {3, false, false, 1}, {2, true, false, 1}, {1, true, true, 1}}) {
        SCOPED_TRACE(c.mode * 100 + c.level3 * 10 + c.level2);
        ASSERT_TRUE(m_layer->SetDrawMode(0));
        m_scene->highLevel = c.level3;
        m_scene->level2 = c.level2;
        sealengine::CLayerRenderer& renderer = Draws(c.mode);
        Settings().shadow.Enabled = 1;
        ASSERT_TRUE(Frame());
        EXPECT_EQ(renderer.GetRenderLevel(), c.expected);
        EXPECT_EQ(renderer.AreShadowMapsReady(), c.expected >= 2);
    }
}

TEST_F(LayerRendererTest, AViewportWithNegativeXFailsTheDrawForGood)
{
    Draws(1);
    Settings().viewport.x = -1;
    TakeBoxes();
    ASSERT_TRUE(m_layer->BuildView());
    EXPECT_FALSE(m_layer->Draw());
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string(sealengine::texts::kViewportSwitchFailed) + "\n" +
                            sealengine::layertexts::kViewDrawFailed + "\n");
    // The layer is not drawn again.
    Settings().viewport.x = 0;
    m_scene->log.clear();
    EXPECT_TRUE(m_layer->Draw());
    EXPECT_TRUE(m_scene->log.empty());
}

TEST_F(LayerRendererTest, SuspendIsRefusedWhileTheViewsDoNotMatch)
{
    const auto model = Add(CInstance::kPolygonModel, kPlain);
    Draws(1);
    ASSERT_TRUE(m_layer->BuildView());
    ASSERT_TRUE(model->SetName(kHero));
    TakeBoxes();
    EXPECT_FALSE(m_layer->Suspend());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{sealengine::layertexts::kSuspendWhileLoading});
    ASSERT_TRUE(m_layer->BuildView());
    EXPECT_TRUE(m_layer->Suspend());
    EXPECT_EQ(m_layer->GetRenderer(), nullptr);
    EXPECT_TRUE(m_layer->Resume());
    EXPECT_NE(m_layer->GetRenderer(), nullptr);
}

TEST_F(LayerRendererTest, TheHistogramCountsEveryPixelWithoutAFrameOfTheEngine)
{
    AddEffect();
    Draws(2);
    CCountingPlugin plugin;
    ASSERT_TRUE(m_engine->AddPlugin(&plugin));
    std::vector<int> counts(256, 0);
    m_scene->log.clear();
    ASSERT_TRUE(m_layer->RenderHistogram(counts.data()));
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 3 * 32 * 24);
    EXPECT_EQ(plugin.prepared, 0);
    EXPECT_EQ(scenetest::Filtered(m_scene->log, "BeginFrame"), scenetest::CallLog{});
    EXPECT_EQ(scenetest::Filtered(m_scene->log, "EndFrame"), scenetest::CallLog{"EndFrame"});
    EXPECT_FALSE(effectsPlayedSounds);
    m_engine->RemovePlugin(&plugin);

    ASSERT_TRUE(m_layer->SetDrawMode(0));
    EXPECT_FALSE(m_layer->RenderHistogram(counts.data()));
}

// A saved layer may claim any projection: a histogram larger than the card
// can make fails, counting nothing.
TEST_F(LayerRendererTest, AHistogramLargerThanTheCardCanMakeFails)
{
    Draws(1);
    m_record.maxTextureSize = 256;
    Settings().projection.height = 1 << 20;
    std::vector<int> counts(256, 0);
    EXPECT_FALSE(m_layer->RenderHistogram(counts.data()));
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 0);
}

// A view beyond one picture's area (8192 x 8192) is not measured: the
// histogram fails before anything of that size is made.
TEST_F(LayerRendererTest, AHistogramBeyondOnePicturesAreaFails)
{
    Draws(1);
    std::vector<int> counts(256, 0);
    for (const auto& [width, height] : {std::pair{8193, 8193}, std::pair{16384, 16384}}) {
        Settings().projection.width = width;
        Settings().projection.height = height;
        const std::int64_t peak =
            testsupport::PeakAllocationGrowth([&] { EXPECT_FALSE(m_layer->RenderHistogram(counts.data())); });
        EXPECT_LT(peak, std::int64_t(16) << 20) << width << " x " << height;
    }
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 0);
}

// A layer's particle effects shown by their real views: the spark effect
// of one polygon-object particle (the model rod) and one billboard.
class LayerEffectTest : public LayerRendererTest {
protected:
    std::shared_ptr<CInstance> AddSpark()
    {
        const std::shared_ptr<CInstance> spark = Add(CInstance::kParticleEffect, "fx\\spark");
        spark->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
        return spark;
    }
    // Views whose sound the test records.
    void RecordSounds(sealengine::CLayerRenderer& renderer)
    {
        renderer.SetEffectViewFactory(
            [this](sealengine::CSurfaceTextureCache* textures, sealengine::CModelResourceManager* resources) {
                return std::make_unique<sealengine::CParticleInstanceEffectView>(resources, textures, m_sound);
            });
    }
    effecttest::CRecordingSound m_sound;
};

TEST_F(LayerEffectTest, AnEffectDrawsItsModelInTheMainPassAndItsBillboardsInTheBlendedPass)
{
    AddSpark();
    Shows(1);
    ASSERT_TRUE(Frame());
    // Pass 2 lies between the colour switches.
    scenetest::CallLog draws;
    for (const std::string& call : m_scene->log) {
        if (call.rfind("SetColorWrite", 0) == 0)
            draws.push_back(call);
        else if (call.find(".Draw") != std::string::npos)
            draws.push_back(call.substr(call.find('.')));
    }
    EXPECT_EQ(draws, (scenetest::CallLog{".DrawIndexed(0,1)", "SetColorWrite(off)", "SetColorWrite(on)",
                                         ".DrawTriangles(0,2)"}));
}

// The histogram's frame leaves the sound as it was: the first drawn frame
// still starts it.
TEST_F(LayerEffectTest, TheSoundStartsOnceInStepWithTheFramesAndNotForTheHistogram)
{
    const auto spark = AddSpark();
    RecordSounds(Shows(1));
    const auto at = [&spark](float frame) {
        sealengine::SMotionClock clock = spark->GetMotionClock();
        clock.frame = frame;
        spark->SetMotionClock(clock);
    };
    std::vector<int> counts(256, 0);
    ASSERT_TRUE(m_layer->RenderHistogram(counts.data()));
    EXPECT_TRUE(m_sound.calls.empty());
    at(3.0f);
    ASSERT_TRUE(Frame());
    const std::vector<std::string> started{"options(4,200,true)", "play(4,4,100)"};
    EXPECT_EQ(m_sound.calls, started);
    at(5.0f);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(m_layer->RenderHistogram(counts.data()));
    EXPECT_EQ(m_sound.calls, started);
}

TEST_F(LayerEffectTest, AnEffectThatCannotBeSetUpIsRememberedAsFailed)
{
    const auto torn = Add(CInstance::kParticleEffect, "fx\\torn");
    Shows(1);
    TakeBoxes();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{FormatString(sealengine::texts::kParticleEffectLoadFailed,
                                                                         torn->GetParticleEffect()->GetName().c_str()) +
                                                            "\n"});
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(TakeQueuedReports().empty());
    EXPECT_FALSE(m_layer->IsLoading());
    EXPECT_TRUE(m_layer->Suspend());
}

class LayerRendererGlTest : public CLayerRendererFixture {
protected:
    LayerRendererGlTest() : CLayerRendererFixture(true) {}

    // A model of the triangles, each corner of its colour, in both
    // windings so that whichever faces are culled it shows.
    std::shared_ptr<CInstance> AddModel(const std::vector<math3d::S3D>& triangles,
                                        const std::vector<math3d::SFloat4>& colours)
    {
        std::vector<math3d::S3D> corners = triangles;
        std::vector<math3d::SFloat4> cornerColours = colours;
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
            for (const std::size_t k : {i, i + 2, i + 1}) {
                corners.push_back(triangles[k]);
                cornerColours.push_back(colours[k]);
            }
        const auto model = m_layer->GetInstances().Get(m_layer->GetInstances().Create(&m_layer->GetDetection()));
        model->SetType(CInstance::kPolygonModel);
        EXPECT_TRUE(model->BuildPolyData(corners, cornerColours, false));
        return model;
    }
    void AddModel(const std::vector<math3d::S3D>& triangles, math3d::SFloat4 colour)
    {
        AddModel(triangles, std::vector<math3d::SFloat4>(triangles.size(), colour));
    }
    // A view of the size whose viewport covers it.
    void ViewOf(int width, int height)
    {
        m_layer->SetProjection(width, height, 1.0f, 100.0f, 45.0f);
        Settings().viewport = {0, 0, width, height};
    }
    // The histogram of the layer's frame after the views are built.
    std::vector<int> Histogram(int bandPixels = sealengine::CLayerRenderer::kHistogramBandPixels)
    {
        EXPECT_TRUE(m_layer->BuildView());
        EXPECT_TRUE(m_layer->BuildView());
        std::vector<int> counts(256, 0);
        EXPECT_TRUE(m_layer->GetRenderer()->RenderHistogram(counts.data(), bandPixels));
        return counts;
    }
};

// An unlit red model filling the view: every pixel is (255, 0, 0).
TEST_F(LayerRendererGlTest, AViewFilledByAnUnlitRedQuadCountsOnlyBins255And0)
{
    const math3d::S3D a{-10, -10, 5}, b{10, -10, 5}, c{-10, 10, 5}, d{10, 10, 5};
    AddModel({a, b, c, c, b, d}, {1, 0, 0, 1});
    Draws(1);
    Settings().switches.Map[1] = 0;
    ASSERT_TRUE(m_layer->BuildView());
    ASSERT_TRUE(m_layer->BuildView());
    std::vector<int> counts(256, 0);
    ASSERT_TRUE(m_layer->RenderHistogram(counts.data()));
    std::vector<int> expected(256, 0);
    expected[255] = 32 * 24;
    expected[0] = 2 * 32 * 24;
    EXPECT_EQ(counts, expected);
}

// A view drawn in bands of whole rows is counted as the view drawn whole:
// bands of 5 rows (the last of 24 is short) and of one row, with the
// layer's viewport inside the view (its rows moved above the band's top)
// and with the passes that draw through targets of their own (shadow map,
// depth map, occlusion, depth of field), which each band draws again.
TEST_F(LayerRendererGlTest, AViewDrawnInBandsCountsAsTheViewDrawnWhole)
{
    // Two slanted triangles of graded colours, one partly in front of the
    // other.
    const auto model =
        AddModel({{-6, -4, 10}, {5, -3, 12}, {-1, 5, 8}, {0, -6, 6}, {7, 1, 9}, {2, 6, 14}},
                 {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}});
    model->castsShadow = true;
    model->receivesShadow = true;
    constexpr int kWidth = 32;
    constexpr int kHeight = 24;
    struct SCase {
        const char* what;
        int mode;
        void (*set)(CLayerScene&);
    };
    const SCase cases[] = {
        {"unlit", 1, [](CLayerScene& l) { l.Settings().switches.Map[1] = 0; }},
        {"in a viewport inside the view", 1, [](CLayerScene& l) { l.Settings().viewport = {3, 2, 20, 15}; }},
        {"lit, with edges and shadows", 2,
         [](CLayerScene& l) {
             SLayerSettings& s = l.Settings();
             const std::vector<float> lights = scenetest::TestLights();
             for (std::size_t i = 0; i < lights.size(); ++i)
                 s.lights.Set(int(i), lights[i]);
             s.switches.Map[1] = 1;
             s.switches.Map[0] = 1;
             s.shadow.Enabled = 1;
             s.shadow.SizeLevel = 3;
         }},
        {"with ambient occlusion and depth of field", 2,
         [](CLayerScene& l) {
             SLayerSettings& s = l.Settings();
             s.switches.ExtraValues[7] = 1;
             s.nineValues = {0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};
             s.switches.Map[2] = 1;
             s.depthOfField = {true, {10.0f, 1.0f, 30.0f}};
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        sealengine::CLayerRenderer& renderer = Draws(c.mode);
        ViewOf(kWidth, kHeight);
        c.set(*m_layer);
        const std::vector<int> whole = Histogram();
        EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](int n) { return n > 0; }), 5);
        EXPECT_EQ(std::accumulate(whole.begin(), whole.end(), 0), 3 * kWidth * kHeight);
        for (const int rows : {5, 1})
            EXPECT_EQ(Histogram(kWidth * rows), whole) << rows << " rows a band";
        EXPECT_EQ(renderer.AreShadowMapsReady(), c.mode == 2);
        EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    }
    EXPECT_TRUE(m_layer->GetRenderer()->HasOcclusionBuffer());
    EXPECT_TRUE(m_layer->GetRenderer()->HasDepthOfFieldBuffer());
}

// A view at the picture budget (8192 x 8192) is counted as the same scene
// on a small view drawn whole, scaled by the areas, and the process holds
// less than 450 MB more while it is counted. The sanitizer's hooks count
// the driver's memory too: llvmpipe keeps a target and its depth in the
// heap, and drawn whole the target, its depth and the two copies read back
// held over 1 GB.
TEST_F(LayerRendererGlTest, AViewAtThePictureBudgetIsCountedAsTheWholeFrameInLittleMemory)
{
    // A red square over a quarter of the view: its inner edges lie on the
    // view's centre lines at any size.
    const math3d::S3D a{-100, 0, 5}, b{0, 0, 5}, c{-100, 100, 5}, d{0, 100, 5};
    AddModel({a, b, c, c, b, d}, {1, 0, 0, 1});
    Draws(1);
    Settings().switches.Map[1] = 0;
    ViewOf(64, 64);
    const std::vector<int> small = Histogram();
    ASSERT_EQ(small[255], 32 * 32);
    constexpr int kSide = 8192;
    ViewOf(kSide, kSide);
    ASSERT_TRUE(m_layer->BuildView());
    ASSERT_TRUE(m_layer->BuildView());
    std::vector<int> counts(256, 0);
    const std::int64_t peak =
        testsupport::PeakAllocationGrowth([&] { ASSERT_TRUE(m_layer->RenderHistogram(counts.data())); });
    std::vector<int> expected = small;
    for (int& count : expected)
        count *= (kSide / 64) * (kSide / 64);
    EXPECT_EQ(counts, expected);
    if (testsupport::CanCountAllocations()) {
        EXPECT_LT(peak, std::int64_t(450) << 20);
    }
}

} // namespace
} // namespace instancetest
