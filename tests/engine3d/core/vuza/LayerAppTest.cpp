/*
 * Tests the layer application from three sides: its own C++ interface, the library functions
 * called by number through Call, and the parts functions called through Parts. A test makes layers
 * directly or by asking a part for one, changes them from one side and reads the effect from
 * another, such as the plugin a part's sprite holds or the count of live layers. Layer numbers are
 * reused after a deletion, so the expected numbers depend on the order of the calls before them.
 */
#include "engine3d/core/vuza/LayerTexts.h"
#include "engine3d/scene/Instance.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/PartsStateEnvelope.h"
#include "parts/core/PartsStateImage.h"
#include "tests/engine3d/core/vuza/LayerAppFixture.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "vm/tarnvm/PageTable.h"

#include <algorithm>

namespace {

using layertest::LayerAppTest;
using layertest::Result;
using testsupport::CLibraryCaller;
using Bytes = std::vector<std::uint8_t>;

TEST_F(LayerAppTest, LayersTakeTheLowestFreeNumberAndTheFirstLooksForTheArchive)
{
    EXPECT_EQ(App().CreateLayer(), 0);
    EXPECT_EQ(App().CreateLayer(), 1);
    EXPECT_EQ(App().CreateLayer(), 2);
    // The game has no "3D.obk": said once, and the layers are made.
    EXPECT_EQ(Notices(), std::vector<std::string>{sealengine::layertexts::kArchiveOpenFailed});
    ASSERT_NE(App().GetResourceManager(), nullptr);
    EXPECT_TRUE(App().DeleteLayer(1));
    EXPECT_EQ(App().GetScene(1), nullptr);
    EXPECT_EQ(App().CreateLayer(), 1);
    EXPECT_EQ(App().CreateLayer(), 3);
    EXPECT_TRUE(App().DeleteLayer(3));
    EXPECT_TRUE(App().DeleteLayer(3)) << "an empty slot";
    EXPECT_FALSE(App().DeleteLayer(-1));
    EXPECT_FALSE(App().DeleteLayer(4));
    // Deleting layer 3 empties its slot but does not drop it: the count stays at 4, a second
    // deletion of 3 still succeeds, and 4 is the first number out of range.
    EXPECT_EQ(App().GetLayerSlotCount(), 4);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(LayerAppTest, TheApplicationStepsItsLayersAsAModelOfTheModelEngine)
{
    zudodo::CZudodoModelEngine& models = *GetZudodoModelEngine();
    EXPECT_TRUE(models.GetModels().empty()) << "before the first layer";
    const int layer = App().CreateLayer();
    ASSERT_EQ(models.GetModels().size(), 1u);
    m_frame->MainSystem().time = 5000;
    CLibraryCaller zudodoCaller(zudodo::ZudodoModelEngineDispatch);
    EXPECT_EQ(zudodoCaller.Call(0, {}), Result::Bool(true));
    // The step is the time between two runs of function 0, here 5040 - 5000 = 40; the run before
    // gives the layer its starting time.
    m_frame->MainSystem().time = 5040;
    EXPECT_EQ(zudodoCaller.Call(0, {}), Result::Bool(true));
    EXPECT_EQ(Scene(layer).GetFrameStep(), 40);
    // The model engine outlives the application, so the application has to leave the engine's list
    // on its way out; otherwise the list would keep an entry for a destroyed object.
    DestroyVuzaEngineApp();
    EXPECT_TRUE(models.GetModels().empty()) << "the application left";
    EXPECT_EQ(GetLayerPluginEngine(), nullptr);
    ASSERT_TRUE(CreateVuzaEngineApp(m_supplier));
}

// Parts 5 and 6 show layers 0 and 1.
TEST_F(LayerAppTest, DrawModeZeroTakesEveryLayerOutOfThePartsAndModeOnePutsThemBack)
{
    ASSERT_EQ(LayerPart(5), 0);
    ASSERT_EQ(LayerPart(6), 1);
    IDrawD3DPlugin* five = LayerSprite(5)->GetDrawPlugin();
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(Call(184, {I(0)}), Result::Int(0));
    // The mode is given for layer 1 only, yet part 5, which shows layer 0, loses its plugin too.
    EXPECT_EQ(Call(183, {I(1), I(0)}), Result::Bool(true));
    EXPECT_EQ(LayerSprite(5)->GetDrawPlugin(), nullptr);
    EXPECT_EQ(LayerSprite(6)->GetDrawPlugin(), nullptr);
    EXPECT_EQ(Call(183, {I(0), I(1)}), Result::Bool(true));
    EXPECT_EQ(LayerSprite(5)->GetDrawPlugin(), five);
    EXPECT_NE(LayerSprite(6)->GetDrawPlugin(), nullptr);
    // Both parts got their plugins back, but the mode itself is stored per layer: layer 0 answers
    // 1 and layer 1 still 0.
    EXPECT_EQ(Call(184, {I(0)}), Result::Int(1));
    EXPECT_EQ(Call(184, {I(1)}), Result::Int(0));

    // Without a device to draw with, the switch fails and says so.
    App().ReleaseResources();
    EXPECT_EQ(Call(183, {I(1), I(2)}), Result::Bool(false));
    EXPECT_EQ(Notices().back(), sealengine::layertexts::kDrawModeSwitchFailed);
    // A failed switch keeps the old mode, so layer 1 answers 0 and not the 2 it was asked for.
    EXPECT_EQ(Call(184, {I(1)}), Result::Int(0));
    EXPECT_EQ(Call(183, {I(7), I(1)}), Result::Bool(false));
}

TEST_F(LayerAppTest, ThreeDLayerPartsMakeBindAndReleaseRealLayers)
{
    // A part is not a layer until asked.
    EXPECT_EQ(Parts(779, {I(7), I(1)}), Result::Int(-1));
    ASSERT_EQ(LayerPart(6), 0);
    EXPECT_EQ(LiveLayers(), 1);
    // Twice leaves one layer: the first went before the second came.
    ASSERT_EQ(LayerPart(6), 0);
    EXPECT_EQ(LiveLayers(), 1);
    ASSERT_NE(LayerSprite(6)->GetDrawPlugin(), nullptr);
    EXPECT_EQ(Parts(780, {I(6), I(1)}), Result::Bool(true));
    EXPECT_EQ(LiveLayers(), 0);
    EXPECT_EQ(Parts(779, {I(6), I(1)}), Result::Int(-1));
    EXPECT_EQ(Parts(780, {I(6), I(1)}), Result::Bool(true)) << "nothing left to release";

    // Deleting a layer from the engine's side takes it out of its part.
    ASSERT_EQ(LayerPart(8), 0);
    ASSERT_NE(LayerSprite(8)->GetDrawPlugin(), nullptr);
    EXPECT_TRUE(App().DeleteLayer(0));
    // The sprite must give up its plugin along with the layer, or the next draw would reach a
    // deleted scene.
    EXPECT_EQ(LayerSprite(8)->GetDrawPlugin(), nullptr);
}

TEST_F(LayerAppTest, ALayerTravelsWithThePartsStateAndADamagedOneLeavesNothingBehind)
{
    const int layer = LayerPart(9);
    ASSERT_EQ(Call(133, {I(layer), F(1), F(2), F(3)}), Result::Bool(true));
    ASSERT_EQ(Call(134, {I(layer), F(-30)}), Result::Bool(true));
    ASSERT_EQ(Call(187, {I(layer), I(1)}), Result::Bool(true));
    ASSERT_EQ(Call(227, {I(layer), B(false)}), Result::Bool(true));
    partsengine::CGUIEngine& engine = *partsengine::GetGUIEngine();

    // 797, then 799, then 797 again: the same array.
    const std::int32_t first = m_caller.NewArray(tarnvm::typecode::Int);
    const std::int32_t second = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Parts(797, {m_caller.RefArray(first)}), Result::Bool(true));
    // Moves the camera off the saved position, so a z of 3 after the load can have come only from
    // the array.
    ASSERT_EQ(Call(133, {I(layer), F(0), F(0), F(0)}), Result::Bool(true));
    ASSERT_EQ(Parts(799, {m_caller.RefArray(first)}), Result::Bool(true));
    EXPECT_EQ(LiveLayers(), 1) << "the loaded part's layer replaced the old one";
    const int loaded = Parts(779, {I(9), I(1)}).value;
    ASSERT_NE(loaded, -1);
    EXPECT_EQ(Scene(loaded).Settings().camera.position.z, 3.0f);
    // The angle of -30 is stored wrapped: -30 + 360 = 330.
    EXPECT_EQ(Scene(loaded).Settings().camera.yaw, 330.0f);
    EXPECT_FALSE(Scene(loaded).IsThreadLoading());
    EXPECT_NE(LayerSprite(9)->GetDrawPlugin(), nullptr);
    ASSERT_EQ(Parts(797, {m_caller.RefArray(second)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntsOf(second), m_caller.IntsOf(first));

    // Every cut inside the layer's image fails the whole load.
    fileimage::CFileImageMaker layerImage;
    // The layer is also saved alone, to find where its bytes lie inside the parts image. The
    // search works because they stand there unchanged and the image is not yet compressed.
    ASSERT_TRUE(App().SaveLayerState(loaded, layerImage));
    const Bytes image = partsengine::MakePartsStateImage(engine, false);
    const auto at = std::search(image.begin(), image.end(), layerImage.GetImage().begin(), layerImage.GetImage().end());
    ASSERT_NE(at, image.end());
    const std::size_t start = static_cast<std::size_t>(at - image.begin());
    tarnvm::CPageTable& table = m_caller.Table();
    // The first cut keeps none of the layer's bytes and the last lacks just one. Each shortened
    // image is compressed as a whole, so the damage lies in the layer's data and not in the
    // packing.
    for (std::size_t size = start; size < start + layerImage.GetImage().size(); ++size) {
        const std::int32_t page = table.NewArrayPage(tarnvm::typecode::Int, -1, 0);
        ASSERT_TRUE(partsengine::CompressPartsImage(Bytes(image.begin(), image.begin() + std::ptrdiff_t(size)),
                                                    table.GetArrayPage(page)));
        ASSERT_FALSE(partsengine::LoadPartsState(engine, table.GetArrayPage(page))) << size;
        // A failed load must leave the engine as it was: the state saves to the same bytes as
        // before, and the layer count shows that no half-read layer stayed alive.
        ASSERT_EQ(partsengine::MakePartsStateImage(engine, false), image) << size;
        ASSERT_EQ(LiveLayers(), 1) << size;
    }
    EXPECT_NE(LayerSprite(9)->GetDrawPlugin(), nullptr);
}

TEST_F(LayerAppTest, ALayersInstancesTravelWithThePartsState)
{
    const int layer = LayerPart(9);
    sealengine::CLayerScene& scene = Scene(layer);
    sealengine::CInstanceTable& table = scene.GetInstances();
    for (int i = 0; i < 3; ++i)
        table.Create(&scene.GetDetection());
    const auto lines = table.Get(0);
    lines->SetType(sealengine::CInstance::kLineList);
    EXPECT_FALSE(lines->SetName("grid"));
    lines->AddLine({1, 2, 3}, 0xFF00FF00, {4, 5, 6}, 0xFFFF0000);
    lines->SetPosition({7, 8, 9});
    table.Get(2)->userFlag = true;
    // Leaves a hole between two instances. After the load slot 1 must still be empty and the last
    // instance still at 2, so the count remains 3.
    table.Release(1);

    const std::int32_t saved = m_caller.NewArray(tarnvm::typecode::Int);
    ASSERT_EQ(Parts(797, {m_caller.RefArray(saved)}), Result::Bool(true));
    table.Release(0);
    // With the grid gone and a plain instance made, the name and the line found later can come
    // only from the load.
    table.Create(&scene.GetDetection());
    ASSERT_EQ(Parts(799, {m_caller.RefArray(saved)}), Result::Bool(true));
    const int loaded = Parts(779, {I(9), I(1)}).value;
    ASSERT_NE(loaded, -1);
    // Taken from the loaded scene, since scene and table refer to the layer that the load
    // replaced.
    sealengine::CInstanceTable& back = Scene(loaded).GetInstances();
    ASSERT_EQ(back.GetCount(), 3);
    ASSERT_TRUE(back.Get(0));
    EXPECT_FALSE(back.Get(1));
    EXPECT_EQ(back.Get(0)->GetName(), "grid");
    ASSERT_EQ(back.Get(0)->debugLines.size(), 1u);
    EXPECT_EQ(back.Get(0)->debugLines[0].endColour, 0xFFFF0000u);
    EXPECT_EQ(back.Get(0)->GetPosition().z, 9.0f);
    EXPECT_TRUE(back.Get(2)->userFlag);
}

// Part 2 shows layer 0 between two CG parts; three frames are built and
// drawn.
TEST_F(LayerAppTest, ALayerPartIsBuiltAndDrawnEachFrameInItsPlaceAmongTheParts)
{
    partsengine::CGUIScene& scene = partsengine::GetGUIEngine()->GetMainScene();
    for (const auto& [number, z] : {std::pair{1, 1}, std::pair{3, 3}}) {
        partsengine::CGUIComponent* part = scene.GetComponent(number);
        ASSERT_TRUE(part->EnsurePartsView()->SetCG("a", 0, 1));
        part->EditModel().SetZ(z);
    }
    ASSERT_EQ(LayerPart(2), 0);
    // The layer part is made after the two CG parts but gets the middle Z, so its place in the
    // list cannot come from the order of making.
    scene.GetComponent(2)->EditModel().SetZ(2);
    ASSERT_EQ(Call(183, {I(0), I(1)}), Result::Bool(true));
    IGraphEngine* graphs = m_frame->MainSystem().graphEngine;
    for (int frame = 0; frame < 3; ++frame) {
        m_frame->Update(16);
        ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
        ASSERT_NE(list, nullptr);
        std::vector<IDrawD3DPlugin*> plugins;
        // Starts one past the last sprite, an index no plugin can have, so a list without a plugin
        // cannot pass for the right place.
        std::size_t layerAt = list->GetCount();
        for (std::size_t i = 0; i < list->GetCount(); ++i) {
            if (IDrawD3DPlugin* plugin = list->GetSprite(i)->GetDrawPlugin()) {
                plugins.push_back(plugin);
                layerAt = i;
            }
        }
        ASSERT_EQ(plugins.size(), 1u);
        EXPECT_EQ(plugins[0], LayerSprite(2)->GetDrawPlugin());
        EXPECT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(layerAt, 1u) << "between the parts below and above it";
        ASSERT_TRUE(graphs->BeginFrame());
        EXPECT_TRUE(graphs->DrawPlugins());
        ASSERT_TRUE(graphs->EndFrame());
    }
    // A build that failed would have said so.
    EXPECT_EQ(Notices(), std::vector<std::string>{sealengine::layertexts::kArchiveOpenFailed});
}

} // namespace
