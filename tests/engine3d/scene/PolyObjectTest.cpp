// The static model object: its two halves, the depth key and bounding
// sphere of its update, its meshes (not itself) in the frame's lists, and
// the blended passes laying the translucent depth first.

#include "engine3d/core/PolyMesh.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/PolyObject.h"
#include "tests/engine3d/scene/ModelObjectFixture.h"

#include <algorithm>

namespace {

using namespace sealengine;
using scenetest::CallLog;

class PolyObjectTest : public scenetest::CModelObjectFixture {
protected:
    // A ready object of the model, its meshes opaque.
    void Make(CPolyObject& object, const Ref& data)
    {
        // A failing ASSERT here ends Make alone; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(object.Create(data));
        ASSERT_TRUE(object.CreateDevice(*m_scene));
        // Has to run before a test sets a mesh's alpha by hand, as the blended pass test does with
        // 0.5 right after Make.
        object.GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
    }
};

TEST_F(PolyObjectTest, CreateTakesTheModelsPlacementAndFailsWithoutAModel)
{
    CPolyObject none(m_manager.get(), &m_textures);
    EXPECT_FALSE(none.Create(Ref()));
    CPolyObject noManager(nullptr, &m_textures);
    const Ref data = Model({"body", "cape"});
    ASSERT_TRUE(data);
    // With no manager to draw on, Create fails even for a good model and leaves no mesh list
    // behind.
    EXPECT_FALSE(noManager.Create(data));
    EXPECT_EQ(noManager.GetMeshList(), nullptr);

    CPolyObject object(m_manager.get(), &m_textures);
    ASSERT_TRUE(object.Create(data));
    EXPECT_FALSE(object.IsReady()) << "the GPU half is apart";
    EXPECT_EQ(object.GetMeshSet().GetMeshes().size(), 2u);
    EXPECT_FALSE(object.GetMeshList()->IsSkinned());
    EXPECT_EQ(object.GetTransform().GetUniformScale(), data->GetScale());
    EXPECT_EQ(object.GetMeshSet().GetMeshes()[1]->centre.x, 2.5f) << "centres from the model";
    // The second half needs the meshes of the first, so Create comes before CreateDevice and
    // IsReady turns true only after both. Release undoes both: the object is no longer ready and
    // holds no model.
    ASSERT_TRUE(object.CreateDevice(*m_scene));
    EXPECT_TRUE(object.IsReady());
    EXPECT_TRUE(object.GetMeshList()->AreBuffersCreated());
    object.Release();
    EXPECT_FALSE(object.IsReady());
    EXPECT_EQ(object.GetPolyData(), nullptr);
}

TEST_F(PolyObjectTest, UpdateSetsTheDepthKeyAndTheBoundingSphereOfCasters)
{
    const Ref data = Model({"body"});
    ASSERT_TRUE(data);
    CPolyObject object(m_manager.get(), &m_textures);
    Make(object, data);
    object.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    // Three different scales with the greatest on y, so that the radius below shows which one
    // counts.
    object.GetTransform().SetScale({1.0f, 3.0f, 2.0f});

    // w of 0 and of 1 is left out; any other divides.
    struct SCase {
        float w3, expected;
    };
    // Under the identity view the object's z stays 3 and its w becomes w3, since the rest of that
    // column is 0. So w3 = 2 gives 3 / 2 = 1.5 and -4 gives -0.75, a negative key, while 1 and 0
    // leave 3.
    for (const SCase& c : {SCase{1.0f, 3.0f}, SCase{0.0f, 3.0f}, SCase{2.0f, 1.5f}, SCase{-4.0f, -0.75f}}) {
        math3d::SMatrix view;
        math3d::MatrixIdentity(view);
        view(3, 3) = c.w3;
        object.Update(0.5f, view, 16.0f);
        EXPECT_FLOAT_EQ(object.GetSortDepth(), c.expected) << c.w3;
    }
    // Four updates have run by now, yet the sphere keeps radius 0: only a caster's sphere is
    // worked out.
    EXPECT_FALSE(object.IsShadowCaster()) << "casts shadow is off";
    EXPECT_EQ(object.GetSphereVolume()->radius, 0.0f);

    object.GetDrawState().castsShadow = true;
    math3d::SMatrix view;
    math3d::MatrixIdentity(view);
    object.Update(0.5f, view, 16.0f);
    EXPECT_TRUE(object.IsShadowCaster());
    // Row 3 of the world matrix holds the translation, which is where the sphere's centre has to
    // lie.
    const math3d::SMatrix& world = object.GetDrawState().worldMatrix;
    EXPECT_EQ(object.GetSphereVolume()->centre.x, world(3, 0));
    EXPECT_EQ(object.GetSphereVolume()->centre.z, world(3, 2));
    // The 3 is the greatest of the axis scales 1, 3 and 2; the model's own scale multiplies it.
    EXPECT_FLOAT_EQ(object.GetSphereVolume()->radius, 3.0f * data->GetScale() * (data->GetBoundingRadius() + 0.5f));
    EXPECT_GT(object.GetSphereVolume()->radius, 0.0f);
}

TEST_F(PolyObjectTest, ItsMeshesNotTheObjectJoinTheFramesLists)
{
    const Ref data = Model({"body", "glass"});
    ASSERT_TRUE(data);
    CPolyObject object(m_manager.get(), &m_textures);
    ASSERT_TRUE(object.Create(data));
    DrawList singles, candidates;
    object.Collect(singles, candidates);
    EXPECT_TRUE(singles.GetSingles().empty() && candidates.GetSingles().empty()) << "not ready";

    ASSERT_TRUE(object.CreateDevice(*m_scene));
    object.GetMeshSet().ApplyAlphaTrack(0.0f, 1.0f, nullptr);
    // Index 1 is "glass", following the order of the names given to Model. Its alpha below 1 sends
    // it to the singles, while the opaque "body" goes to the candidates.
    object.GetMeshSet().GetMeshes()[1]->alpha = 0.5f;
    object.Collect(singles, candidates);
    // The candidates are finished before they are read; a mesh with no partner then comes out as a
    // single.
    candidates.Finish(false);
    ASSERT_EQ(singles.GetSingles().size(), 1u);
    EXPECT_EQ(singles.GetSingles()[0], object.GetMeshSet().GetMeshes()[1].get()) << "the translucent mesh";
    ASSERT_EQ(candidates.GetSingles().size(), 1u);
    EXPECT_EQ(candidates.GetSingles()[0], object.GetMeshSet().GetMeshes()[0].get());
}

TEST_F(PolyObjectTest, BlendedPassesFirstLayTheTranslucentDepthWithColourWritesOff)
{
    const Ref data = Model({"glass"});
    ASSERT_TRUE(data);
    CPolyObject object(m_manager.get(), &m_textures);
    Make(object, data);
    object.GetMeshSet().GetMeshes()[0]->alpha = 0.5f;
    // A translucent mesh of an owner that takes part in the depth pass is
    // drawn in it and in the blended pass.
    object.GetDrawState().translucentPass = true;
    SSceneRenderParam render = Render();
    // Only colour switches and indexed draws are compared; the expected entries begin at the dot,
    // without the buffer's name.
    const std::vector<std::string> wanted{"SetColorWrite", ".DrawIndexed"};
    // A pass that has nothing to draw still answers true, so an empty log is the only sign that
    // the mesh was skipped. Pass 5 is among them because the mesh is not additive yet.
    for (int pass : {-1, 0, 1, 3, 5, 6, 7}) {
        m_scene->log.clear();
        EXPECT_TRUE(object.Draw(pass, render, *m_scene)) << pass;
        EXPECT_TRUE(Calls(wanted).empty()) << pass;
    }
    m_scene->log.clear();
    ASSERT_TRUE(object.Draw(kPassBlended, render, *m_scene));
    // The first draw writes depth alone. Colour writes must be on again before the second, or the
    // mesh would not be seen.
    EXPECT_EQ(Calls(wanted), (CallLog{"SetColorWrite(off)", ".DrawIndexed(0,1)", "SetColorWrite(on)",
                                      ".DrawIndexed(0,1)"}));
    m_scene->log.clear();
    ASSERT_TRUE(object.Draw(kPassTranslucentDepth, render, *m_scene));
    EXPECT_EQ(Calls(wanted), (CallLog{".DrawIndexed(0,1)"}));

    // An additive mesh draws in pass 5 the same way.
    data->GetMeshes()[0]->blendMode = 1;
    // Without the flag the mesh has no part in the depth laying, so the off and on switches stand
    // side by side and one colour draw follows. The object is not created again: it sees the blend
    // mode changed in the model.
    object.GetDrawState().translucentPass = false;
    m_scene->log.clear();
    ASSERT_TRUE(object.Draw(kPassAdditive, render, *m_scene));
    EXPECT_EQ(Calls(wanted), (CallLog{"SetColorWrite(off)", "SetColorWrite(on)", ".DrawIndexed(0,1)"}));
}

} // namespace
