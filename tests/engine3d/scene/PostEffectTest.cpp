#include "engine3d/scene/DepthOfFieldBuffer.h"
#include "engine3d/scene/SceneTexts.h"
#include "engine3d/scene/SsaoBuffer.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

namespace scenetest {
namespace {

using PostEffectTest = SceneEngineFixture;

// The calls of one blur run of a buffer whose targets are a and b and
// whose quad is quad.
CallLog BlurRun(const std::string& source, const std::string& a, const std::string& b, const std::string& quad,
                const std::string& variant, int width, int height)
{
    const std::string size = "," + std::to_string(width) + "," + std::to_string(height) + ")";
    return {"SetDepthTest(off)",
            "SetDepthWrite(off)",
            "SetBlendMode(0)",
            "SetupShadeOffPass(" + variant + ",across" + size,
            a + ".Begin",
            source + ".Bind(0,1,clamp)",
            quad + ".Draw",
            a + ".End",
            "EndEffectPass",
            "SetupShadeOffPass(" + variant + ",down" + size,
            a + ".Bind(0,1,clamp)",
            b + ".Begin",
            quad + ".Draw",
            b + ".End",
            a + ".Unbind(0)",
            "EndEffectPass"};
}

CallLog Joined(CallLog a, const CallLog& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PostEffectTest, DepthOfFieldBlursThenMixesWithTheDepth)
{
    sealengine::DepthOfFieldBuffer buffer; // rt1, rt2 and vb3 its blur, vb4 its quad
    ASSERT_TRUE(buffer.Create(32, 24, *m_scene));
    EXPECT_TRUE(buffer.IsReady());
    IRenderTexture* source = m_scene->CreateRenderTexture(); // rt5
    ASSERT_TRUE(source->Create(32, 24, 1, 1, 0, true));
    ITexture* depth = Texture("depth", false);
    sealengine::DepthOfFieldSetting setting;
    setting.Enabled = true;
    setting.Values[0] = 2.0f;
    setting.Values[1] = 3.0f;
    setting.Values[2] = 500.0f;
    m_scene->log.clear();

    EXPECT_TRUE(buffer.Draw(source, depth, *m_scene, 0, setting));
    // Laid over what lies under the layer as colour + under x (1 - cover):
    // by its alpha, then added.
    const CallLog mix = {"SetDepthTest(off)",   "SetDepthWrite(off)",
                         "rt5.Bind(0,0,clamp)", "rt2.Bind(1,1,clamp)",
                         "depth.Bind(2,0,clamp)", "SetupDOFPass(0,2,3,0.5,32,24)",
                         "SetBlendMode(1)",     "vb4.Draw",
                         "SetBlendMode(2)",     "vb4.Draw",
                         "EndEffectPass"};
    EXPECT_EQ(m_scene->log, Joined(BlurRun("rt5", "rt1", "rt2", "vb3", "0,1,11", 32, 24), mix));

    // Without a depth picture nothing is drawn.
    m_scene->log.clear();
    EXPECT_FALSE(buffer.Draw(source, nullptr, *m_scene, 0, setting));
    EXPECT_TRUE(m_scene->log.empty());
    depth->Release();
    source->Release();
}

TEST_F(PostEffectTest, AmbientOcclusionDrawsBlursAndLaysItselfOverTheLayer)
{
    // vb1 its quad, rt2 the occlusion, rt3, rt4 and vb5 the blur, all with
    // a band of 2 around the viewport's 32 x 24; vb6 the viewport's part.
    sealengine::SsaoBuffer buffer;
    ASSERT_TRUE(buffer.Create(8, 4, 32, 24, *m_scene));
    ITexture* depth = Texture("depth", false);
    sealengine::SProjectionRecord projection;
    projection.width = 640;
    projection.height = 480;
    projection.fieldOfView = 60.0f;
    projection.nearDistance = 1.0f;
    projection.farDistance = 100.0f;
    // Entries 3 and 4 only: the four parameters after them count 0.
    const float values[] = {0.1f, 0.2f, 0.3f, 1.5f, 2.5f};
    m_scene->log.clear();

    EXPECT_TRUE(buffer.Draw(*m_scene, depth, projection, values, {640, 480, 60}));
    const CallLog occlusion = {"SetDepthTest(off)",
                               "SetDepthWrite(off)",
                               "SetBlendMode(0)",
                               "SetupSSAOPass(640,480,60,1,100,1.5,2.5,0,0,0,0,36,28 depth 640x480+60 target 32x24+2)",
                               "rt2.Begin",
                               "depth.Bind(0,0,clamp)",
                               "vb1.Draw",
                               "rt2.End",
                               "EndEffectPass"};
    EXPECT_EQ(m_scene->log, Joined(occlusion, BlurRun("rt2", "rt3", "rt4", "vb5", "0,1,3", 36, 28)));

    // Laid over the layer through a viewport of the view's size (64 x 48)
    // at the buffer's place, which puts the buffer's quad on the layer's
    // viewport pixel for pixel, then the viewport before it again: mixed
    // toward the colour by its alpha; alone (the debug view) the scene's
    // place made white by its cover, then darkened as black would. Laid
    // onto a rectangle of twice its size, the viewport is twice the view.
    platform::IGpuDevice& gpu = m_engine->Device().Gpu();
    const platform::SGpuViewport before = gpu.GetViewport();
    struct Case {
        bool only;
        int width;
        const char* place;
    };
    int viewport = 7;
    for (const Case& c : {Case{false, 32, "8,2,64,48"}, Case{true, 32, "8,2,64,48"}, Case{false, 64, "0,0,128,96"}}) {
        SCOPED_TRACE(c.place);
        m_scene->log.clear();
        if (c.width == 32)
            EXPECT_TRUE(buffer.Composite(*m_scene, 0x00402010, c.only, 2));
        else
            EXPECT_TRUE(buffer.CompositeOnto(*m_scene, 0x00402010, c.only, 0, 0, 64, 48));
        const std::string vp = "vp" + std::to_string(viewport++);
        const CallLog draw = {vp + ".Set(" + c.place + ")", vp + ".Apply", "vb6.Draw", vp + ".Restore"};
        CallLog expected = {"SetDepthTest(off)", "SetDepthWrite(off)", "rt4.Bind(0,1,clamp)"};
        if (c.only)
            expected = Joined(Joined(expected, {"SetupTransformedSpriteDraw(10000,ffffffff)", "SetBlendMode(2)"}), draw);
        expected = Joined(Joined(expected, {c.only ? "SetupTransformedSpriteDraw(10010,ff000000)"
                                                   : "SetupTransformedSpriteDraw(10010,ff402010)",
                                            "SetBlendMode(1)"}),
                          draw);
        EXPECT_EQ(m_scene->log, expected);
        const platform::SGpuViewport after = gpu.GetViewport();
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
    }
    depth->Release();
}

TEST_F(PostEffectTest, TargetHoldersAndFailedBlurBuffers)
{
    sealengine::RenderTargetHolder holder;
    EXPECT_TRUE(holder.End());
    EXPECT_FALSE(holder.Begin());
    EXPECT_FALSE(holder.BindTexture());

    // A refused target: the holder's message, then the blur buffer's; the
    // first target stays until the buffer is made again or released.
    m_scene->failingTargetCreation = 2;
    sealengine::CBlurBuffer blur;
    EXPECT_FALSE(blur.Create(1, 16, 16, 3, *m_scene, false, true));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{sealengine::texts::kRenderTargetFailed,
                                                 sealengine::texts::kBlurTargetsFailed}));
    EXPECT_TRUE(blur.GetTargetA().IsCreated());
    EXPECT_FALSE(blur.GetResult().IsCreated());
    blur.Release();
    EXPECT_FALSE(blur.GetTargetA().IsCreated());
    EXPECT_EQ(blur.GetTargetA().GetTarget(), nullptr);
}

} // namespace
} // namespace scenetest
