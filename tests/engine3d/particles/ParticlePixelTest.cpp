// Effect views on GL against CPU references: billboards of the five blend
// types over grey at frame 30, and a posed polygon-object particle as the
// motion object draws it.

#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/MotionObject.h"
#include "foundation/math3d/Quaternion.h"
#include "tests/engine3d/particles/EffectViewFixture.h"
#include "tests/engine3d/scene/LitShaderFixture.h"
#include "tests/engine3d/scene/MeshPixelFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>

namespace {

using namespace sealengine;
using scenetest::kPixelHeight;
using scenetest::kPixelWidth;
using scenetest::SVec3;
using testsupport::CTestSurface;

// Show must come before DrawView: it makes the view ready and builds it for a frame, and DrawView
// only draws what that build left.
class ParticlePixelTest : public effecttest::CEffectViewFixtureOn<scenetest::CMeshPixelFixture> {
protected:
    // The view's passes over a cleared target, seen by the lit scene's
    // camera at the origin looking along +z.
    void DrawView(CParticleEffectView& view, std::uint32_t clear, CTestSurface& frame)
    {
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(clear, 1.0f));
        ASSERT_TRUE(m_engine->SetCullMode(0));
        sealengine::CRenderParam render;
        m_lit.Fill(render, FlatLights());
        sealengine::SSceneRenderParam scene{&render, m_shader.get(), {3, 0}};
        // The passes share one target and its depth, so the blended pass mixes with what the
        // passes before it have drawn.
        for (int pass : {kPassMain, kPassTranslucentDepth, kPassBlended, kPassOverlay})
            ASSERT_TRUE(view.Draw(pass, scene, *m_scene)) << pass;
        ASSERT_TRUE(m_engine->EndEffectPass());
        ASSERT_TRUE(m_target->End());
        // Copied only after the target has ended, when the picture is complete.
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
    }

    // Ready, updated and built at the frame, seen from the origin.
    void Show(CParticleEffectView& view, float frame)
    {
        // Textures come first, because a view that is not ready accepts Update and Build without
        // building anything, and the picture would stay empty.
        ASSERT_TRUE(view.PrepareTextures(*m_scene));
        ASSERT_TRUE(m_textures.BuildAll(m_scene, false));
        ASSERT_TRUE(view.Update(frame, *m_instance));
        math3d::SMatrix identity;
        math3d::MatrixIdentity(identity);
        // The camera's place and axes are those of the lit scene's camera, so billboards face the
        // same way as the squares of the CPU reference. The frame must be the one given to Update.
        ASSERT_TRUE(view.Build(*m_instance, 1, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, identity, 16.0f, false, *m_scene,
                               frame));
    }
};

TEST_F(ParticlePixelTest, TheFiveBlendTypesOverGreyAtFrame30)
{
    // One picture (200, 100, 0) at alpha 192; every particle at alpha 0.8
    // (vertex alpha 204), 1 unit wide, 4 units ahead, side by side.
    Pictures("spark", 1, true);
    // The centres are 1.2 apart and the billboards 1 wide, which leaves gaps of 0.2. No two
    // overlap, so a pixel shows at most one blend type.
    const float xs[5] = {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f};
    for (int type = 0; type < 5; ++type) {
        CParticleEffectObject& object = Add("b" + std::to_string(type), kObjectBillboard);
        object.texture = "spark";
        object.blendType = type;
        object.attitudeType = 0;
        object.softFogEdge = false;
        // The size counts from the centre to the edge: 0.5 gives a billboard 1 unit wide, the same
        // as the half sizes given to FacingQuad below.
        object.startSize.value = 0.5f;
        // With an end size the billboards could have changed by frame 30, and the reference
        // squares would not fit.
        object.endSizeEnabled = false;
        object.positionKeys = {{0, 1, xs[type], 0.0f, 4.0f}};
        object.alphaKeys = {{0, 1, 0.8f}};
    }
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    Show(view, 30.0f);
    ASSERT_EQ(view.GetBillboardList().GetBillboards().size(), 5u);
    CTestSurface frame(kPixelWidth, kPixelHeight);
    DrawView(view, 0xFF808080u, frame);

    const double grey = 128.0 / 255.0;
    const SVec3 source{200 / 255.0, 100 / 255.0, 0.0};
    // The picture's alpha times the particle's: 192 / 255 x 0.8 is about 0.602.
    const double a = 192.0 / 255.0 * 204.0 / 255.0;
    // Screen blending adds both colours and takes away their product. Red gives 0.784 + 0.502 -
    // 0.394 = 0.893.
    const auto screen = [&](SVec3 s) { return SVec3{s.x + grey - s.x * grey, s.y + grey - s.y * grey, s.z + grey - s.z * grey}; };
    // The order is that of the type numbers, so one index picks both the square and its colour. No
    // clamp is needed: the highest value is additive red, 0.472 + 0.502 = 0.974. Multiply and
    // plain screen leave the alpha out altogether.
    const SVec3 expected[5] = {
        source * a + SVec3{grey, grey, grey} * (1 - a), // normal, with the picture's alpha
        source * a + SVec3{grey, grey, grey},           // additive
        source * grey,                                  // multiply
        screen(source),                                 // screen
        screen(source * a),                             // screen, alpha multiplied
    };
    std::vector<scenetest::SQuad> quads;
    for (const float x : xs)
        quads.push_back(scenetest::FacingQuad(x, 0, 4, 0.5, 0.5));
    graphtest::CompareFrame(
        "particle-blend-types-over-grey", frame,
        [&](int x, int y) {
            for (int k = 0; k < 5; ++k) {
                const scenetest::SQuadHit hit = m_lit.Hit(quads[std::size_t(k)], x, y);
                // Whether a pixel on an edge is covered depends on rasterisation, so it gets the
                // -1 mark in place of a colour, and this is asked before the inside test.
                if (hit.nearEdge)
                    return graphtest::SExpectedPixel{0, 0, 0, -1};
                if (hit.inside)
                    return scenetest::Pixel(expected[k], a);
            }
            return scenetest::Pixel({grey, grey, grey}, 1.0);
        },
        2);
}

