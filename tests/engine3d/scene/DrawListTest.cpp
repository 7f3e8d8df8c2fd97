// The frame's draw list: its order (opaque by light map and texture, then
// translucent farthest first, depths that are not numbers last) and its
// draws, which stop at the first failure.

#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/DrawList.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using sealengine::CDrawInstance;

// Texture identities: the list compares them and never looks inside.
char g_textures[4];
// A negative number stands for no texture, and 0 to 3 are valid. The pointers are addresses within
// one array, so a higher number is a higher address and the expected orders below can be read as
// numbers.
ITexture* TextureNumber(int n)
{
    return n < 0 ? nullptr : reinterpret_cast<ITexture*>(&g_textures[n]);
}

// Gives fixed answers to what the sort asks, notes its draws and shadow draws, and fails on demand
// through answer.
class CFakeInstance final : public CDrawInstance {
public:
    CFakeInstance(std::string name, bool translucent, float depth, int lightMap = -1, int texture = -1)
        : name(std::move(name)), m_translucent(translucent), m_depth(depth), m_lightMap(lightMap), m_texture(texture)
    {
    }

    bool Draw(int pass, sealengine::SSceneRenderParam&, IGraphEngine&) override
    {
        // Noted before the answer, so a draw that fails still counts as tried.
        drawnIn.push_back(pass);
        return answer;
    }
    bool DrawShadow(sealengine::ShadowMap&, IGraphEngine*) override
    {
        ++shadows;
        return answer;
    }
    bool IsTranslucent() override { return m_translucent; }
    float GetSortDepth() override { return m_depth; }
    // True asks for the main texture and false for the light map.
    ITexture* GetTexture(bool main) override { return TextureNumber(main ? m_texture : m_lightMap); }
    sealengine::CSphereVolume* GetSphereVolume() override { return nullptr; }

    std::string name;
    bool answer = true;
    std::vector<int> drawnIn;
    int shadows = 0;

private:
    bool m_translucent;
    float m_depth;
    int m_lightMap;
    int m_texture;
};

// The list keeps plain pointers, and emplace_back on a deque does not move the elements already
// there. The instances must outlive the list.
std::vector<std::string> SortedNames(std::deque<CFakeInstance>& instances)
{
    sealengine::DrawList list;
    for (CFakeInstance& instance : instances)
        list.AddSingle(&instance);
    list.Sort();
    std::vector<std::string> names;
    for (CDrawInstance* instance : list.GetSingles())
        names.push_back(static_cast<CFakeInstance*>(instance)->name);
    return names;
}

TEST(DrawList, TranslucentInstancesFollowTheOpaqueOnesFarthestFirst)
{
    // A NaN compares false with every number, so a plain comparison of depths would not give the
    // sort a consistent order. Both NaN entries go behind depth 1.0 and, like the pair at 3.0,
    // keep the order in which they were added. The opaque entry comes first whatever its depth of
    // 100.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::deque<CFakeInstance> instances;
    instances.emplace_back("t5", true, 5.0f);
    instances.emplace_back("nan", true, nan);
    instances.emplace_back("t1", true, 1.0f);
    instances.emplace_back("opaque", false, 100.0f);
    instances.emplace_back("t3a", true, 3.0f);
    instances.emplace_back("nan2", true, nan);
    instances.emplace_back("t3b", true, 3.0f);
    EXPECT_EQ(SortedNames(instances),
              (std::vector<std::string>{"opaque", "t5", "t3a", "t3b", "t1", "nan", "nan2"}));
}

// Light maps decide where both have one; an instance without a light map
// comes before those with one, so that the order stays transitive.
TEST(DrawList, OpaqueInstancesGroupByLightMapThenTexture)
{
    // Those without a light map come first: none, which has no texture either, then textures 1 and
    // 2. Light map 0 follows with textures 1 and 3, then light map 1, where two equal entries keep
    // the order in which they were added.
    std::deque<CFakeInstance> instances;
    instances.emplace_back("lm1-t0", false, 0.0f, 1, 0);
    instances.emplace_back("t2", false, 0.0f, -1, 2);
    instances.emplace_back("lm0-t3", false, 0.0f, 0, 3);
    instances.emplace_back("t1", false, 0.0f, -1, 1);
    instances.emplace_back("lm0-t1", false, 0.0f, 0, 1);
    instances.emplace_back("lm1-t0-again", false, 0.0f, 1, 0);
    instances.emplace_back("none", false, 0.0f);
    EXPECT_EQ(SortedNames(instances), (std::vector<std::string>{"none", "t1", "t2", "lm0-t1", "lm0-t3", "lm1-t0",
                                                                "lm1-t0-again"}));
}

TEST(DrawList, DrawsAndShadowsStopAtTheFirstFailure)
{
    std::deque<CFakeInstance> instances;
    for (const char* name : {"a", "b", "c"})
        instances.emplace_back(name, false, 0.0f);
    sealengine::DrawList list;
    for (CFakeInstance& instance : instances)
        list.AddSingle(&instance);
    sealengine::SSceneRenderParam render;
    // The fakes never touch the engine or the map: stand-ins by address.
    alignas(16) char storage[16];
    auto* engine = reinterpret_cast<IGraphEngine*>(storage);
    auto& map = *reinterpret_cast<sealengine::ShadowMap*>(storage);
    EXPECT_TRUE(list.Draw(4, render, *engine));
    EXPECT_TRUE(list.DrawShadows(map, *engine));
    // With b failing, the second round reaches a and b but not c. So a has passes 4 and 5, c has
    // only pass 4, and c's shadow count stays at 1 from the first round.
    instances[1].answer = false;
    EXPECT_FALSE(list.Draw(5, render, *engine));
    EXPECT_FALSE(list.DrawShadows(map, *engine));
    EXPECT_EQ(instances[0].drawnIn, (std::vector<int>{4, 5}));
    EXPECT_EQ(instances[2].drawnIn, (std::vector<int>{4}));
    EXPECT_EQ(instances[2].shadows, 1);
    // Drops the pointers only, as the instances belong to the deque.
    list.Clear();
    EXPECT_TRUE(list.GetSingles().empty());
}

} // namespace
