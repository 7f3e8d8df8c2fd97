/*
 * Tests two halves of plug-in support: the loader, which finds libraries by name in two folders
 * and hands each the component supplier, and the supplier itself, which answers interface
 * identifiers with objects. The loader tests copy fixture libraries into a temporary folder and
 * count the supplier calls through a log file the plug-in writes. The supplier tests create and
 * destroy the engine's shared objects around the queries, and use the numbers returned by AddRef
 * and Release to show who holds a reference.
 */
#include "host/mainsystem/ComponentSupplier.h"
#include "host/mainsystem/LoadDLL.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "platform/Headless.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::CHeadlessUi;

class LoadDLL : public ::testing::Test {
protected:
    // Each library lies in just one of the two folders, Plugin in DLL and NoExport in plugins, so
    // loading both proves that both are searched. The files end in .so while the tests ask for
    // .dll names, which the loader has to map.
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        folder.MakeHostFolder("plugins");
        folder.MakeHostFolder("DLL");
        std::filesystem::copy_file(MEREL_FIXTURE_PLUGIN, folder.HostPath("DLL/Plugin.so"));
        std::filesystem::copy_file(MEREL_FIXTURE_EXITPATCH, folder.HostPath("plugins/NoExport.so"));
        // The plug-in learns the log's path from the environment, so this must be set before any
        // library is loaded.
        setenv("MEREL_PLUGIN_LOG", folder.HostPath("plugin.log").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("MEREL_PLUGIN_LOG");
        supplier->Release();
    }

    // One line in the log stands for one supplier handed over. A log that doesn't exist reads as
    // no lines and gives 0.
    int SupplierCalls() const
    {
        std::ifstream in(folder.HostPath("plugin.log"));
        int lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }

    testsupport::CTempFolder folder;
    IComponentSupplier* supplier = new mainsystem::CComponentSupplier;
    mainsystem::CLoadDLL loader;
};

TEST_F(LoadDLL, LooksInThePluginFolderThenTheDLLFolder)
{
    // Three names give three loads, but only two log lines: NoExport loads successfully and writes
    // none.
    ASSERT_TRUE(loader.Load({"Plugin.dll", "NoExport.dll", "Plugin.dll"}, folder.EnginePath("plugins"),
                            folder.EnginePath("DLL"), supplier));
    EXPECT_EQ(loader.GetLoadedCount(), 3u);
    // The same name twice is shown once and loaded (and handed the supplier) twice.
    ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
    EXPECT_NE(CHeadlessUi::Instance().GetMessageBoxes()[0].text.find("Plugin.dll"), std::string::npos);
    EXPECT_EQ(SupplierCalls(), 2);
    loader.Free();
    EXPECT_EQ(loader.GetLoadedCount(), 0u);
}

