/*
 * Tests the sprite that shows a 3-D layer through a plug-in, together with the manager that hands
 * plug-ins to parts. A sprite asks the 3-D engine for a plug-in and has it bound to its part
 * number; the manager then finds the part's sprite through the scene and attaches the plug-in to
 * the engine sprite. Fakes stand in for the engine, the plug-in and at first the scene, and they
 * count references, bindings and live plug-ins. The last test runs the manager on real parts.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/LayerPluginEngine.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/ComponentList3DLayers.h"
#include "parts/core/DrawD3DPluginManager.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/3DLayerSprite.h"
#include "platform/TextCodec.h"
#include "tests/parts/core/PartsStackFixture.h"
#include "tests/parts/sprites/Fake3DEngine.h"
#include "tests/parts/sprites/SpriteFixture.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using partsengine::C3DLayerSprite;
using partsengine::CDrawD3DPluginManager;
using spritetest::CFake3DEngine;
using spritetest::CFakePlugin;

// Parts by number: each either a 3-D layer part (with its sprite) or
// another kind (null).
class CFakeScene final : public partsengine::I3DLayerScene {
public:
    ~CFakeScene() { Clear(); }
    void Clear()
    {
        // The map owns one reference to each sprite put into it and gives it back here; null
        // entries stand for parts of other kinds.
        for (auto& [number, sprite] : parts)
            if (sprite)
                sprite->Release();
        parts.clear();
    }
    bool HasPart(int number) override { return parts.count(number) != 0; }
    // Answers null both for a missing part and for one of another kind, so the manager needs
    // HasPart to tell the two apart.
    C3DLayerSprite* Get3DLayerSprite(int number) override
    {
        // Each lookup is noted, so a test can check which parts were visited and in what order.
        asked.push_back(number);
        const auto found = parts.find(number);
        return found == parts.end() ? nullptr : found->second;
    }
    std::vector<int> GetPartNumbers() override
    {
        // A map iterates by rising key, so the numbers come out sorted.
        std::vector<int> numbers;
        for (const auto& entry : parts)
            numbers.push_back(entry.first);
        return numbers;
    }

    std::map<int, C3DLayerSprite*> parts;
    std::vector<int> asked;
};

std::string LayerMessage(const std::string& what)
{
    // The heading and the message are joined in code page 932 and converted together, because the
    // log on stderr is compared as UTF-8.
    return platform::Cp932ToUtf8("\x81\x79\x82\x52\x82\x63\x83\x8c\x83\x43\x83\x84\x83\x70\x81\x5b\x83\x63\x81\x7a" +
                                 what);
}
// "プラグインの作成に失敗しました。"
const std::string kCreateFailed = "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8"
                                  "\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "プラグインのバインドに失敗しました。"
const std::string kBindFailed = "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x83\x6f\x83\x43\x83\x93\x83\x68"
                                "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "プラグインのアンバインドに失敗しました"
const std::string kUnbindFailed = "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x83\x41\x83\x93\x83\x6f\x83\x43"
                                  "\x83\x93\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n";

class LayerSprite3D : public spritetest::CSpriteTest {
protected:
    // Part 5 shows a 3-D layer, part 6 a button.
    void SetUp() override
    {
        // The base is set up before the sprites are made. Each new sprite's first reference passes
        // to the scene, which releases it in Clear.
        CSpriteTest::SetUp();
        m_scene.parts[5] = new C3DLayerSprite(5);
        m_scene.parts[6] = nullptr;
        m_manager.SetScene(&m_scene);
    }
    // The parts go while the 3-D engine still holds their plug-ins.
    void TearDown() override
    {
        m_scene.Clear();
        CSpriteTest::TearDown();
    }
    C3DLayerSprite& Layer() { return *m_scene.parts[5]; }

    static std::string Logged(const std::function<void()>& run)
    {
        // Takes whatever is written to stderr while run works, so checks inside the lambda and the
        // log are tested by one call.
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }

    CDrawD3DPluginManager m_manager;
    CFakeScene m_scene;
    // Declared after the manager it is built with, and so destroyed before the scene. That is why
    // TearDown empties the scene by hand while the engine still exists.
    CFake3DEngine m_engine{m_manager};
};

TEST_F(LayerSprite3D, APluginIsMadeBoundAndHandedToThePartsEngineSprite)
{
    C3DLayerSprite& layer = Layer();
    EXPECT_EQ(layer.GetType(), 27);
    EXPECT_EQ(layer.GetPluginIndex(), -1);
    // Without plug-in, releasing answers true and drops the engine sprite.
    ASSERT_TRUE(layer.GetSpriteSurface().CreateColorSurface(1, 1));
    EXPECT_TRUE(layer.ReleasePlugin());
    EXPECT_FALSE(layer.HasSprite());

    ASSERT_TRUE(layer.CreatePlugin());
    EXPECT_EQ(layer.GetPluginIndex(), 0);
    EXPECT_EQ(layer.GetDrawPlugin(), m_engine.Plugin(0));
    // Nobody called CreateColorSurface since the release, so CreatePlugin itself made the 1 by 1
    // engine sprite that carries the plug-in.
    EXPECT_EQ(layer.GetSpriteSurface().GetWidth(), 1);
    // One reference is there from the start, and the engine sprite holds the second.
    EXPECT_EQ(m_engine.Plugin(0)->references, 2);
    layer.ClearChanged();
    EXPECT_EQ(m_engine.Plugin(0)->builds, 1);
    // Never hit, no size.
    EXPECT_FALSE(layer.HitTest(0.5f, 0.5f, partsengine::CPartsModelBlender(), false));
    EXPECT_EQ(layer.GetWidth(), 0);
    EXPECT_EQ(layer.GetHeight(), 0);

    // A second creation unbinds and releases the first plug-in.
    CFakePlugin* first = m_engine.Plugin(0);
    EXPECT_EQ(first->references, 2);
    ASSERT_TRUE(layer.CreatePlugin());
    EXPECT_EQ(layer.GetPluginIndex(), 1);
    EXPECT_EQ(m_engine.LivePlugins(), 1);
    // The map goes from plug-in index to part number: only plug-in 1 is bound, to part 5, and the
    // entry of plug-in 0 is gone.
    EXPECT_EQ(m_engine.bound, (std::map<int, int>{{1, 5}}));
    EXPECT_EQ(layer.GetDrawPlugin(), m_engine.Plugin(1));

    // The engine refusing to unbind keeps the plug-in and the engine sprite.
    m_engine.unbinds = false;
    // A refused unbinding must leave the index at 1, so that the release can be tried again once
    // the engine agrees.
    EXPECT_EQ(Logged([&] { EXPECT_FALSE(layer.ReleasePlugin()); }), LayerMessage(kUnbindFailed));
    EXPECT_EQ(layer.GetPluginIndex(), 1);
    EXPECT_TRUE(layer.HasSprite());
    m_engine.unbinds = true;
    EXPECT_TRUE(layer.ReleasePlugin());
    EXPECT_EQ(m_engine.LivePlugins(), 0);
    EXPECT_FALSE(layer.HasSprite());
}

TEST_F(LayerSprite3D, FailuresAreLoggedAndLeaveNoPluginBehind)
{
    C3DLayerSprite& layer = Layer();
    m_engine.creates = false;
    EXPECT_EQ(Logged([&] { EXPECT_FALSE(layer.CreatePlugin()); }), LayerMessage(kCreateFailed));
    EXPECT_EQ(layer.GetPluginIndex(), -1);
    m_engine.creates = true;
    m_engine.binds = false;
    // Here the plug-in was already made when the binding failed, so it has to be released again;
    // the count of live plug-ins below checks that.
    EXPECT_EQ(Logged([&] { EXPECT_FALSE(layer.CreatePlugin()); }), LayerMessage(kBindFailed));
    EXPECT_EQ(layer.GetPluginIndex(), -1);
    EXPECT_EQ(m_engine.LivePlugins(), 0);
    // No 3-D engine at all.
    SetLayerPluginEngine(nullptr);
    // A missing engine gives the same message as an engine that refuses to create.
    EXPECT_EQ(Logged([&] { EXPECT_FALSE(layer.CreatePlugin()); }), LayerMessage(kCreateFailed));
    SetLayerPluginEngine(&m_engine);
}

TEST_F(LayerSprite3D, RecordsCarryTheLayersState)
{
    C3DLayerSprite& layer = Layer();
    // Without a plug-in the record is a single byte, the false flag, with no state after it.
    EXPECT_EQ(spritetest::Saved(layer), (std::vector<std::uint8_t>{0}));
    auto* other = new C3DLayerSprite(8);
    const std::vector<std::uint8_t> none{0};
    fileimage::CFileImageAnalyser noneReader(none.data(), none.data() + none.size());
    ASSERT_TRUE(other->Load(40, noneReader, false));
    EXPECT_EQ(other->GetPluginIndex(), -1);

    ASSERT_TRUE(layer.CreatePlugin());
    const auto bytes = spritetest::Saved(layer);
    fileimage::CFileImageMaker expected;
    expected.WriteBool(true);
    // The flag is followed by the 32-bit state of the plug-in, which the fake engine gives as
    // 1000.
    expected.WriteInt32(1000);
    EXPECT_EQ(bytes, expected.GetImage());
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(other->Load(40, reader, false));
    // Loading does not share plug-in 0 of the first layer: it makes a second one, binds it to part
    // 8 and hands it the stored state.
    EXPECT_EQ(other->GetPluginIndex(), 1);
    EXPECT_EQ(m_engine.loadedStates, std::vector<int>{1000});
    EXPECT_EQ(m_engine.bound.at(1), 8);
    // A record that ends early fails.
    fileimage::CFileImageAnalyser empty(bytes.data(), bytes.data());
    EXPECT_FALSE(other->Load(40, empty, false));
    // Loading a record without plug-in releases the one there.
    fileimage::CFileImageAnalyser again(none.data(), none.data() + none.size());
    ASSERT_TRUE(other->Load(40, again, false));
    // The plug-in that remains is the one of the first layer, which the load on the other sprite
    // must not touch.
    EXPECT_EQ(m_engine.LivePlugins(), 1);
    // This sprite was never put into the scene, so the test gives back the reference itself.
    other->Release();
}

TEST_F(LayerSprite3D, TheManagerServesOnly3DLayerPartsAndDetachesFromTheHolder)
{
    // Lives on the stack with one reference of its own. Each sprite must let go of it before the
    // test ends, since the scene's parts are only freed later in TearDown.
    CFakePlugin plugin;
    // A button takes nothing but answers true; a missing part is false.
    EXPECT_TRUE(m_manager.AddPlugin(6, &plugin));
    EXPECT_FALSE(m_manager.AddPlugin(7, &plugin));
    // The count did not move, so the button's true answer came without taking the plug-in.
    EXPECT_EQ(plugin.references, 1);
    // A 3-D layer part without an engine sprite cannot take it.
    EXPECT_FALSE(m_manager.AddPlugin(5, &plugin));

    // Parts 7 and 9 are 3-D layer parts with engine sprites; only 9 holds P.
    m_scene.parts[7] = new C3DLayerSprite(7);
    m_scene.parts[9] = new C3DLayerSprite(9);
    ASSERT_TRUE(m_scene.parts[7]->GetSpriteSurface().CreateColorSurface(1, 1));
    ASSERT_TRUE(m_scene.parts[9]->GetSpriteSurface().CreateColorSurface(1, 1));
    ASSERT_TRUE(m_manager.AddPlugin(9, &plugin));
    EXPECT_EQ(plugin.references, 2);
    // Cleared so that the lookups made by AddPlugin do not mix with those of the detaching.
    m_scene.asked.clear();
    EXPECT_TRUE(m_manager.DetachPluginEverywhere(&plugin));
    // The parts are asked in the order of their numbers, past the button and the layers that hold
    // nothing, until 9 gives up the plug-in.
    EXPECT_EQ(m_scene.asked, (std::vector<int>{5, 6, 7, 9}));
    EXPECT_EQ(plugin.references, 1);
    EXPECT_EQ(m_scene.parts[9]->GetDrawPlugin(), nullptr);
    // With no holder left, a second detach answers false.
    EXPECT_FALSE(m_manager.DetachPluginEverywhere(&plugin));

    ASSERT_TRUE(m_manager.AddPlugin(7, &plugin));
    EXPECT_TRUE(m_manager.RemovePlugin(7));
    EXPECT_EQ(plugin.references, 1);
    EXPECT_FALSE(m_manager.RemovePlugin(8));

    // Counted, never deleted.
    EXPECT_EQ(m_manager.Release(), 0);
    EXPECT_EQ(m_manager.Release(), 0);
    EXPECT_EQ(m_manager.AddRef(), 1);
    EXPECT_TRUE(m_manager.AddPlugin(6, &plugin));
    // Without a scene every answer is false.
    m_manager.SetScene(nullptr);
    EXPECT_FALSE(m_manager.AddPlugin(6, &plugin));
    EXPECT_FALSE(m_manager.RemovePlugin(6));
    EXPECT_FALSE(m_manager.DetachPluginEverywhere(&plugin));
    m_manager.SetScene(&m_scene);
}

using LayerParts3D = partstest::PartsStackTest;

// The manager on a scene's real parts: plain parts whose state 1 is a 3-D
// layer sprite, and one that shows a CG.
TEST_F(LayerParts3D, TheManagerFindsTheLayerAsTheSpriteOfStateOne)
{
    // Adapts the real component list to the scene interface and must outlive the manager's use of
    // it.
    partsengine::CComponentList3DLayers layers(List());
    CDrawD3DPluginManager manager;
    manager.SetScene(&layers);
    auto layerOf = [&](int number) {
        // Type 27 is the one C3DLayerSprite reports, which is what makes the static cast valid.
        // The 1 by 1 surface is needed because the manager cannot attach a plug-in to a layer
        // without an engine sprite.
        auto* layer = static_cast<C3DLayerSprite*>(Part(number)->EnsurePartsView()->EnsureSprite(27, 1));
        EXPECT_TRUE(layer->GetSpriteSurface().CreateColorSurface(1, 1));
        return layer;
    };
    C3DLayerSprite* seven = layerOf(7);
    C3DLayerSprite* nine = layerOf(9);
    EXPECT_EQ(nine->GetPartNumber(), 9);
    ASSERT_NE(Part(6)->EnsurePartsView(), nullptr);
    // A 3-D layer in state 2 is not the part's layer.
    Part(8)->EnsurePartsView()->EnsureSprite(27, 2);

    CFakePlugin plugin;
    EXPECT_TRUE(manager.AddPlugin(6, &plugin));
    // Part 8 exists but has no layer in state 1, so it is treated like the part of another kind:
    // true, with nothing taken.
    EXPECT_TRUE(manager.AddPlugin(8, &plugin));
    EXPECT_FALSE(manager.AddPlugin(10, &plugin));
    // Looking up a missing part through the manager must not make it.
    EXPECT_EQ(List().FindComponent(10), nullptr);
    EXPECT_EQ(plugin.references, 1);
    ASSERT_TRUE(manager.AddPlugin(9, &plugin));
    EXPECT_EQ(nine->GetDrawPlugin(), &plugin);
    EXPECT_TRUE(manager.DetachPluginEverywhere(&plugin));
    EXPECT_EQ(nine->GetDrawPlugin(), nullptr);
    EXPECT_EQ(seven->GetDrawPlugin(), nullptr);
    EXPECT_EQ(plugin.references, 1);
    EXPECT_FALSE(manager.DetachPluginEverywhere(&plugin));
}

} // namespace
