// Polygon-object particles: the model, skeleton and motion they set up,
// the pose, placement and colours of a build, and what their shadow
// casting makes of the view; the view's passes with models among its
// billboards.

#include "engine3d/core/MotionRef.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/Skeleton.h"
#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/MotionObject.h"
#include "tests/engine3d/particles/EffectViewFixture.h"
#include "tests/engine3d/scene/MeshPixelFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>

namespace {

using namespace sealengine;
using scenetest::CallLog;

class ParticlePolygonObject : public effecttest::CEffectViewFixture {
protected:
    // The two-bone bar as fx\test\bar, its entry "swing" taking the motion
    // "bend" from frame 1; the motion file written when asked.
    void Bar(bool withMotion)
    {
        // The object finds its entry by the motion name "bend", not by the title "swing". Without
        // the file the entry is still found, but there is no motion to load.
        Model("bar", scenetest::TwoBoneBar(),
              std::string(keys::kMotions) + "\n* swing\n** " + std::string(keys::kMotionName) + " = \"bend\"\n** " +
                  keys::kFrame + " = [1, 3]\n");
        if (!withMotion)
            return;
        WriteBendMotion(0.1f);
    }

    CParticleEffectObject& Polygon(const std::string& name, const std::string& model)
    {
        CParticleEffectObject& object = Add(name, kObjectPolygon);
        object.polygon = model;
        object.motion = "bend";
        object.attitudeType = 0;
        return object;
    }

    static CParticle& First(const CParticleEffectView& view, int object = 0)
    {
        return *view.GetEmitterViews()[std::size_t(object)]->GetParticles()[0];
    }
};

// Set-up forgives an empty model name and a missing motion file, neither of which brings up a
// message. Only a model that is named and not found makes it fail.
TEST_F(ParticlePolygonObject, SetUpTakesTheModelAndTheMotionOfItsEntry)
{
    Bar(false);
    Polygon("empty", "");
    Polygon("still", "bar");
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    EXPECT_FALSE(First(view, 0).GetModel());
    // The motion file is missing: the model stays, without motion.
    CParticle& still = First(view, 1);
    ASSERT_TRUE(still.GetModel());
    EXPECT_TRUE(still.HasMotionEntry());
    EXPECT_EQ(still.GetMotionFirstFrame(), 1.0f);
    EXPECT_FALSE(still.GetMotion());
    EXPECT_TRUE(TakeBoxes().empty());

    Bar(true);
    // Loaded again with a new view, since the motion is looked for at set-up and the view above
    // has already gone without it.
    ASSERT_TRUE(Load());
    CParticleEffectView& moving = View();
    ASSERT_TRUE(First(moving, 1).GetMotion());

    // A model that is not there fails the set-up.
    m_definition.GetObject(1)->polygon = "none";
    ASSERT_TRUE(Load());
    // Made by hand and not through View(), so that the result of Setup itself can be checked.
    CParticleEffectView missing(m_manager.get(), &m_textures);
    EXPECT_FALSE(missing.Setup(*m_instance->GetParticleEffect(), 0));
}

// The numbers are chosen so that each axis or channel shows one source: object, instance or both.
// A factor left out or taken twice then changes a result.
TEST_F(ParticlePolygonObject, ABuildPosesPlacesAndColoursTheModel)
{
    Bar(true);
    CParticleEffectObject& object = Polygon("bar", "bar");
    object.positionKeys = {{0, 1, 1.0f, 2.0f, 3.0f}};
    object.offsetX.value = 0.5f;
    object.offsetY.value = -0.25f;
    object.offsetZ.value = 2.0f;
    object.startRotationX.value = 10.0f;
    object.startRotationY.value = 20.0f;
    object.startRotationZ.value = 30.0f;
    // With the end angles and the end size off, the start values hold at any age, so the expected
    // turn and scale do not depend on frame 2.5.
    object.endRotationXEnabled = object.endRotationYEnabled = object.endRotationZEnabled = false;
    object.startSizeX.value = 2.0f;
    object.endSizeXEnabled = false;
    object.particleMultiplyColourKeys = {{0, 1, {0.5f, 1.0f, 1.0f, 1.0f}}};
    object.particleAddColourKeys = {{0, 1, {0.1f, 0.2f, 0.0f, 0.0f}}};
    ASSERT_TRUE(Load());
    m_instance->diffuse = {1.0f, 0.5f, 1.0f, 1.0f};
    m_instance->ambient = {0.0f, 0.0f, 0.3f, 1.0f};
    m_instance->scale = {1.0f, 3.0f, 1.0f};
    CParticleEffectView& view = View();
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    ASSERT_TRUE(view.Update(2.5f, *m_instance));
    ASSERT_TRUE(Build(view, 2.5f));

    CParticle& particle = First(view);
    CMotionObject& model = *particle.GetModel();
    // The draw elements name the particle's own model, not a copy, so what is checked on it below
    // is what gets drawn.
    EXPECT_EQ(view.GetDrawElements(), std::vector<CDrawInstance*>{&model});

    // The motion at its entry's first frame plus the age.
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Build(model.GetPolyData(), m_manager.get()));
    CMotionRef motion(m_manager.get());
    ASSERT_TRUE(motion.Load("fx\\test\\bar", "bend"));
    skeleton.ApplyMotion(1.0f + 2.5f, motion, 16.0f);
    // Checked before the loop, which reads the second bone's matrix.
    ASSERT_EQ(particle.GetSkeleton()->GetMatrices().size(), 2u);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(particle.GetSkeleton()->GetMatrices()[1].m[i], skeleton.GetMatrices()[1].m[i]) << i;