// The bad name stands between two good ones. The count of 1 shows that the library before it stays
// loaded and the one after it is never reached. A path that leads out of the plug-in folder is
// refused even though "..\\DLL\\Plugin.dll" points at a file that exists.
TEST_F(LoadDLL, StopsAtTheFirstThatCannotBeLoaded)
{
    for (const char* bad : {"Missing.dll", "..\\DLL\\Plugin.dll", "/tmp/Plugin.dll"}) {
        SCOPED_TRACE(bad);
        // Cleared in each round, since the single box expected below must be the one for this
        // name.
        CHeadlessUi::Instance().Reset();
        EXPECT_FALSE(loader.Load({"Plugin.dll", bad, "NoExport.dll"}, folder.EnginePath("plugins"),
                                 folder.EnginePath("DLL"), supplier));
        // Nothing is freed between the rounds, yet the count is 1 each time: a new Load doesn't
        // add to the result of the previous one.
        EXPECT_EQ(loader.GetLoadedCount(), 1u);
        ASSERT_EQ(CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
        EXPECT_NE(CHeadlessUi::Instance().GetMessageBoxes()[0].text.find(bad), std::string::npos);
    }
}

TEST(ComponentSupplier, OffersNewCodecsAndNothingElse)
{
    mainsystem::CComponentSupplier supplier;
    for (const GUID& codec : {IID_IDecompressor, IID_ICompressor, IID_ICompressorFast, IID_ICompressorBest,
                              IID_ICompressorStored}) {
        auto* object = static_cast<IInterface*>(supplier.QueryInterface(codec));
        ASSERT_NE(object, nullptr);
        // A count of 0 after one release means the caller held the only reference, so the supplier
        // keeps no hold on a codec it gives out.
        EXPECT_EQ(object->Release(), 0);
    }
    EXPECT_EQ(supplier.QueryInterface(IID_IOBKFactory), nullptr);
    EXPECT_EQ(supplier.QueryInterface(IID_IMainWindow), nullptr);
}

TEST(ComponentSupplier, HandsOutTheSurfaceFactoryAndThePixelOperations)
{
    mainsystem::CComponentSupplier supplier;
    // The supplier looks the shared objects up at the time of the query. Before they are created
    // the answer is null, and the same supplier finds them afterwards.
    EXPECT_EQ(supplier.QueryInterface(IID_ISurfaceFactory), nullptr);
    EXPECT_EQ(supplier.QueryInterface(IID_IGraph), nullptr);
    CreateSurfaceFactory();
    CreateGraphImplement();
    auto* factory = static_cast<ISurfaceFactory*>(supplier.QueryInterface(IID_ISurfaceFactory));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(supplier.QueryInterface(IID_IGraph), graph::GetGraph());
    DestroyGraphImplement();
    DestroySurfaceFactory();
    // Still alive through the supplier's reference.
    EXPECT_EQ(factory->Release(), 0);
}

TEST(ComponentSupplier, AnswersBothDecoderIdentifiersWithTheOneDecoder)
{
    mainsystem::CComponentSupplier supplier;
    EXPECT_EQ(supplier.QueryInterface(IID_IDecodeCG), nullptr);
    CreateSurfaceFactory();
    CreateDecodeCG();
    auto* first = static_cast<IDecodeCG*>(supplier.QueryInterface(IID_IDecodeCG));
    auto* second = static_cast<IDecodeCG2*>(supplier.QueryInterface(IID_IDecodeCG2));
    ASSERT_NE(first, nullptr);
    // Converting the second answer to the first one's type compares the same base, so equality
    // means one object behind both identifiers.
    EXPECT_EQ(first, static_cast<IDecodeCG*>(second));
    DestroyDecodeCG();
    DestroySurfaceFactory();
    // Each answer carried a reference of its own.
    EXPECT_EQ(first->Release(), 1);
    EXPECT_EQ(second->Release(), 0);
}

// The parts engine's plug-in manager, counted but never deleted by its
// releases, serving the engine's main scene; null without an engine.
TEST(ComponentSupplier, HandsOutThePartsEnginesPluginManagerWithAReference)
{
    mainsystem::CComponentSupplier supplier;
    EXPECT_EQ(supplier.QueryInterface(IID_IDrawD3DPluginManager), nullptr);
    ASSERT_TRUE(CreatePartsEngine());
    partsengine::CGUIEngine& engine = *partsengine::GetGUIEngine();
    auto* manager = static_cast<IDrawD3DPluginManager*>(supplier.QueryInterface(IID_IDrawD3DPluginManager));
    ASSERT_EQ(manager, &engine.GetDrawD3DPluginManager());
    // The manager starts with 1, the query adds 1 and this call adds 1. The loop then releases
    // four times, once more than was added in all, and the count stops at 0 instead of going
    // negative.
    EXPECT_EQ(manager->AddRef(), 3) << "its own reference and the one handed out";
    for (int expected : {2, 1, 0, 0})
        EXPECT_EQ(manager->Release(), expected);
    // Still at work: a number without a part answers false and stays free; a
    // part that shows no 3-D layer answers true and is left as it is.
    EXPECT_FALSE(manager->AddPlugin(5, nullptr));
    EXPECT_FALSE(engine.GetMainScene().PartExists(5));
    // Asking for the component creates the part, as number 5 didn't exist a line earlier. That is
    // what turns the answer of the next AddPlugin from false to true.
    ASSERT_NE(engine.GetMainScene().GetComponent(5), nullptr);
    EXPECT_TRUE(manager->AddPlugin(5, nullptr));
    EXPECT_TRUE(manager->RemovePlugin(5));
    EXPECT_FALSE(manager->DetachPluginEverywhere(nullptr));
    DestroyPartsEngine();
    EXPECT_EQ(supplier.QueryInterface(IID_IDrawD3DPluginManager), nullptr);
}

} // namespace
