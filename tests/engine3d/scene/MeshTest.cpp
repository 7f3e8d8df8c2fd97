// The draw instances of one shown model: the pass table, textures by frame,
// the collision mesh, meshes paired with their own parts, UV scrolling,
// the motion's tracks, collection into the draw lists, and the draw list's
// batches of equal meshes drawn instanced in chunks of 64.

#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/VuzaEXReader.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MeshSet.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/MeshListFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>
#include <deque>
#include <limits>

namespace {

using namespace sealengine;
using scenetest::CallLog;
using scenetest::Filtered;

// Each test builds a model in memory, turns it into one mesh list on the fixture's fake scene, and
// builds one CMeshSet per SObjectDrawState over that list. The results are read from the set's
// meshes, from the draw lists they are sorted into, or from the "vb" entries of the scene's log.
// The list and the shader are made on first use and then kept, so every set of a test shares them.
class MeshTest : public scenetest::CMeshListFixture {
protected:
    // One face an object, all on material 0 ("m", no texture) unless the
    // file says otherwise.
    Ref Model(const std::vector<std::string>& names, SPOLFile file = SPOLFile{})
    {
        // A caller's own materials are kept; the default is added only when the file brings none.
        if (file.materials.empty())
            file.materials = {SPOLMaterial{"m", false, {}, {}}};
        // Each triangle is one unit wide and starts two units after the last, so the objects never
        // overlap: the third one spans x from 4 to 5.
        float x = 0.0f;
        for (const std::string& name : names) {
            SPOLFileObject object;
            object.name = name;
            object.uv1 = {{0.5f, 0.5f}};
            modeltool::AddFace(object, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1});
            file.objects.push_back(object);
            x += 2.0f;
        }
        return Build(file);
    }

    // The set of a model for the owner, its list's buffers made.
    void MakeSet(const Ref& data, CMeshSet& set, const SObjectDrawState& owner, bool skinned = false)
    {
        // Only the first call looks at data and skinned. Later calls build on the same list, so a
        // test that uses this helper stays with one model. A failed ASSERT leaves this helper
        // only, and the test's body runs on.
        if (!m_list) {
            m_list = MakeList(*data, skinned);
            ASSERT_TRUE(m_list);
            ASSERT_TRUE(CreateBuffers(*m_list, *data));
        }
        ASSERT_TRUE(set.Build(owner, *m_list));
    }

    CMesh& Named(const CMeshSet& set, const std::string& name)
    {
        for (const auto& mesh : set.GetMeshes())
            if (mesh->GetName() == name)
                return *mesh;
        // An unknown name fails the test but still returns a mesh, so the caller's reference is
        // valid. This needs a set with at least one mesh.
        ADD_FAILURE() << name;
        return *set.GetMeshes().front();
    }

    SSceneRenderParam Render()
    {
        // The result points at m_render and at this shader, so it may be used only while the
        // fixture holds them.
        if (!m_shader)
            m_shader = std::make_unique<CShader>(*m_scene);
        return SSceneRenderParam{&m_render, m_shader.get(), {3, 0}};
    }

    // Null until the first MakeSet; the draw list test fills it itself, because it needs the list
    // before its buffers exist.
    ListRef m_list;
    CRenderParam m_render;
    std::unique_ptr<CShader> m_shader;
};

