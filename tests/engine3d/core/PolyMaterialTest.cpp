/*
 * Checks how textures named by a POL file become built materials, and how the material map finds
 * and drops them. The build tests put QNT images in the model's folder, build a model through the
 * fixture, then read its materials, memory estimate, text report or error boxes. The map test
 * needs no files: it builds a small tree by hand and removes its nodes one by one, so its later
 * checks rest on the earlier removals.
 */
#include "engine3d/core/Engine3DTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/PolyDataFixture.h"

namespace {

using namespace engine3dtest;
using namespace sealengine;

class PolyMaterials : public CPolyDataFixture {};

SPOLMaterial Material(const std::string& name, std::vector<SPOLTexture> textures,
                      std::vector<SPOLMaterial> children = {})
{
    // The parent flag comes from children before they are moved from; a braced list evaluates left
    // to right.
    return SPOLMaterial{name, !children.empty(), std::move(textures), std::move(children)};
}

TEST_F(PolyMaterials, TexturesLoadFromTheModelsFolder)
{
    MakeTexturedManager({{"chara\\hero\\body.png.qnt", Qnt(256, 128)},
                         {"chara\\hero\\light.png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\normal.png.qnt", Qnt(4, 4)}});
    SPOLFile file = modeltool::MakeTexturedModel();
    // The same image as the colour texture of a second material counts
    // once; an entry without a name is dropped.
    file.materials.push_back(Material("(sprite)again", {{"", kPOLLightMap}, {"body.png", kPOLColourTexture, 2, 3}}));
    // Puts the second object on the added material, so the last mesh is the one checked for the
    // sprite flag.
    file.objects[1].material = 2;
    const Ref data = Build(file);
    ASSERT_TRUE(data);
    EXPECT_TRUE(TakeBoxes().empty());
    const CPolyMaterial* body = data->GetMaterials().Find(0, 0);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetColourTextures().GetTexture(0)->GetWidth(), 256);
    EXPECT_EQ(body->GetLightMap()->GetName(), "chara\\hero\\light.png");
    EXPECT_EQ(data->GetMaterials().Find(1, 0)->GetNormalTexture()->GetWidth(), 4);
    const CPolyMaterial* again = data->GetMaterials().Find(2, 0);
    // Two entries went in; only body.png is left, because the light map had no name.
    EXPECT_EQ(again->GetTextures().size(), 1u);
    EXPECT_EQ(again->GetColourTextureParameters(), (std::pair<float, float>{2.0f, 3.0f}));
    EXPECT_EQ(body->GetColourTextureParameters(), (std::pair<float, float>{1.0f, 1.0f}));
    EXPECT_TRUE(data->GetMeshes().back()->sprite);
    // 256 x 128 x 6, and 4 x 4 x 6 for each of the light map and the normal
    // texture.
    EXPECT_EQ(data->EstimateTextureMemory(), 196608 + 96 + 96);
    // A normal texture anywhere gives every vertex a unit tangent.
    ASSERT_EQ(data->GetTangents().size(), data->GetVertices().size());
    for (const math3d::S3D& t : data->GetTangents())
        EXPECT_NEAR(t.x * t.x + t.y * t.y + t.z * t.z, 1.0f, 1e-5f);

    const std::string report = data->DumpMaterials();
    // Each name is followed by three groups of four lines: colour, light map, normal. A missing
    // texture leaves its four lines empty. rfind with position 0 tests the start of the report
    // only.
    EXPECT_EQ(report.rfind("body\n256\n128\n0\nbody.png\n4\n4\n0\nlight.png\n\n\n\n\nface\n", 0), 0u) << report;
    EXPECT_NE(report.find("\n>eye\n\n\n\n\n\n\n\n\n4\n4\n0\nnormal.png\n>mouth\n"), std::string::npos);
}

