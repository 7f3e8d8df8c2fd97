// The 3-D engine's shader switches from its draw and render blocks.

#include "graphics/sealengine/DrawParam.h"
#include "graphics/sealengine/RenderParam.h"
#include "graphics/sealengine/ShaderParam.h"
#include "tools/slk/KeyTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using sealengine::CDrawParam;
using sealengine::CRenderParam;
using sealengine::CShaderParam;
using slkpack::CKeyTexture;

TEST(SealShaderParamTest, DefaultBlocksAndTheirDefaults)
{
    CDrawParam draw;
    CRenderParam render;
    EXPECT_EQ(draw.GetWorldMatrix()[0], 1.0f);
    EXPECT_EQ(draw.GetWorldMatrix()[12], 0.0f);
    EXPECT_FALSE(draw.GetHasTexture());
    EXPECT_EQ(draw.GetInstanceCount(), 0);
    EXPECT_EQ(render.GetTextureFilter(), 1);
    EXPECT_EQ(render.GetEdgeWidth(), 0.02f);
    EXPECT_EQ(render.GetShadowFactor(), 0.5f);
    EXPECT_EQ(render.GetDepthMapWidth(), 1);
    EXPECT_EQ(render.GetLightParam(0), 0.0f);
    // 41 values have the indexes 0 to 40. Index 41 and unsigned(-1), the largest unsigned number,
    // answer 0 instead of reading past the end, just as index 0 did while no list was set.
    render.lightParams = std::make_shared<std::vector<float>>(41, 2.0f);
    EXPECT_EQ(render.GetLightParam(40), 2.0f);
    EXPECT_EQ(render.GetLightParam(41), 0.0f);
    EXPECT_EQ(render.GetLightParam(unsigned(-1)), 0.0f);
    // A grayscale slightly above 0 already switches it on, while a negative one counts as off.
    draw.grayscale = 0.001f;
    EXPECT_TRUE(draw.GetIsGrayscale());
    draw.grayscale = -1.0f;
    EXPECT_FALSE(draw.GetIsGrayscale());

    CShaderParam switches;
    // A new block, because draw was changed by the grayscale checks above.
    CDrawParam fresh;
    // The pair holds the shader level and the bump level. Level 2 comes back from GetLevel as 20,
    // and levels 1 and 4 are refused further down.
    ASSERT_TRUE(switches.Setup(fresh, render, {2, 0}, true));
    EXPECT_EQ(switches.GetLighting(), 1);
    EXPECT_EQ(switches.GetTexture(), 0);
    EXPECT_EQ(switches.GetLevel(), 20);
    EXPECT_EQ(switches.GetKind(), 0);
    EXPECT_FALSE(switches.IsShadowMap() || switches.IsShadeOff() || switches.IsDOF() || switches.IsSSAO() ||
                 switches.IsBicubic());
    EXPECT_FALSE(switches.Setup(draw, render, {1, 0}, true));
    EXPECT_FALSE(switches.Setup(draw, render, {4, 0}, true));
}

TEST(SealShaderParamTest, ConflictsAndLevels)
{
    // The flag says whether the texture has alpha, which is where a normal map keeps its height.
    CKeyTexture withAlpha(true);
    CKeyTexture withoutAlpha(false);
    CRenderParam render;
    CDrawParam draw;
    draw.texture = &withAlpha;
    draw.bump = true;
    draw.normalTexture = &withoutAlpha;
    CShaderParam switches;
    // Bump level 3 is asked for, but without height in the normal map it falls back to mode 1.
    ASSERT_TRUE(switches.Setup(draw, render, {3, 3}, true));
    EXPECT_EQ(switches.GetBumpMode(), 1); // no height in the normal map
    EXPECT_EQ(switches.GetLevel(), 30);
    // With the last argument false the same request loses its bump and drops from level 30 to 20,
    // still answering true.
    ASSERT_TRUE(switches.Setup(draw, render, {3, 3}, false));
    EXPECT_EQ(switches.GetBumpMode(), 0);
    EXPECT_EQ(switches.GetLevel(), 20);

    // A bump level outside the four modes is clamped, never shifted in.
    draw.normalTexture = &withAlpha;
    // The normal map has alpha here, as otherwise modes 2 and 3 would fall back to 1 and hide the
    // clamping. 4 and 7 become 3, -1 becomes 0, and 2 stays.
    for (const auto& [level, mode] : {std::pair{4, 3}, std::pair{7, 3}, std::pair{-1, 0}, std::pair{2, 2}}) {
        ASSERT_TRUE(switches.Setup(draw, render, {3, level}, true));
        EXPECT_EQ(switches.GetBumpMode(), mode) << level;
    }
    draw.normalTexture = &withoutAlpha;

    // Both blocks ask for the soft fog edge, yet it stays off because no distance was set.
    render.softFogEdgeMode = 1;
    draw.softFogEdge = true;
    ASSERT_TRUE(switches.Setup(draw, render, {3, 0}, true));
    EXPECT_EQ(switches.GetSoftFogEdge(), 0); // distance 0

    // Debug mode 2 drops the texture that draw still carries and leaves the lighting on.
    render.debugMode = 2;
    ASSERT_TRUE(switches.Setup(draw, render, {3, 0}, true));
    EXPECT_EQ(switches.GetTexture(), 0);
    EXPECT_EQ(switches.GetLighting(), 1);

    render.debugMode = 0;
    // The sky dome wins over the texture and skinning set on the same block. The three switches
    // are joined by OR, so a result of 0 means that each is 0. Two instance matrices still turn
    // instancing on.
    draw.skyDome = true;
    draw.skinning = true;
    draw.instanceMatrices.resize(2);
    ASSERT_TRUE(switches.Setup(draw, render, {2, 0}, true));
    EXPECT_EQ(switches.GetSkyDome(), 1);
    EXPECT_EQ(switches.GetLighting() | switches.GetTexture() | switches.GetVertexOperation(), 0);
    EXPECT_EQ(switches.GetDrawInstancing(), 1);

    // The same object is set up again, this time for a shadow caster: the vertex operation goes
    // from the sky dome's 0 to 1.
    ASSERT_TRUE(switches.SetupShadowCaster(true, false));
    EXPECT_TRUE(switches.IsShadowMap());
    EXPECT_EQ(switches.GetVertexOperation(), 1);
    EXPECT_EQ(switches.GetLevel(), 20);
}

} // namespace