TEST_F(MeshTest, ThePassTable)
{
    const Ref data = Model({"body"});
    ASSERT_TRUE(data);
    SObjectDrawState owner;
    CMeshSet set;
    MakeSet(data, set, owner);
    CMesh& mesh = *set.GetMeshes().at(0);
    CPolyMesh& record = *data->GetMeshes()[0];
    // The mesh takes alpha, the model's record takes blending and additive, and the owner takes
    // edge and translucentPass.
    struct SCase {
        float alpha;
        bool blending, additive, edge, translucentPass;
        std::vector<int> passes;
    };
    // An opaque mesh is expected in 0, 3 and 7, and edge adds 1. Alpha below 1 or blending moves
    // it to 4, or to 5 when additive. A translucent mesh with edge and translucentPass also joins
    // 2. Alpha 0 leaves no pass at all, whatever the other flags say.
    const SCase cases[] = {
        {1.0f, false, false, false, false, {0, 3, 7}},
        {1.0f, false, false, true, false, {0, 1, 3, 7}},
        {1.0f, true, false, true, true, {2, 4}},
        {1.0f, true, true, false, false, {5}},
        {0.5f, false, false, false, false, {4}},
        {0.5f, false, false, true, true, {2, 4}},
        {0.5f, false, true, false, false, {5}},
        {0.0f, false, false, true, true, {}},
        {0.0f, true, true, false, true, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << c.blending << c.additive << c.edge << c.translucentPass);
        mesh.alpha = c.alpha;
        record.alpha = c.blending;
        record.blendMode = c.additive ? 1 : 0;
        // The owner and the record change after the set was built, and no rebuild follows: the
        // mesh has to read both at the time of the question.
        owner.edge = c.edge;
        owner.translucentPass = c.translucentPass;
        std::vector<int> passes;
        for (int pass = 0; pass <= 7; ++pass) {
            if (mesh.IsDrawable(pass))
                passes.push_back(pass);
            // With a single mesh in the set, the set's answer and the mesh's must agree in every
            // pass.
            EXPECT_EQ(set.AnyInPass(pass), mesh.IsDrawnInPass(pass));
        }
        EXPECT_EQ(passes, c.passes);
        // Only an alpha of exactly 1 without blending is opaque, so a mesh of alpha 0 counts as
        // translucent although it draws nowhere.
        EXPECT_EQ(mesh.IsTranslucent(), c.alpha != 1.0f || c.blending);
    }
}

TEST_F(MeshTest, TexturesByFrameAndTheCollisionMeshNeverDraws)
{
    // The file with [1] in its name is the second picture of tree.png, so the colour texture has
    // two frames, 0 and 1.
    MakeTexturedManager({{"chara\\hero\\tree.png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\tree[1].png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\light.png.qnt", Qnt(4, 4)}});
    SPOLFile file;
    file.materials = {SPOLMaterial{"m", false, {}, {}},
                      SPOLMaterial{"tree", false, {{"tree.png", kPOLColourTexture}, {"light.png", kPOLLightMap}}, {}}};
    const Ref data = Model({"plain", "collision", "tree"}, file);
    ASSERT_TRUE(data);
    // The numbers are set before MakeSet, since the list is made from these records.
    for (const auto& mesh : data->GetMeshes())
        mesh->materialNumber = mesh->name == "tree" ? 1 : 0;
    SObjectDrawState owner;
    CMeshSet set;
    MakeSet(data, set, owner);
    // The list's materials brought the textures into the layer's cache.
    ASSERT_TRUE(m_textures.BuildAll(m_scene, false));
    CMesh& tree = Named(set, "tree");
    ITexture* first = tree.GetTexture(true);
    ASSERT_TRUE(first);
    tree.textureFrame = 1;
    ITexture* second = tree.GetTexture(true);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second);
    // Past the list, and before it: the first texture.
    for (int frame : {2, 99, -1}) {
        // With two pictures the valid frames are 0 and 1. A frame outside them falls back to the
        // first picture; it is neither clamped to the last nor wrapped round.
        tree.textureFrame = frame;
        EXPECT_EQ(tree.GetTexture(true), first) << frame;
    }
    EXPECT_TRUE(tree.GetTexture(false));
    EXPECT_EQ(Named(set, "plain").GetTexture(true), nullptr);

    CMesh& collision = Named(set, "collision");
    SSceneRenderParam render = Render();
    for (int pass = 0; pass <= 6; ++pass) {
        // Passes 0, 1 and 3 get an opaque mesh and the others a half transparent one. In 0, 3 and
        // 4, which need nothing but the right alpha, the refusal can thus come only from the mesh
        // itself.
        collision.alpha = pass >= 2 && pass != 3 ? 0.5f : 1.0f;
        m_scene->log.clear();
        EXPECT_FALSE(collision.IsDrawable(pass)) << pass;
        // Drawing nothing is a success here, not an error.
        EXPECT_TRUE(collision.Draw(pass, render, *m_scene));
        EXPECT_TRUE(Filtered(m_scene->log, "vb").empty()) << pass;
    }
    // The plain mesh does draw its one triangle.
    CMesh& plain = Named(set, "plain");
    plain.alpha = 1.0f;
    m_scene->log.clear();
    EXPECT_TRUE(plain.Draw(kPassMain, render, *m_scene));
    // The start index is read from the part, as it depends on where the mesh lies in the shared
    // index buffer; the 1 is the triangle count.
    EXPECT_EQ(Filtered(m_scene->log, "vb"),
              (CallLog{"vb1.DrawIndexed(" + std::to_string(plain.GetPart().GetStartIndex()) + ",1)"}));
}

