/*
 * Checks how a material list built from a model's material map answers lookups, and how its
 * materials share textures through one surface cache. The lookup test feeds hand-made records to
 * CPolyMaterial::Build and needs neither images nor a device. The sharing test takes a whole model
 * file through Build, the list and the cache to a fake GPU device that records what it creates.
 * The list fills the cache with entries, BuildAll then creates their textures, and a purge drops
 * them once the list is gone.
 */
#include "engine3d/core/MaterialList.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "tests/engine3d/core/PolyDataFixture.h"
#include "tests/graphics/EngineFixture.h"

#include <algorithm>

namespace {

using namespace engine3dtest;
using namespace sealengine;

class MaterialList : public CPolyDataFixture {
protected:
    // As a fixture member the cache outlives the lists, which are locals of the test bodies.
    CSurfaceTextureCache m_cache;
};

// The third field, the textures, stays empty, so these materials differ just in name, flag and
// children.
SPOLMaterial Named(const std::string& name, bool multi = false, std::vector<SPOLMaterial> children = {})
{
    return SPOLMaterial{name, multi, {}, std::move(children)};
}

TEST_F(MaterialList, FindPicksChildrenAndPairs)
{
    CPolyMaterialMap map;
    // ASSERT_TRUE needs a function returning void, and a failure leaves this lambda but not the
    // test around it.
    const auto add = [&](std::int32_t number, const SPOLMaterial& record) {
        ASSERT_TRUE(map.Insert(number, CPolyMaterial::Build(record)));
    };
    const std::vector<SPOLMaterial> three = {Named("C0"), Named("C1"), Named("C2")};
    add(3, Named("M3", true, three));
    add(4, Named("M4", true, three));
    add(5, Named("M5", true, {Named("C0")}));
    add(6, Named("M6", false, three));
    add(7, Named("M7", true));
    // Two levels deep: N0 has children of its own and N1 has none, which decides how far down a
    // pair lookup goes.
    add(8, Named("M8", true, {Named("N0", true, {Named("G0"), Named("G1")}), Named("N1")}));
    // The atlas step empties child slots; the first one here.
    CPolyMaterial* m4 = map.GetMaterials().at(4).get();
    // The slot stays in place when its child goes, so C1 is still found at index 1.
    ASSERT_TRUE(m4->RemoveChild(m4->GetChildren()[0].get()));

    CMaterialList list;
    ASSERT_TRUE(list.Build(map, &m_cache));
    struct SCase {
        std::int32_t number;
        std::int32_t index;
        bool pair;
        bool found;
        const char* material;
        const char* second;
    };
    // An index outside the children falls back to child 0 and does not wrap: 5 with three children
    // gives C0, where 5 modulo 3 would give C2. If that slot is empty, the material itself is
    // returned, as M4 shows. A pair takes the first two children whatever the flag says, so M6
    // gives C0 and C1. For M8, index 0 reaches N0 and yields its G0 and G1, while N1 at index 1
    // has no children and the pair stays N0 and N1.
    const SCase cases[] = {
        {3, 2, false, true, "C2", nullptr},
        {3, 5, false, true, "C0", nullptr},
        {3, -1, false, true, "C0", nullptr},
        {4, 5, false, true, "M4", nullptr},
        {4, 1, false, true, "C1", nullptr},
        {3, 2, true, true, "C0", "C1"},
        {5, 0, true, true, "C0", nullptr},
        {6, 1, false, true, "M6", nullptr},
        {6, 1, true, true, "C0", "C1"},
        {7, 0, true, true, "M7", nullptr},
        {8, 0, true, true, "G0", "G1"},
        {8, 1, true, true, "N0", "N1"},
        // The pair's first slot is empty: nothing to draw with.
        {4, 5, true, false, nullptr, "C1"},
        {99, 0, false, false, nullptr, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.index << " " << c.pair);
        CMaterial* material = nullptr;
        CMaterial* second = nullptr;
        // The result has to be tested before the pointers are used: the failing pair of M4 still
        // sets second to C1.
        EXPECT_EQ(list.FindMaterial(c.number, c.index, c.pair, material, second), c.found);
        EXPECT_EQ(material ? material->GetName() : std::string(), c.material ? std::string(c.material) : "");
        EXPECT_EQ(second ? second->GetName() : std::string(), c.second ? std::string(c.second) : "");
    }
    EXPECT_FALSE(list.HasExtraTexture());

    // An entry without a material, or no cache, fails.
    ASSERT_TRUE(map.Insert(9, nullptr));
    EXPECT_FALSE(list.Build(map, &m_cache));
    CMaterial lone;
    EXPECT_FALSE(lone.Setup(*map.GetMaterials().at(3), nullptr));
}

TEST_F(MaterialList, MaterialsShareTheSurfaceTexturesOfTheirImages)
{
    MakeTexturedManager({{"chara\\hero\\body.png.qnt", Qnt(8, 8)},
                         {"chara\\hero\\light.png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\normal.png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\tree.png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\tree[1].png.qnt", Qnt(4, 4)},
                         {"chara\\hero\\tree[2].png.qnt", Qnt(4, 4)}});
    // The model brings materials 0 and 1, so the two pushed below are found under 2 and 3.
    SPOLFile file = modeltool::MakeTexturedModel();
    // A second material on body.png, with its own parameters, and one of
    // three animation frames.
    file.materials.push_back(SPOLMaterial{"again", false, {{"body.png", kPOLColourTexture, 2.0f, 3.0f}}, {}});
    file.materials.push_back(SPOLMaterial{"tree", false, {{"tree.png", kPOLColourTexture}}, {}});
    const Ref data = Build(file);
    ASSERT_TRUE(data);

    graphtest::CTestWindow window(64, 48);
    graphtest::CSettings settings;
    testsupport::CFakeGpuDevice::SRecord record;
    // The fake device writes its creations into record, which therefore has to live until the
    // engine is released.
    auto* engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, window.Get(), nullptr, &settings, false,
                                                      std::make_unique<testsupport::CFakeGpuDevice>(record));
    ASSERT_TRUE(engine->CreateIfNeeded());
    {
        // The inner scope ends the list, and with it the materials' hold on the cache entries,
        // before the purge below.
        CMaterialList list;
        ASSERT_TRUE(list.Build(data->GetMaterials(), &m_cache));
        const CMaterial& body = *list.GetMaterials().at(0);
        const CMaterial& again = *list.GetMaterials().at(2);
        ASSERT_TRUE(body.GetTexture(0));
        // Both materials name body.png and get the same texture object, while the colour
        // parameters stay with the material: 2 and 3 here, 1 for body.
        EXPECT_EQ(body.GetTexture(0), again.GetTexture(0));
        EXPECT_EQ(again.GetColourParameter1(), 2.0f);
        EXPECT_EQ(again.GetColourParameter2(), 3.0f);
        EXPECT_EQ(body.GetColourParameter1(), 1.0f);
        EXPECT_TRUE(body.GetLightMap());
        // The normal map is the sub-material's, found through the child.
        EXPECT_FALSE(body.HasExtraTexture());
        EXPECT_TRUE(list.GetMaterials().at(1)->HasExtraTexture());
        EXPECT_TRUE(list.HasExtraTexture());
        const CMaterial& tree = *list.GetMaterials().at(3);
        ASSERT_EQ(tree.GetTextureCount(), 3);
        // Valid frames are 0 to 2. Both -1 and 3 fall back to frame 0.
        EXPECT_EQ(tree.GetTexture(-1), tree.GetTexture(0));
        EXPECT_EQ(tree.GetTexture(3), tree.GetTexture(0));
        EXPECT_NE(tree.GetTexture(2), tree.GetTexture(0));

        // body, light, normal and the three frames.
        EXPECT_EQ(m_cache.GetCount(), 6u);
        // Building the list just registers the entries; a material becomes ready when BuildAll has
        // created its textures.
        EXPECT_FALSE(body.IsReady());
        EXPECT_TRUE(m_cache.BuildAll(engine, false));
        // A second pass finds everything built, so the count below is 6 and not 12.
        EXPECT_TRUE(m_cache.BuildAll(engine, false));
        const auto uploads = std::count_if(record.creations.begin(), record.creations.end(),
                                           [](const std::string& c) { return c.rfind("texture:", 0) == 0; });
        EXPECT_EQ(uploads, 6);
        for (const auto& [number, material] : list.GetMaterials())
            EXPECT_TRUE(material->IsReady()) << number;
    }
    // With the list gone, no material holds the entries any more.
    m_cache.PurgeUnused();
    EXPECT_EQ(m_cache.GetCount(), 0u);
    // The engine goes last, after the cache has let go of the textures created on its device.
    engine->Release();
}

} // namespace
