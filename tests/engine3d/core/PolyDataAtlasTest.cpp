/*
 * Builds models whose small textures can be packed into one shared page, and checks the page
 * material, the moved UVs and the meshes that result. Packing happens in every build with suitable
 * meshes, while merging meshes of equal settings needs a separate switch. Several tests change one
 * object of a working model and expect it to keep its own material beside the page. The later
 * tests leave textures out and look at merging alone: its bone limit, its settings and how it
 * stands up to reapplied definitions.
 */
#include "engine3d/core/PolyMaterial.h"
#include "tests/engine3d/core/PolyDataFixture.h"
#include "tests/support/SurfacePng.h"

#include <algorithm>
#include <tuple>

namespace {

using namespace engine3dtest;
using namespace sealengine;

class PolyDataAtlas : public CPolyDataFixture {
protected:
    // The textures "atlas0.png", ... of the model's folder: 64 x 64, each a
    // checker of its own colour, with the given images added.
    void MakeAtlasTextures(int count, std::vector<obkpack::SPackEntry> more = {})
    {
        static const std::uint8_t colours[][3] = {{220, 40, 40}, {40, 200, 60}, {50, 80, 230}, {240, 200, 30}};
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* c = colours[i % 4];
            ISurface* surface = MakeSurface(64, 64, false, [&](int x, int y, std::uint8_t* p) {
                // Squares are 8 pixels wide and alternate between the full colour and a third of
                // it, so a shifted or turned image is easy to spot in the saved page.
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(light ? c[k] : c[k] / 3);
            });
            // The list was taken by value, so adding to it leaves the caller's alone. The surface
            // is encoded here, which is why it can be released straight afterwards.
            more.push_back({"chara\\hero\\atlas" + std::to_string(i) + ".png.qnt", cgtool::WriteQNT(surface)});
            surface->Release();
        }
        MakeTexturedManager(more);
    }

    // Lists the material numbers in the container's own order, which the tests expect to be
    // ascending.
    static std::vector<std::int32_t> Numbers(const Ref& data)
    {
        std::vector<std::int32_t> numbers;
        for (const auto& [number, material] : data->GetMaterials().GetMaterials())
            numbers.push_back(number);
        return numbers;
    }
};