TEST_F(MeshTest, AMeshWithoutTrianglesLeavesTheOthersWithTheirOwnParts)
{
    const Ref data = Model({"first", "second", "third"});
    ASSERT_TRUE(data);
    // The record stays in the model but gives no part. The third mesh is then at index 2 of the
    // model while its part is the second one, so pairing by index would go wrong.
    for (const auto& mesh : data->GetMeshes())
        if (mesh->name == "second")
            mesh->triangles.clear();
    SObjectDrawState owner;
    CMeshSet set;
    MakeSet(data, set, owner);
    ASSERT_EQ(set.GetMeshes().size(), 2u);
    for (const auto& mesh : set.GetMeshes())
        EXPECT_EQ(&mesh->GetPart().GetMesh(), &mesh->GetMesh()) << mesh->GetName();
    EXPECT_EQ(Named(set, "third").GetPart().GetMesh().name, "third");
}

TEST_F(MeshTest, UVScrollWrapsIntoTheUnitRange)
{
    const Ref data = Model({"water"});
    ASSERT_TRUE(data);
    SObjectDrawState owner;
    CMeshSet set;
    MakeSet(data, set, owner);
    CMesh& mesh = *set.GetMeshes().at(0);
    // A reference into the model's record: writing it below changes the speed for the set already
    // built.
    math3d::SFloat2& speed = data->GetMeshes()[0]->uvScroll;
    struct SCase {
        float offset, speed, milliseconds, expected;
    };
    // Speed is in units a second: 0.95 + 1.0 * 0.1 = 1.05 wraps to 0.05, and 0.5 - 2.0 = -1.5
    // wraps to 0.5. An offset of exactly -1 ends at 1, not 0. With speed 0 the offset is not
    // wrapped either, so -0.25 stays.
    const SCase cases[] = {
        {0.95f, 1.0f, 100.0f, 0.05f}, {-0.25f, 1.0f, 0.0f, 0.75f}, {-1.0f, 1.0f, 0.0f, 1.0f},
        {0.5f, -2.0f, 1000.0f, 0.5f}, {-0.25f, 0.0f, 50.0f, -0.25f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.speed << " " << c.milliseconds);
        mesh.uvOffset = {c.offset, c.offset};
        speed = {c.speed, 0.0f};
        set.AdvanceUVScroll(c.milliseconds);
        EXPECT_NEAR(mesh.uvOffset.x, c.expected, 1e-6f);
        // The y speed is 0, so y keeps its exact value even in the rows where x wraps: each axis
        // is handled on its own.
        EXPECT_EQ(mesh.uvOffset.y, c.offset);
    }
}