TEST_F(PolyMaterials, AMissingTextureFailsTheBuild)
{
    MakeTexturedManager({{"chara\\hero\\body.png.qnt", Qnt(4, 4)}});
    struct SCase {
        std::vector<SPOLTexture> textures;
        std::string message;
    };
    const SCase cases[] = {
        {{{"dark.png", kPOLLightMap}}, FormatString(texts::kLightMapFailed, "chara\\hero\\dark.png")},
        {{{"bump.png", kPOLNormalTexture}}, FormatString(texts::kNormalTextureFailed, "chara\\hero\\bump.png")},
        {{{"bump.png", kPOLNormalTexture}, {"bump_a.png", kPOLNormalCompanion}},
         FormatString(texts::kNormalTextureFailedWithCompanion, "chara\\hero\\bump.png", "chara\\hero\\bump_a.png")},
        {{{"none.png", kPOLColourTexture}}, FormatString(texts::kTextureListFailed, "chara\\hero\\none.png")},
    };
    for (const SCase& c : cases) {
        SPOLFile file = modeltool::MakeSampleModel(4);
        // Deep in the tree: a child's texture fails its parent.
        file.materials[1].children[1].textures = c.textures;
        EXPECT_FALSE(Build(file));
        // Exactly one box per failed build; taking it also clears the record for the next case.
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message});
    }
}

TEST_F(PolyMaterials, FindFallsBackToTheFirstChild)
{
    CPolyMaterialMap map;
    std::unique_ptr<CPolyMaterial> parent =
        CPolyMaterial::Build(Material("p", {}, {Material("c0", {}), Material("c1", {}, {Material("deep", {})})}));
    // Raw pointers are taken now because the parent is moved into the map below.
    CPolyMaterial* deep = parent->GetChildren()[1]->GetChildren()[0].get();
    CPolyMaterial* c1 = parent->GetChildren()[1].get();
    ASSERT_TRUE(map.Insert(3, std::move(parent)));
    EXPECT_FALSE(map.Insert(3, CPolyMaterial::Build(Material("twice", {}))));
    ASSERT_TRUE(map.Insert(4, CPolyMaterial::Build(Material("single", {}))));
    // Material 3 has two children, so sub index 5 falls back to child 0. A material without
    // children answers for itself, and its sub index comes back unchanged, as 9 does below.
    EXPECT_EQ(map.Find(3, 5)->GetName(), "c0");
    EXPECT_EQ(map.ValidSubIndex(3, 5), 0);
    EXPECT_EQ(map.Find(3, 1), c1);
    EXPECT_EQ(map.Find(4, 1)->GetName(), "single");
    EXPECT_EQ(map.ValidSubIndex(4, 9), 9);
    EXPECT_EQ(map.Find(5, 0), nullptr);

    std::string report = map.Find(3, 1)->Dump(1);
    EXPECT_EQ(report.substr(0, 4), ">c1\n");
    // The 16 skipped characters are the four of the name line and twelve empty texture lines.
    EXPECT_EQ(report.substr(16, 7), ">>deep\n");

    map.Remove(deep);
    // Removal empties the slot but keeps it, so the siblings' sub indices do not shift.
    EXPECT_TRUE(c1->GetChildren()[0] == nullptr);
    // A number that does not hold the material is only a wrong hint.
    map.Remove(c1, 4);
    EXPECT_EQ(map.Find(3, 1)->GetName(), "c0");
    EXPECT_EQ(map.ValidSubIndex(3, 1), 0);
    EXPECT_EQ(map.Find(4, 0)->GetName(), "single");
    // This removes c0, the last child. The parent stays under number 3 with only empty slots, so
    // Find gives null while the key remains. Removing a top-level material, as with 4 below,
    // erases its key too.
    map.Remove(map.Find(3, 0), 3);
    EXPECT_EQ(map.Find(3, 0), nullptr);
    ASSERT_TRUE(map.GetMaterials().contains(3));
    map.Remove(map.Find(4, 0), 4);
    EXPECT_EQ(map.Find(4, 0), nullptr);
    EXPECT_FALSE(map.GetMaterials().contains(4));
}

} // namespace