    // Y x X x Z, then the attitude (the instance's turn, none here).
    math3d::SMatrix expected, step;
    // With row vectors the leftmost turn acts first, so the model turns about Y, then X, then Z.
    // Another order gives a different matrix for these three angles.
    math3d::MatrixRotationY(expected, 20.0f);
    math3d::MatrixRotationX(step, 10.0f);
    math3d::MatrixMultiply(expected, expected, step);
    math3d::MatrixRotationZ(step, 30.0f);
    math3d::MatrixMultiply(expected, expected, step);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(model.GetTransform().GetRotation().m[i], expected.m[i], 1e-6f) << i;
    // The offsets are added in world axes after everything else. Neither the turn nor the scale
    // touches them: y moves by -0.25 although the instance scales y by 3.
    const math3d::S3D& at = particle.GetWorldPosition();
    EXPECT_EQ(model.GetTransform().GetPosition().x, at.x + 0.5f);
    EXPECT_EQ(model.GetTransform().GetPosition().y, at.y - 0.25f);
    EXPECT_EQ(model.GetTransform().GetPosition().z, at.z + 2.0f);
    // Object size times instance scale: 2 x 1 along x and 1 x 3 along y.
    EXPECT_EQ(model.GetTransform().GetScale().x, 2.0f);
    EXPECT_EQ(model.GetTransform().GetScale().y, 3.0f);

    const CMesh& mesh = *model.GetMeshSet().GetMeshes()[0];
    // The particle's multiply colour times the instance's diffuse: 0.5 x 1 in red and 1 x 0.5 in
    // green.
    EXPECT_FLOAT_EQ(mesh.diffuseColour.x, 0.5f);
    EXPECT_FLOAT_EQ(mesh.diffuseColour.y, 0.5f);
    // The add colour plus the instance's ambient: red and green come from the particle, blue from
    // the instance.
    EXPECT_FLOAT_EQ(mesh.ambientColour.x, 0.1f);
    EXPECT_FLOAT_EQ(mesh.ambientColour.y, 0.2f);
    EXPECT_FLOAT_EQ(mesh.ambientColour.z, 0.3f);
    EXPECT_FLOAT_EQ(mesh.alpha, 1.0f);
}