TEST_F(MeshTest, TracksOfTheMotionByMeshName)
{
    namespace keys = sealengine::keys;
    const Ref data = Model({"body", "hair"});
    ASSERT_TRUE(data);
    SObjectDrawState owner;
    CMeshSet set;
    MakeSet(data, set, owner);
    // Makes one track with an entry for body only; hair has none and shows what a mesh without a
    // track gets.
    const auto tree = [](const char* key, const std::string& value) {
        return std::string("*** ") + key + "\n**** body = " + value + "\n";
    };
    // Key 10 holds all three tracks, key 20 only a new texture frame.
    const std::string text = std::string(keys::kMotionAdditionalData) + "\n* walk\n** \"10\"\n" +
                             tree(keys::kMeshTextureAnimation, "3") + tree(keys::kMeshDiffuseMultiply, "[0.5, 1, 1, 1]") +
                             tree(keys::kMeshAlphaMultiply, "0.5") + "** \"20\"\n" +
                             tree(keys::kMeshTextureAnimation, "7");
    const auto reader = common::CCountedRef<CVuzaEXReader>::Attach(new CVuzaEXReader);
    ASSERT_TRUE(reader->AddFromText("chara\\hero", text)) << text;
    const SEXTree definitions = reader->FindTree("chara\\hero");
    const auto image = modeltool::WriteMOTFile(modeltool::MakeChainMotion(1, 2), 1.0f);
    const auto motion = common::CCountedRef<CMotionData>::Attach(new CMotionData("chara\\hero/walk", nullptr));
    ASSERT_TRUE(motion->Load(image.data(), static_cast<int>(image.size()), definitions.tree));

    CMesh& body = Named(set, "body");
    CMesh& hair = Named(set, "hair");
    // Frame 5 lies before the first key and takes its value, 15 holds 3 without blending towards
    // 7, and 99 keeps the last key's value.
    for (const auto& [frame, expected] : {std::pair{5.0f, 3}, {15.0f, 3}, {20.0f, 7}, {99.0f, 7}}) {
        set.ApplyTextureFrameTrack(frame, motion.Get());
        EXPECT_EQ(body.textureFrame, expected) << frame;
        EXPECT_EQ(hair.textureFrame, 0);
    }
    // The track multiplies the base: 0.5 * 0.5 = 0.25 for body, while hair keeps the base.
    set.ApplyColourTrack(10.0f, {0.5f, 0.5f, 0.5f, 1.0f}, motion.Get());
    EXPECT_EQ(body.diffuseColour.x, 0.25f);
    EXPECT_EQ(hair.diffuseColour.x, 0.5f);
    set.ApplyAlphaTrack(10.0f, 0.8f, motion.Get());
    EXPECT_FLOAT_EQ(body.alpha, 0.4f);
    EXPECT_EQ(hair.alpha, 0.8f);
    // The text has no ambient track, so the base arrives unchanged.
    set.ApplyAmbientTrack(10.0f, {0.1f, 0.2f, 0.3f, 0.4f}, motion.Get());
    EXPECT_EQ(body.ambientColour.y, 0.2f);
    // Without a motion every mesh takes the base.
    set.ApplyTextureFrameTrack(20.0f, nullptr);
    set.ApplyColourTrack(10.0f, {0.5f, 0.5f, 0.5f, 1.0f}, nullptr);
    // The 7 of the last frame does not linger once the motion is gone.
    EXPECT_EQ(body.textureFrame, 0);
    EXPECT_EQ(body.diffuseColour.x, 0.5f);
}

