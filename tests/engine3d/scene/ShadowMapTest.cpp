/*
 * Checks how shadow maps are sized, aimed, drawn into, blurred and refused, using a fixture scene
 * that records the calls it receives. Those calls land as strings in m_scene->log, so a test
 * clears the log just before the step it watches and then compares the strings and their order.
 * The fitting tests instead send known world points through the light matrices and compare where
 * they land. A fit reads the map's view block, which has to be filled in first, and Begin needs a
 * created map.
 */
#include "engine3d/scene/Camera.h"
#include "engine3d/scene/SceneTexts.h"
#include "engine3d/scene/ShadowMapSet.h"
#include "graphics/sealengine/DrawParam.h"
#include "tests/engine3d/scene/SceneEngineFixture.h"

#include <cmath>

namespace scenetest {
namespace {

using sealengine::ShadowMap;
using sealengine::ShadowMapSet;

// Compares without a tolerance, as an identity is set and not computed; the index of a differing
// element is printed.
void ExpectIdentity(const math3d::SMatrix& m)
{
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], identity.m[i]) << i;
}

// p x m, divided by the resulting w.
math3d::S3D Projected(const math3d::S3D& p, const math3d::SMatrix& m)
{
    float out[4];
    // The point's w counts as 1, so row 3, the translation, is added whole. Points are row
    // vectors: column c of the matrix gives component c of the result.
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// With row vectors the left matrix acts first, p x (a x b) = (p x a) x b, so a view goes in as a
// and its projection as b.
math3d::SMatrix Product(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    math3d::SMatrix out;
    math3d::MatrixMultiply(out, a, b);
    return out;
}

// The length of the map's x axis in the light view: 1 / half-size.
float AcrossScale(const math3d::SMatrix& lightView)
{
    // Taking the length of column 0 gives the scale however the light is turned: a half-size of
    // 10.3 gives about 0.0971.
    return std::sqrt(lightView(0, 0) * lightView(0, 0) + lightView(1, 0) * lightView(1, 0) +
                     lightView(2, 0) * lightView(2, 0));
}

using ShadowMapTest = SceneEngineFixture;

// The edge is 4096 halved once per level, with the level held to 0 to 12: level 2 gives 4096 / 4 =
// 1024, level 12 gives 1, and 13 and 40 stay there. GetSizeLevel still returns the level as it was
// asked for, so it must not be used to work out the edge.
TEST_F(ShadowMapTest, SizeLevelsAreClampedToTheEdgesThereAre)
{
    struct Case {
        int level;
        int edge;
    };
    for (const Case c : {Case{-1, 4096}, Case{0, 4096}, Case{2, 1024}, Case{12, 1}, Case{13, 1}, Case{40, 1}}) {
        ShadowMap map(*m_scene);
        m_scene->log.clear();
        ASSERT_TRUE(map.Create(c.level)) << c.level;
        EXPECT_EQ(map.GetWidth(), c.edge) << c.level;
        EXPECT_EQ(map.GetHeight(), c.edge) << c.level;
        // The map and both blur targets: two 16-bit float channels.
        const std::string size = std::to_string(c.edge) + "," + std::to_string(c.edge);
        const CallLog creations = Filtered(m_scene->log, "rt");
        ASSERT_EQ(creations.size(), 3u);
        // The map's own target is made first and differs from the two blur targets in its last
        // argument. The later tests rely on this order for the names rt1, rt2 and rt3.
        EXPECT_NE(creations[0].find(".Create(" + size + ",3,0,1)"), std::string::npos) << creations[0];
        EXPECT_NE(creations[1].find(".Create(" + size + ",3,0,0)"), std::string::npos) << creations[1];
        EXPECT_NE(creations[2].find(".Create(" + size + ",3,0,0)"), std::string::npos) << creations[2];
        EXPECT_EQ(map.GetSizeLevel(), c.level);
        // The offset is the middle plus half a texel: 0.5 + 0.5 / 1024 = 0.50048828 for level 2,
        // and 1.0 for an edge of 1. The y scale is negative because texture rows run down while
        // the map's y runs up.
        EXPECT_FLOAT_EQ(map.GetTextureBias()(3, 0), 0.5f + 0.5f / float(c.edge));
        EXPECT_FLOAT_EQ(map.GetTextureBias()(1, 1), -0.5f);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShadowMapTest, TheSetAnswersIdentityUntilItHasAMapAndKeepsAZeroLight)
{
    ShadowMapSet set;
    ExpectIdentity(set.GetShadowMatrix());
    EXPECT_EQ(set.GetSizeLevel(), 1);
    set.Prepare(0); // no map: nothing happens

    ASSERT_TRUE(set.Create(*m_scene, 3));
    ASSERT_EQ(set.GetMapCount(), 1u);
    EXPECT_EQ(set.GetSizeLevel(), 3);
    EXPECT_EQ(set.GetMap(0)->GetWidth(), 512);
    set.view.eyePosition = {1, 2, 3};
    set.view.nearDistance = 7.0f;
    set.view.lightDirection = {0, -2, 0};
    set.Prepare(0);
    // A reference into the map's own view block, so the second Prepare is checked through it as
    // well. Prepare copies the set's view and brings the light to length 1: (0, -2, 0) becomes (0,
    // -1, 0).
    const sealengine::SShadowView& copied = set.GetMap(0)->view;
    EXPECT_EQ(copied.eyePosition.z, 3.0f);
    EXPECT_EQ(copied.nearDistance, 7.0f);
    EXPECT_FLOAT_EQ(copied.lightDirection.y, -1.0f);
    // A light of length 0 is used as it is.
    set.view.lightDirection = {0, 0, 0};
    set.Prepare(0);
    // Dividing by the length 0 would give NaN, which equals nothing, so these exact comparisons
    // would fail.
    EXPECT_EQ(copied.lightDirection.x, 0.0f);
    EXPECT_EQ(copied.lightDirection.y, 0.0f);
    EXPECT_EQ(copied.lightDirection.z, 0.0f);
}

TEST_F(ShadowMapTest, FitToCastersFramesTheirBoundingSphere)
{
    ShadowMap map(*m_scene);
    ASSERT_TRUE(map.Create(2));
    // A forward of length 2 must not stretch the map: the point (5, 2, 7.3) still has to land at y
    // = 1 below.
    map.view.cameraForward = {0, 0, 2};
    map.view.lightDirection = {0, -1, 0};
    sealengine::CSphereVolumeList casters;

    // No casters: the minimum radius around the origin.
    map.FitToCasters(0.1f, casters);
    // 1 / 0.1 = 10: the minimum radius is the half-size as it stands, without the 3 percent margin
    // that the caster's sphere gets further down.
    EXPECT_NEAR(AcrossScale(map.GetLightView()), 10.0f, 1e-4f);
    math3d::S3D origin;
    math3d::TransformCoord(origin, {0, 0, 0}, map.GetLightView());
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);

    // One sphere of radius 10: half-size 10.3, its depth from 0 to 1/1.1.
    casters.Add({{5, 2, -3}, 10});
    map.FitToCasters(0.1f, casters);
    const math3d::SMatrix& view = map.GetLightView();
    EXPECT_NEAR(AcrossScale(view), 1.0f / 10.3f, 1e-6f);
    struct Case {
        math3d::S3D world;
        math3d::S3D mapped;
    };
    // Looking down, the map's up is the camera's forward (+z).
    const Case cases[] = {
        {{5, 2, -3}, {0, 0, 0.4545454f}},
        {{5, 12, -3}, {0, 0, 0}},
        {{5, -8, -3}, {0, 0, 0.9090909f}},
        {{15.3f, 2, -3}, {1, 0, 0.4545454f}},
        {{5, 2, 7.3f}, {0, 1, 0.4545454f}},
    };
    // Depth runs from the sphere's top at y = 12 over 22 units, its diameter times 1.1: the centre
    // gives 10 / 22 = 0.4545 and the bottom 20 / 22 = 0.9091. The two border points lie one
    // half-size from the centre: 5 + 10.3 = 15.3 and -3 + 10.3 = 7.3.
    for (const Case& c : cases) {
        math3d::S3D p;
        math3d::TransformCoord(p, c.world, view);
        EXPECT_NEAR(p.x, c.mapped.x, 1e-5f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(p.y, c.mapped.y, 1e-5f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(p.z, c.mapped.z, 1e-5f) << c.world.x << "," << c.world.y << "," << c.world.z;
    }
    // This fit puts scale and depth into the light view, which leaves nothing for the projection
    // to do.
    ExpectIdentity(map.GetLightProjection());
    // The shadow matrix ends in texture space: the centre at (0.5, 0.5)
    // with the half-texel offset of the default 1024 edge.
    math3d::S3D texel;
    math3d::TransformCoord(texel, {5, 2, -3}, map.GetShadowMatrix());
    EXPECT_NEAR(texel.x, 0.5f + 0.5f / 1024.0f, 1e-5f);
    EXPECT_NEAR(texel.y, 0.5f + 0.5f / 1024.0f, 1e-5f);
}

// A left-handed perspective for row vectors, depth 0 to 1.
math3d::SMatrix Perspective(float fieldOfView, float aspect, float nearDistance, float farDistance)
{
    // The field of view is in degrees and is halved first: 60 gives 1 / tan(30 degrees) = 1.732.
    const float y = 1.0f / std::tan(fieldOfView * 0.5f * 0.017453292f);
    // The elements not set below have to be 0, so this depends on a new SMatrix starting as zeros.
    math3d::SMatrix m;
    m(0, 0) = y / aspect;
    m(1, 1) = y;
    // With distances 1 and 200, z = 1 ends at depth 0 and z = 200 at (201.005 - 1.005) / 200 = 1,
    // after the division by w, which is the view z. The two distances must differ.
    m(2, 2) = farDistance / (farDistance - nearDistance);
    m(2, 3) = 1.0f;
    m(3, 2) = -nearDistance * farDistance / (farDistance - nearDistance);
    return m;
}

// Takes the eight corners of a slice back to world space and checks that the fitted matrices put
// them inside the map. This shows that the corners are covered, not that the fit is tight.
TEST_F(ShadowMapTest, FitToCameraSliceMapsTheSliceIntoTheMap)
{
    const sealengine::CCamera camera({2, 5, -10}, 30.0f, 20.0f);
    ShadowMap map(*m_scene);
    map.view.eyePosition = camera.position;
    const math3d::SMatrix world = camera.GetWorldMatrix();
    // Row 2 of the world matrix is the camera's z axis in world space, its forward direction.
    map.view.cameraForward = {world(2, 0), world(2, 1), world(2, 2)};
    map.view.cameraView = camera.GetViewMatrix();
    map.view.cameraProjection.matrix = Perspective(60.0f, 4.0f / 3.0f, 1.0f, 200.0f);
    map.view.lightDirection = {0.3f, -1.0f, 0.2f};
    map.view.nearDistance = 2.0f;

    // The bounds are depth buffer values, not distances. With this projection 0.965 is about 25
    // units from the eye and 0.975 about 33, so the second slice is thin and starts where the
    // first ends.
    for (const auto& [nearDepth, farDepth] : {std::pair{0.0f, 0.965f}, std::pair{0.965f, 0.975f}}) {
        map.FitToCameraSlice(nearDepth, farDepth);
        math3d::SMatrix unproject;
        math3d::MatrixInverse(unproject, Product(map.view.cameraView, map.view.cameraProjection.matrix));
        const math3d::SMatrix toMap = Product(map.GetLightView(), map.GetLightProjection());
        // The three bits of i choose the x, y and depth side: i = 5 is right, bottom, far.
        for (int i = 0; i < 8; ++i) {
            const math3d::S3D ndc{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? farDepth : nearDepth};
            const math3d::S3D corner = Projected(ndc, unproject);
            const math3d::S3D mapped = Projected(corner, toMap);
            SCOPED_TRACE("slice from " + std::to_string(nearDepth) + ", corner " + std::to_string(i));
            EXPECT_GE(mapped.x, -1.0001f);
            EXPECT_LE(mapped.x, 1.0001f);
            EXPECT_GE(mapped.y, -1.0001f);
            EXPECT_LE(mapped.y, 1.0001f);
            EXPECT_GE(mapped.z, -0.0001f);
            EXPECT_LE(mapped.z, 1.0001f);
        }
    }
}

TEST_F(ShadowMapTest, BeginEndAndBlurRunInTheirOrder)
{
    ShadowMap map(*m_scene);
    EXPECT_FALSE(map.Begin());
    EXPECT_FALSE(map.End());
    ASSERT_TRUE(map.Create(6)); // 64 x 64: rt1 the map, rt2 and rt3 the blur
    m_scene->log.clear();
    ASSERT_TRUE(map.Begin());
    // A second Begin is refused without touching the scene: the log compared next holds just the
    // first one's four calls.
    EXPECT_FALSE(map.Begin());
    EXPECT_EQ(m_scene->log,
              (CallLog{"rt1.Begin", "ClearWithDepth(ffffffff)", "SetDepthTest(on)", "SetDepthWrite(on)"}));
    m_scene->log.clear();
    // Blur ends the open map itself, as the first log entry shows, so the End after it has nothing
    // to close and returns false.
    ASSERT_TRUE(map.Blur());
    EXPECT_EQ(m_scene->log[0], "rt1.End");
    EXPECT_EQ(m_scene->log[4], "SetupShadeOffPass(1,0,5,across,64,64)");
    EXPECT_EQ(m_scene->log[6], "rt1.Bind(0,1,clamp)");
    EXPECT_FALSE(map.End());
}

TEST_F(ShadowMapTest, CastersCutByTheirTexturesAlpha)
{
    ShadowMap map(*m_scene);
    ASSERT_TRUE(map.Create(6));
    map.view.cameraForward = {0, 0, 1};
    map.view.lightDirection = {0, -1, 0};
    sealengine::CSphereVolumeList casters;
    casters.Add({{0, 0, 0}, 1});
    map.FitToCasters(0.1f, casters);
    math3d::SMatrix world;
    math3d::MatrixTranslation(world, {1, 2, 3});

    ITexture* cutOut = Texture("cutout", true);
    ITexture* opaque = Texture("opaque", false);
    struct Case {
        const char* name;
        ITexture* texture;
        CallLog calls;
    };
    const Case cases[] = {
        {"no texture", nullptr, {"SetAlphaTest(0,0)", "SetupModelShader"}},
        {"texture with alpha", cutOut, {"SetAlphaTest(1,192)", "cutout.Bind(0,0,clamp)", "SetupModelShader"}},
        {"texture without alpha", opaque, {"SetupModelShader"}},
    };
    for (const Case& c : cases) {
        sealengine::CDrawParam draw;
        draw.texture = c.texture;
        draw.textureAddress[0] = 1;
        m_scene->log.clear();
        EXPECT_TRUE(map.DrawCaster(world, false, false, nullptr, nullptr, draw)) << c.name;
        EXPECT_EQ(m_scene->log, c.calls) << c.name;
        const SModelShaderCall& call = m_scene->lastModelShader;
        EXPECT_EQ(call.mode, 1);
        EXPECT_EQ(call.level, 20);
        // Element 12 is the x of the translation (1, 2, 3), so a caster that is neither skinned
        // nor instanced passes its world matrix on.
        EXPECT_EQ(call.world.m[12], 1.0f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(call.view.m[i], map.GetLightView().m[i]);
            EXPECT_EQ(call.projection.m[i], map.GetLightProjection().m[i]);
        }
    }

    // Skinned and instanced: the switches say so, the world matrix stays
    // the block's (the instances carry theirs).
    sealengine::CDrawParam draw;
    COneBone bone;
    draw.instanceMatrices.resize(2, world);
    EXPECT_TRUE(map.DrawCaster(world, true, true, &bone, &bone, draw));
    EXPECT_TRUE(m_scene->lastModelShader.vertexOperation);
    EXPECT_TRUE(m_scene->lastModelShader.drawInstancing);
    EXPECT_TRUE(m_scene->lastModelShader.skinning);
    EXPECT_EQ(m_scene->lastModelShader.world.m[12], 0.0f);
    // The test holds its own reference to both textures and gives it back here, after the last
    // draw that names them.
    cutOut->Release();
    opaque->Release();
}

TEST_F(ShadowMapTest, FailedTargetsShowTheirMessagesInOrder)
{
    // The blur's second target fails: the holder's message, the blur
    // buffer's, then the map's.
    m_scene->failingTargetCreation = 3;
    ShadowMap map(*m_scene);
    EXPECT_FALSE(map.Create(6));
    EXPECT_FALSE(map.IsCreated());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{sealengine::texts::kRenderTargetFailed,
                                                 sealengine::texts::kBlurTargetsFailed,
                                                 sealengine::texts::kShadowMapBufferFailed}));
    // Target A stays made until the blur buffer is made again or released.
    EXPECT_TRUE(map.GetBlur().GetTargetA().IsCreated());
    EXPECT_FALSE(map.GetBlur().GetResult().IsCreated());
}

} // namespace
} // namespace scenetest