// The object's flag reaches the model's draw state, and from there the view. With a single caster
// the view's sphere must be exactly that model's.
TEST_F(ParticlePolygonObject, AShadowCasterMakesTheViewACasterAndItsSphereTheViewsBounds)
{
    Bar(false);
    Polygon("bar", "bar").castShadow = true;
    ASSERT_TRUE(Load());
    CParticleEffectView& view = View();
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    ASSERT_TRUE(view.Update(0.0f, *m_instance));
    ASSERT_TRUE(Build(view, 0.0f));
    CMotionObject& model = *First(view).GetModel();
    EXPECT_TRUE(model.GetDrawState().castsShadow);
    // Without this, two empty spheres would pass as equal below.
    ASSERT_GT(model.GetSphereVolume()->radius, 0.0f);
    EXPECT_TRUE(view.IsShadowCaster());
    EXPECT_EQ(view.GetSphereVolume()->radius, model.GetSphereVolume()->radius);
    EXPECT_EQ(view.GetSphereVolume()->centre.y, model.GetSphereVolume()->centre.y);

    // The flag is changed in the definition, so it takes a new load and a new view to have an
    // effect.
    m_definition.GetObject(0)->castShadow = false;
    ASSERT_TRUE(Load());
    CParticleEffectView& plain = View();
    ASSERT_TRUE(plain.PrepareTextures(*m_scene));
    ASSERT_TRUE(plain.Update(0.0f, *m_instance));
    ASSERT_TRUE(Build(plain, 0.0f));
    EXPECT_FALSE(plain.IsShadowCaster());
    // The model is still there, but one that casts no shadow adds nothing to the view's bounds,
    // which stay an empty sphere at the origin.
    EXPECT_EQ(plain.GetSphereVolume()->radius, 0.0f);
    EXPECT_EQ(plain.GetSphereVolume()->centre.x, 0.0f);
    EXPECT_EQ(plain.GetSphereVolume()->centre.y, 0.0f);
    EXPECT_EQ(plain.GetSphereVolume()->centre.z, 0.0f);
}

TEST_F(ParticlePolygonObject, BillboardsBeforeModelsInTheBlendedPassAndEditLinesLast)
{
    Bar(false);
    Pictures("spark", 1, true);
    Add("spark", kObjectBillboard).texture = "spark";
    // Half transparent: the model draws in the blended pass too.
    Polygon("bar", "bar").alphaKeys = {{0, 1, 0.5f}};
    ASSERT_TRUE(Load());
    // Set on the loaded effect and before the view is made, which then has edit lines to draw once
    // it is built.
    m_instance->GetParticleEffect()->GetObject(0)->editorFlags[0] = true;
    CParticleEffectView& view = View();
    ASSERT_TRUE(view.PrepareTextures(*m_scene));
    ASSERT_TRUE(m_textures.BuildAll(m_scene, false));
    ASSERT_TRUE(view.Update(0.0f, *m_instance));
    ASSERT_TRUE(Build(view, 0.0f));
    ASSERT_TRUE(view.GetEditLines());
    SSceneRenderParam render = Render();
    // Clears the log, draws one pass and returns only the draw calls, in the order they were made.
    const auto drawn = [&](int pass) {
        m_scene->log.clear();
        EXPECT_TRUE(view.Draw(pass, render, *m_scene));
        return Calls({".DrawTriangles", ".DrawIndexed", ".DrawLines"});
    };
    EXPECT_TRUE(drawn(kPassTranslucentDepth).empty());
    const CallLog blended = drawn(kPassBlended);
    // At least two calls are needed, or the first and the last would be the same one and say
    // nothing about order.
    ASSERT_GE(blended.size(), 2u);
    EXPECT_EQ(blended.front(), ".DrawTriangles(0,2)");
    // A search from position 0 that returns 0 means "begins with"; the counts in the call depend
    // on the model's mesh and are left open.
    EXPECT_EQ(blended.back().rfind(".DrawIndexed", 0), 0u);
    const CallLog overlay = drawn(kPassOverlay);
    // Keeps back() from being called on an empty list. What else the overlay draws is left open,
    // as long as the lines come last.
    ASSERT_FALSE(overlay.empty());
    EXPECT_EQ(overlay.back().rfind(".DrawLines", 0), 0u);
}

} // namespace
