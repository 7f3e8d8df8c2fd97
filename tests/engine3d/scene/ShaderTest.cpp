#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/Shader.h"
#include "engine3d/scene/ShadowMap.h"
#include "engine3d/scene/SphereVolume.h"
#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

namespace scenetest {
namespace {

using sealengine::CDrawParam;
using sealengine::CRenderParam;
using sealengine::CShader;

class ShaderTest : public SceneEngineFixture {
protected:
    void TearDown() override
    {
        for (ITexture* texture : m_textures)
            texture->Release();
        SceneEngineFixture::TearDown();
    }

    ITexture* Kept(ITexture* texture)
    {
        m_textures.push_back(texture);
        return texture;
    }

    std::vector<ITexture*> m_textures;
};

TEST_F(ShaderTest, DrawSetsUpThenBindsStagesZeroToFourAndTheDepthMap)
{
    CShader shader(*m_scene);
    CDrawParam draw;
    draw.texture = Kept(Texture("main", true));
    draw.lightMapTexture = Kept(Texture("light", false));
    draw.normalTexture = Kept(Texture("normal", true));
    draw.overlapTexture1 = Kept(Texture("over1", false));
    draw.overlapTexture2 = Kept(Texture("over2", false));
    // Address bytes follow the textures' order in the block: main, first
    // overlay, normal, second overlay, two spares, light map.
    draw.textureAddress[0] = 1;
    draw.textureAddress[2] = 1;
    draw.textureAddress[6] = 1;
    draw.softFogEdge = true;
    CRenderParam render;
    render.softFogEdgeMode = 1;
    render.softFogEdgeDistance = 5.0f;
    IRenderTexture* depth = m_scene->CreateRenderTexture();
    ASSERT_TRUE(depth->Create(16, 16, 1, 4, 0, false));
    render.depthMap = depth;
    m_scene->log.clear();

    EXPECT_TRUE(shader.Draw(draw, render, {3, 0}));
    const CallLog bound = {"SetupModelShader",        "main.Bind(0,1,clamp)",  "light.Bind(1,1,clamp)",
                           "normal.Bind(2,1,clamp)", "over1.Bind(3,1,wrap)", "over2.Bind(4,1,wrap)"};
    CallLog withDepth = bound;
    withDepth.push_back("rt1.Bind(6,0,clamp)");
    EXPECT_EQ(m_scene->log, withDepth);
    EXPECT_EQ(m_scene->lastModelShader.level, 30);
    EXPECT_TRUE(m_scene->lastModelShader.softFogEdge);

    // Soft fog edge without a depth map fails once the textures are bound.
    render.depthMap = nullptr;
    m_scene->log.clear();
    EXPECT_FALSE(shader.Draw(draw, render, {3, 0}));
    EXPECT_EQ(m_scene->log, bound);

    // An engine without the high level draws at level 20, where soft fog
    // edges are off and no depth map is needed.
    m_scene->highLevel = false;
    CShader low(*m_scene);
    EXPECT_TRUE(low.Draw(draw, render, {3, 0}));
    EXPECT_EQ(m_scene->lastModelShader.level, 20);

    // A refused set-up binds nothing; a failing bind stops the stages.
    m_scene->modelShaderAnswer = false;
    m_scene->log.clear();
    EXPECT_FALSE(shader.Draw(draw, render, {3, 0}));
    EXPECT_EQ(m_scene->log, CallLog{"SetupModelShader"});
    m_scene->modelShaderAnswer = true;
    draw.normalTexture = Kept(m_scene->Logged(m_engine->CreateTexture(), "empty"));
    m_scene->log.clear();
    EXPECT_FALSE(shader.BindTextures(draw, render));
    EXPECT_EQ(m_scene->log, (CallLog{"main.Bind(0,1,clamp)", "light.Bind(1,1,clamp)", "empty.Bind(2,1,clamp)"}));
    // An unsupported shader model fails before the engine is asked.
    m_scene->log.clear();
    EXPECT_FALSE(shader.Draw(draw, render, {4, 0}));
    EXPECT_TRUE(m_scene->log.empty());
    depth->Release();
}

TEST_F(ShaderTest, FilterLevelFollowsTheEnginesAnisotropy)
{
    struct Case {
        bool anisotropy;
        int maximum;
        int levels[5]; // for requested levels 1 to 5
    };
    const Case cases[] = {
        {false, 16, {1, 1, 1, 1, 1}}, {true, 2, {1, 1, 1, 1, 5}},  {true, 4, {1, 2, 2, 2, 5}},
        {true, 8, {1, 2, 3, 3, 5}},   {true, 16, {1, 2, 3, 4, 5}},
    };
    CDrawParam draw;
    draw.texture = Kept(Texture("main", false));
    for (const Case& c : cases) {
        m_scene->anisotropy = c.anisotropy;
        m_scene->maxAnisotropy = c.maximum;
        CShader shader(*m_scene);
        for (int requested = 1; requested <= 5; ++requested) {
            CRenderParam render;
            render.textureFilter = requested;
            m_scene->log.clear();
            shader.BindTextures(draw, render);
            EXPECT_EQ(m_scene->log, CallLog{"main.Bind(0," + std::to_string(c.levels[requested - 1]) + ",wrap)"})
                << "maximum " << (c.anisotropy ? c.maximum : 0) << ", level " << requested;
        }
    }
    // Outside 1 to 4 a level goes through as it is.
    EXPECT_EQ(CShader::FilterLevel(0, true, 16), 0);
    EXPECT_EQ(CShader::FilterLevel(-3, false, 0), -3);
}

// An instance that fills in only what every instance must say.
class CBareInstance final : public sealengine::CDrawInstance {
public:
    bool Draw(int, sealengine::SSceneRenderParam&, IGraphEngine&) override { return true; }
    float GetSortDepth() override { return 0.0f; }
    sealengine::CSphereVolume* GetSphereVolume() override { return &m_sphere; }

private:
    sealengine::CSphereVolume m_sphere;
};

TEST_F(ShaderTest, DrawInstanceDefaultsAndTheRenderersDrawService)
{
    CBareInstance instance;
    sealengine::CDrawInstance& base = instance;
    sealengine::ShadowMap map(*m_scene);
    EXPECT_TRUE(base.DrawShadow(map, nullptr));
    EXPECT_TRUE(base.IsTranslucent());
    EXPECT_EQ(base.GetTexture(true), nullptr);
    EXPECT_EQ(base.GetTexture(false), nullptr);
    EXPECT_FALSE(base.IsShadowCaster());

    // The service a draw instance prepares its draw through: nothing
    // without the renderer's shader.
    CRenderParam render;
    CDrawParam draw;
    draw.lighting = false;
    sealengine::SSceneRenderParam service;
    service.render = &render;
    EXPECT_FALSE(service.PrepareDraw(draw));
    CShader shader(*m_scene);
    service.shader = &shader;
    m_scene->log.clear();
    EXPECT_TRUE(service.PrepareDraw(draw));
    EXPECT_EQ(m_scene->log, CallLog{"SetupModelShader"});
    service.quality.shaderModel = 1;
    EXPECT_FALSE(service.PrepareDraw(draw));
}

} // namespace
} // namespace scenetest