TEST_F(ParticlePixelTest, APosedPolygonParticleDrawsAsItsMotionObject)
{
    // The two-bone bar 5 units ahead, its entry's motion bending the arm
    // about z from its first frame 1 on, shown at age 2.
    SPOLFile bar = scenetest::TwoBoneBar();
    bar.bones[1].position = {0.0f, 0.2f, 0.0f};
    Model("bar", bar,
          std::string(keys::kMotions) + "\n* swing\n** " + keys::kMotionName + " = \"bend\"\n** " + keys::kFrame +
              " = [1, 3]\n");
    // Written before Load, because a motion file missing at set-up leaves the model without
    // motion.
    WriteBendMotion(0.13f);
    CParticleEffectObject& object = Add("bar", kObjectPolygon);
    object.polygon = "bar";
    object.motion = "bend";
    object.attitudeType = 0;
    object.positionKeys = {{0, 1, -0.3f, -0.4f, 5.0f}};
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    Show(view, 2.0f);
    CParticle& particle = *view.GetEmitterViews()[0]->GetParticles()[0];
    ASSERT_TRUE(particle.GetModel());
    CTestSurface frame(kPixelWidth, kPixelHeight);
    DrawView(view, 0xFF000000u, frame);

    // The pose the motion gives at frame 1 + 2, skinned on the CPU.
    const CPolyData& data = *particle.GetModel()->GetPolyData();
    // The reference builds its own skeleton and loads the motion itself, rather than reading the
    // particle's, so a wrong frame or pose in the particle shows up as a difference.
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Build(&data, m_manager.get()));
    CMotionRef bend(m_manager.get());
    ASSERT_TRUE(bend.Load("fx\\test\\bar", "bend"));
    // The entry's first frame 1 plus the age 2. The last argument repeats the value that Show
    // passes to Build.
    skeleton.ApplyMotion(3.0f, bend, 16.0f);
    std::vector<math3d::SMatrix> palette;
    for (std::size_t i = 0; i < skeleton.GetMatrices().size(); ++i) {
        math3d::SMatrix move, turn, inverseBind, entry;
        math3d::MatrixTranslation(move, data.GetBones()[i].position);
        math3d::QuaternionToMatrix(turn, data.GetBones()[i].rotation);
        // Vectors are rows here, so products read from left to right. A vertex is first taken into
        // its bone's space by the bone's stored position and rotation, then moved by the posed
        // matrix.
        math3d::MatrixMultiply(inverseBind, move, turn);
        math3d::MatrixMultiply(entry, inverseBind, skeleton.GetMatrices()[i]);
        palette.push_back(entry);
    }
    const math3d::SMatrix& world = particle.GetModel()->GetTransform().GetWorldMatrix();
    // The translation sits in the last row. Checking it first tells a misplaced model apart from a
    // wrong pose.
    EXPECT_NEAR(world(3, 0), -0.3f, 1e-6f);
    EXPECT_NEAR(world(3, 2), 5.0f, 1e-6f);
    graphtest::CompareFrame("particle-posed-polygon-object", frame,
                            Silhouette(data, SkinnedOnScreen(data, palette, world), FlatLit()), 2);
}

} // namespace