// The UV set 1 of the atlas model's face as the engine reads it, corner
// order turned around.
constexpr math3d::SFloat2 kFaceUVs[3] = {{0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};

TEST_F(PolyDataAtlas, CandidatesShareAPageMaterialAndMerge)
{
    MakeAtlasTextures(4);
    const SPOLFile file = modeltool::MakeAtlasModel(4);
    const Ref kept = Build(file);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(TakeBoxes().empty());
    // The file's materials all went into the page: only its material is
    // left.
    EXPECT_EQ(Numbers(kept), std::vector<std::int32_t>{1000});
    const CPolyMaterial* page = kept->GetMaterials().Find(1000, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetName(), "Combine(0) Numof(4)");
    EXPECT_TRUE(page->GetTextures().empty());
    EXPECT_FALSE(page->IsMultiMaterial());
    const std::shared_ptr<CGameTexture> texture = page->GetColourTextures().GetTexture(0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(page->GetColourTextures().GetCount(), 1);
    EXPECT_EQ(texture->GetName(), "Combine(0) Numof(4)");
    // Four images of 64 x 64 fill the page as two columns and two rows, which is 128 each way.
    EXPECT_EQ(texture->GetWidth(), 128);
    EXPECT_EQ(texture->GetHeight(), 128);
    const std::string png = testsupport::SaveSurfacePng(texture->GetSurface().Get(), "engine3d_atlas_page");
    EXPECT_FALSE(png.empty());

    // Merge off: every mesh stays, each on its quarter of the page.
    ASSERT_EQ(kept->GetMeshes().size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const CPolyMesh& mesh = *kept->GetMeshes()[k];
        EXPECT_EQ(mesh.name, "o" + std::to_string(k));
        EXPECT_EQ(std::tie(mesh.materialNumber, mesh.subMaterialIndex), std::make_tuple(1000, 0));
        EXPECT_EQ(mesh.combinedCount, 0);
        // Mesh k sits in column k % 2 and row k / 2. For k = 3 both shifts are 0.5, so corner 0 at
        // (0.25, 0.75) becomes (0.25 x 0.5 + 0.5, 0.75 x 0.5 + 0.5) = (0.625, 0.875).
        const float du = 0.5f * static_cast<float>(k % 2);
        const float dv = 0.5f * static_cast<float>(k / 2);
        for (int c = 0; c < 3; ++c) {
            const math3d::SFloat2& uv = mesh.triangles[0].corners[static_cast<std::size_t>(c)].uv1;
            EXPECT_FLOAT_EQ(uv.x, kFaceUVs[c].x * 0.5f + du) << k;
            EXPECT_FLOAT_EQ(uv.y, kFaceUVs[c].y * 0.5f + dv) << k;
        }
    }

    // Two candidates with the merge switch on: one mesh of both faces.
    const Ref merged = Build(modeltool::MakeAtlasModel(2), std::string(), true);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->GetMeshes().size(), 1u);
    const CPolyMesh& mesh = *merged->GetMeshes()[0];
    EXPECT_EQ(std::tie(mesh.materialNumber, mesh.subMaterialIndex), std::make_tuple(1000, 0));
    // Counts the meshes merged into this one without itself, so two meshes made one give 1 and an
    // unmerged mesh gives 0.
    EXPECT_EQ(mesh.combinedCount, 1);
    EXPECT_EQ(mesh.triangles.size(), 2u);
    EXPECT_EQ(merged->GetPolygonCount(), 2);
    EXPECT_EQ(merged->GetMaterials().Find(1000, 0)->GetName(), "Combine(0) Numof(2)");

    // A single candidate's page is dropped: it keeps its own material.
    const Ref single = Build(modeltool::MakeAtlasModel(1), std::string(), true);
    ASSERT_TRUE(single);
    EXPECT_EQ(Numbers(single), std::vector<std::int32_t>{0});
    EXPECT_EQ(single->GetMeshes()[0]->materialNumber, 0);
    // The UV is still the file's own 0.75, so dropping the page must also leave the coordinates
    // unscaled.
    EXPECT_FLOAT_EQ(single->GetMeshes()[0]->triangles[0].corners[1].uv1.x, 0.75f);
}

TEST_F(PolyDataAtlas, MeshesThatCannotUseAPageKeepTheirMaterial)
{
    // The extra images serve the cases below. The pair frame.png and frame[1].png makes an
    // animation, and both are as large as the atlas images, so size is not what keeps that mesh
    // off the page.
    MakeAtlasTextures(3, {{"chara\\hero\\body.png.qnt", Qnt(4, 4)},
                          {"chara\\hero\\light.png.qnt", Qnt(4, 4)},
                          {"chara\\hero\\normal.png.qnt", Qnt(4, 4)},
                          {"chara\\hero\\frame.png.qnt", Qnt(64, 64)},
                          {"chara\\hero\\frame[1].png.qnt", Qnt(64, 64)}});
    // Object o2 of the three is changed; o0 and o1 always make a page.
    struct SCase {
        const char* what;
        std::function<void(SPOLFile&)> change;
        std::string definitions;
    };
    // A UV exactly on the border of the image is already enough to rule a mesh out, as u = 0
    // shows. Each of the other rows gives the material or mesh something that a shared page cannot
    // carry.
    const SCase cases[] = {
        {"u exactly 0", [](SPOLFile& f) { f.objects[2].uv1[0].x = 0.0f; }, ""},
        {"v exactly 1", [](SPOLFile& f) { f.objects[2].uv1[1].y = 0.0f; }, ""},
        {"texture parameter 2.0", [](SPOLFile& f) { f.materials[2].textures[0].parameter1 = 2.0f; }, ""},
        {"a light map", [](SPOLFile& f) { f.materials[2].textures.push_back({"light.png", kPOLLightMap}); }, ""},
        {"a normal texture",
         [](SPOLFile& f) { f.materials[2].textures.push_back({"normal.png", kPOLNormalTexture}); }, ""},
        {"animation frames", [](SPOLFile& f) { f.materials[2].textures[0].name = "frame.png"; }, ""},
        {"UV set 3",
         [](SPOLFile& f) {
             f.objects[2].uv3 = {{0.5f, -0.5f}};
             f.objects[2].cornerBytes = {7};
         },
         ""},
        {"environment mapping", [](SPOLFile& f) { f.objects[2].name = "o2(env)"; }, ""},
        {"a UV scroll", [](SPOLFile&) {}, Rule("o2", {Value(keys::kUVScroll, "[0.5, 0]")})},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SPOLFile file = modeltool::MakeAtlasModel(3);
        c.change(file);
        const Ref data = Build(file, c.definitions);
        ASSERT_TRUE(data);
        // Materials 0 and 1 fold into the page and disappear, while o2 still needs material 2.
        EXPECT_EQ(Numbers(data), (std::vector<std::int32_t>{2, 1000}));
        ASSERT_EQ(data->GetMeshes().size(), 3u);
        // Sorted by material: the page's meshes come last.
        const CPolyMesh& kept = *data->GetMeshes()[0];
        EXPECT_EQ(kept.materialNumber, 2);
        EXPECT_EQ(data->GetMeshes()[2]->materialNumber, 1000);
        // Corner 1 keeps u = 0.75 in each case, because the UV changes in the table touch either
        // another corner or the v of this one. A mesh moved to the page would have a scaled value.
        EXPECT_FLOAT_EQ(kept.triangles[0].corners[1].uv1.x, 0.75f);
        EXPECT_EQ(data->GetMaterials().Find(1000, 0)->GetName(), "Combine(0) Numof(2)");
    }

    // Nothing to pack: no page material at all.
    const Ref none = Build(modeltool::MakeTexturedModel());
    ASSERT_TRUE(none);
    EXPECT_EQ(Numbers(none), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(PolyDataAtlas, FoldedMaterialsGoWhenNoMeshUsesThem)
{
    MakeAtlasTextures(3);
    SPOLFile file = modeltool::MakeAtlasModel(3);
    // Material 0 becomes a multi-material whose children draw with the
    // first two images; the object's two faces use one child each.
    file.materials[0] = SPOLMaterial{"parent", true, {}, {file.materials[0], file.materials[1]}};
    file.objects[0].faces.push_back(file.objects[0].faces[0]);
    file.objects[0].faces[1].subMaterial = 1;
    // Object o2 draws with material 1 as o1 does, but from u = 0: the
    // material stays in use, though its image went into the page for o1.
    // No object draws with material 2: it never folds.
    file.objects[2].material = 1;
    file.objects[2].uv1[0].x = 0.0f;
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    // The parent keeps its number although both children have folded, 1 is held by o2, and 2 was
    // never drawn with.
    EXPECT_EQ(Numbers(data), (std::vector<std::int32_t>{0, 1, 2, 1000}));
    const CPolyMaterial& parent = *data->GetMaterials().GetMaterials().at(0);
    // Folded children leave empty slots instead of being erased, so the positions of the others in
    // the list, which sub-material indices refer to, don't move.
    ASSERT_EQ(parent.GetChildren().size(), 2u);
    EXPECT_FALSE(parent.GetChildren()[0]);
    EXPECT_FALSE(parent.GetChildren()[1]);
    // An emptied slot that Find falls back to is no material.
    EXPECT_EQ(data->GetMaterials().Find(0, 1), nullptr);
    EXPECT_EQ(data->GetMaterials().Find(1, 0)->GetName(), "atlas1");
    // Three meshes use the page but it holds two images: the parent's second child and o1 share
    // atlas1, which is packed once.
    EXPECT_EQ(data->GetMaterials().Find(1000, 0)->GetName(), "Combine(0) Numof(2)");
    std::vector<std::int32_t> used;
    for (const auto& mesh : data->GetMeshes())
        used.push_back(mesh->materialNumber);
    // The parent's object splits into one mesh for each child. With o1 that makes three on the
    // page, and o2 comes first because the meshes are sorted by material number.
    EXPECT_EQ(used, (std::vector<std::int32_t>{1, 1000, 1000, 1000}));
}

// Objects "a" and "b" of material 0 without textures, one face each, whose
// vertices weigh the given bones (four a vertex).
SPOLFile TwoObjects(const std::vector<std::int32_t>& bonesA, const std::vector<std::int32_t>& bonesB)
{
    SPOLFile file;
    file.materials = {SPOLMaterial{"plain", false, {}, {}}};
    for (int i = 0; i < 300; ++i) {
        SPOLBone bone;
        bone.name = "bone" + std::to_string(i);
        // Ids are one more than the bone's place in the list, so the numbers passed in are places
        // and get 1 added when they become weights.
        bone.boneId = i + 1;
        bone.parentId = -1;
        file.bones.push_back(bone);
    }
    for (const auto& [name, bones] : {std::pair{"a", &bonesA}, std::pair{"b", &bonesB}}) {
        SPOLFileObject object;
        object.name = name;
        object.uv1 = {{0.5f, -0.5f}};
        // Runs through the bone list across vertices and faces. Each face takes up to 12 bones, so
        // 200 bones need 17 faces.
        std::size_t next = 0;
        // Runs at least once, so an object has a face even when its bone list is empty.
        do {
            modeltool::AddFace(object, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
            for (std::size_t v = object.vertices.size() - 3; v < object.vertices.size(); ++v) {
                for (int w = 0; w < 4 && next < bones->size(); ++w)
                    object.vertices[v].weights.push_back({(*bones)[next++] + 1, 0.25f, -1});
                // When the list runs out within a face, the remaining vertices hang on bone 0,
                // since a file with bones refuses a vertex without weights. Bone 0 is in the first
                // object's list in each case here, so this never enlarges the union.
                if (object.vertices[v].weights.empty())
                    object.vertices[v].weights.push_back({1, 1.0f, -1});
            }
        } while (next < bones->size());
        file.objects.push_back(object);
    }
    return file;
}

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t count)
{
    std::vector<std::int32_t> bones(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        bones[static_cast<std::size_t>(i)] = first + i;
    return bones;
}

TEST_F(PolyDataAtlas, MergingNeedsEqualSettingsAndRoomForTheBones)
{
    MakeTexturedManager({});
    struct SCase {
        const char* what;
        SPOLFile file;
        std::string definitions;
        std::size_t meshes;
    };
    const std::vector<std::int32_t> two = {0, 1};
    // The first object uses bones 0 to 199 and the second 100 bones from a given start. Starting
    // at 150 ends at 249 and makes a union of 250, which still merges, while starting at 160 makes
    // 260 and keeps two meshes. Shared bones count once: adding up the two lists would give 300
    // each time.
    const SCase cases[] = {
        {"equal", TwoObjects(two, two), "", 1},
        {"bone union 250", TwoObjects(Range(0, 200), Range(150, 100)), "", 1},
        {"bone union 240", TwoObjects(Range(0, 200), Range(140, 100)), "", 1},
        {"bone union 260", TwoObjects(Range(0, 200), Range(160, 100)), "", 2},
        {"shadow values 1.0 and 0.5", TwoObjects(two, two), Rule("b", {Value(keys::kShadowDraw, "0.5")}), 2},
        {"combining not allowed", TwoObjects(two, two), Rule("b", {Value(keys::kCombineAllowed, "0")}), 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Ref data = Build(c.file, c.definitions, true);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->GetMeshes().size(), c.meshes);
        const CPolyMesh& first = *data->GetMeshes()[0];
        EXPECT_EQ(first.combinedCount, c.meshes == 1 ? 1 : 0);
        // The bone list stored with the mesh must match one gathered afresh from its vertices,
        // also after a merge has joined two lists.
        EXPECT_EQ(first.bones, first.CollectBones(data->GetVertices()));
        EXPECT_EQ(data->GetPolygonCount(), static_cast<std::int32_t>(c.file.objects[0].faces.size() +
                                                                      c.file.objects[1].faces.size()));
    }
}

TEST_F(PolyDataAtlas, ReapplyingAMergedDoubleSidedModelKeepsEveryFace)
{
    MakeTexturedManager({});
    SPOLFile file = TwoObjects({0}, {1});
    file.objects[0].name = "a(both)";
    file.objects[1].name = "b(both)";
    modeltool::AddFace(file.objects[1], {0, 1, 0}, {1, 1, 0}, {0, 1, 1});
    // The added face came without weights, so all vertices of this object are set to id 2, which
    // is bone 1.
    for (SPOLVertex& vertex : file.objects[1].vertices)
        vertex.weights = {{2, 1.0f, -1}};
    const Ref data = Build(file, std::string(), true);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->GetMeshes().size(), 1u);
    EXPECT_TRUE(TakeBoxes().empty());
    const auto faces = [&] {
        // A face is recorded as three vertex and three normal indices. Sorting lets the comparison
        // ignore the order of the triangles, though not the order of corners within one.
        std::vector<std::array<std::int32_t, 6>> list;
        for (const SPolyTriangle& t : data->GetMeshes()[0]->triangles) {
            const auto& c = t.corners;
            list.push_back({c[0].vertexIndex, c[1].vertexIndex, c[2].vertexIndex, c[0].normalIndex,
                            c[1].normalIndex, c[2].normalIndex});
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto built = faces();
    // Three faces and their three mirrored copies.
    EXPECT_EQ(built.size(), 6u);
    EXPECT_EQ(data->GetPolygonCount(), 6);
    // Mirrored copies must be replaced on reapplying, not added again, or the six faces would
    // grow. The second pass catches a change that appears only once the first has run.
    for (int pass = 0; pass < 2; ++pass) {
        // Ref gives const access to the data, and reapplying changes it, hence the cast.
        const_cast<CPolyData&>(*data).ReapplyDefinitions(nullptr);
        EXPECT_EQ(faces(), built);
        EXPECT_EQ(data->GetPolygonCount(), 6);
    }
}

} // namespace