TEST_F(MeshTest, DrawListsTakeNothingBeforeTheBuffersAndBatchEqualMeshes)
{
    const Ref data = Model({"body"});
    ASSERT_TRUE(data);
    m_list = MakeList(*data, false);
    ASSERT_TRUE(m_list);
    // Four objects showing the model; the fifth is translucent.
    std::deque<SObjectDrawState> owners(5);
    // Declared after the owners, so the sets are destroyed before the states they were built for.
    std::deque<CMeshSet> sets(5);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // The world matrices differ on purpose: the position must not keep meshes out of a common
        // batch.
        math3d::MatrixTranslation(owners[i].worldMatrix, {float(i), 0, 0});
        ASSERT_TRUE(sets[i].Build(owners[i], *m_list));
        sets[i].GetMeshes()[0]->alpha = i == 4 ? 0.5f : 1.0f;
    }
    DrawList list;
    // One list serves as both targets, so it receives the mesh whichever of the two the set picks.
    sets[0].SortIntoDrawLists(list, list);
    list.Finish(true);
    EXPECT_TRUE(list.GetSingles().empty());
    // The sets are not built again; they must notice that their list now has buffers.
    ASSERT_TRUE(CreateBuffers(*m_list, *data));

    // Clear lets the same list be filled again. Finish comes after all sets are in, because only
    // then are the equal meshes known.
    const auto collect = [&](bool instancing) {
        list.Clear();
        for (CMeshSet& set : sets)
            set.SortIntoDrawLists(list, list);
        list.Finish(instancing);
        list.Sort();
    };
    collect(true);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    EXPECT_EQ(list.GetBatches()[0].size(), 4u);
    ASSERT_EQ(list.GetSingles().size(), 1u);
    EXPECT_EQ(list.GetSingles()[0], sets[4].GetMeshes()[0].get());
    collect(false);
    EXPECT_TRUE(list.GetBatches().empty());
    EXPECT_EQ(list.GetSingles().size(), 5u);

    // Unequal meshes (a NaN colour is equal to another NaN only) stay single.
    sets[1].GetMeshes()[0]->diffuseColour.x = 0.5f;
    // A plain float comparison finds NaN unequal even to itself and would never batch these two.
    sets[2].GetMeshes()[0]->diffuseColour.y = std::numeric_limits<float>::quiet_NaN();
    sets[3].GetMeshes()[0]->diffuseColour.y = std::numeric_limits<float>::quiet_NaN();
    collect(true);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    EXPECT_EQ(list.GetBatches()[0],
              (std::vector<CMesh*>{sets[2].GetMeshes()[0].get(), sets[3].GetMeshes()[0].get()}));
    EXPECT_EQ(list.GetSingles().size(), 3u);

    // The batch draws once with both world matrices, before the singles.
    SSceneRenderParam render = Render();
    m_scene->log.clear();
    EXPECT_TRUE(list.Draw(kPassMain, render, *m_scene));
    // The batch draws from index 0, one triangle, two instances. Singles 0 and 1 follow; the fifth
    // object is translucent and has no draw in the main pass.
    EXPECT_EQ(Filtered(m_scene->log, "vb"),
              (CallLog{"vb1.DrawInstanced(0,1,2)", "vb1.DrawIndexed(0,1)", "vb1.DrawIndexed(0,1)"}));
}

TEST_F(MeshTest, ABatchOf130DrawsAs64And64And2)
{
    const Ref data = Model({"body"});
    ASSERT_TRUE(data);
    std::deque<SObjectDrawState> owners(130);
    std::deque<CMeshSet> sets(130);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // The first call makes the list and its buffers, and the other 129 sets share them, which
        // lets all the meshes fall into one batch.
        MakeSet(data, sets[i], owners[i]);
        sets[i].GetMeshes()[0]->alpha = 1.0f;
    }
    DrawList list;
    for (CMeshSet& set : sets)
        set.SortIntoDrawLists(list, list);
    list.Finish(true);
    ASSERT_EQ(list.GetBatches().size(), 1u);
    SSceneRenderParam render = Render();
    m_scene->log.clear();
    EXPECT_TRUE(list.Draw(kPassMain, render, *m_scene));
    // 130 = 64 + 64 + 2: each chunk repeats the same index range and only the instance count
    // changes.
    EXPECT_EQ(Filtered(m_scene->log, "vb"),
              (CallLog{"vb1.DrawInstanced(0,1,64)", "vb1.DrawInstanced(0,1,64)", "vb1.DrawInstanced(0,1,2)"}));

    // A refused set-up stops the batch at its first chunk.
    m_scene->modelShaderAnswer = false;
    m_scene->log.clear();
    // The failure is passed up to the caller, and not one of the three chunks reaches the buffer.
    EXPECT_FALSE(list.Draw(kPassMain, render, *m_scene));
    EXPECT_TRUE(Filtered(m_scene->log, "vb").empty());
}

} // namespace
