#include "host/mainsystem/ComponentManager.h"

#include "adventure/advengine/ADVEngine.h"
#include "adventure/advloglist/ADVLogList.h"
#include "data/DataLibraries.h"
#include "data/commonsystemdata/CommonSystemData.h"
#include "data/exfile/EXWriter.h"
#include "data/mainexfile/MainEXFile.h"
#include "data/msgskip/MsgSkip.h"
#include "data/obkfactory/OBKFactory.h"
#include "data/passregister/PassRegister.h"
#include "data/textfile/TextFile.h"
#include "data/vsfile/VSFile.h"
#include "debug/crayfish/CrayfishLogViewer.h"
#include "debug/dplogviewer/DPLogViewer.h"
#include "debug/dpparts/DPParts.h"
#include "debug/dpsound/DPSound.h"
#include "debug/dpanalysis/Controller.h"
#include "debug/dpvariable/Controller.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/math/RandomGenerators.h"
#include "graphics/GraphicsLibraries.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "host/httpdownloader/HTTPDownloader.h"
#include "host/ibis/IbisInputEngine.h"
#include "host/mainsystem/MovieSoundChannels.h"
#include "host/mainwindow/DebugPlugin.h"
#include "host/platformlibs/PlatformLibraries.h"
#include "host/systemservice/SystemService.h"
#include "images/ImagesLibraries.h"
#include "images/cgmanager/CGManager.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/widgets/WidgetViews.h"
#include "sound/SoundLibraries.h"
#include "sound/ZureSoundEngine.h"

namespace mainsystem {

namespace {

// A creator takes the module instance when it makes windows, the
// component supplier when it reaches the others through it.
struct SCreator {
    const char* name;
    bool (*create)();
    bool (*createForInstance)(void* instance) = nullptr;
    bool (*createForSupplier)(IComponentSupplier* supplier) = nullptr;
};

// In creation order. Steps that only tidy up between two creators are
// functions that always succeed.
const SCreator kCreators[] = {
    {"main EX file", CreateMainEXFile},
    {"surface factory", CreateSurfaceFactory},
    {"software pixel operations", CreateGraphImplement},
    {"archive factory", CreateOBKFactory},
    {"image decoder", CreateDecodeCG},
    {"text surfaces", CreateTextSurfaceManager},
    {"random generators", math::CreateRandomGenerators},
    {"system service", systemservice::CreateSystemService},
    {"log output", [] {
         debuglog::ReleaseOutputLog();
         return true;
     }},
    {"message skip", CreateMsgSkip},
    // The script binds "ZudodoModelEngine" once its engine exists.
    {"model engine", [] { return CreateZudodoModelEngine() && zudodo::RegisterHLLLibrary(); }},
    {"text input library", inputstring::CreateInputString},
    {"pass register", CreatePassRegister},
    {"VS file store", CreateVSFile},
    {"input engine", ibis::CreateInputEngine},
    {"CG manager", CreateCGManager},
    {"sprite engine", CreateSpriteEngine},
    {"sound engine", [] {
         // Movies with sound play on the engine's numbered channels.
         apeg::SetMovieSoundChannels(&GetSoundEngineMovieChannels());
         return CreateZureSoundEngine();
     }},
    // The script binds "VuzaEngine" once the application object exists;
    // it reaches the rest of the program through the component supplier.
    {"3-D engine", nullptr, nullptr, [](IComponentSupplier* supplier) {
         return CreateVuzaEngineApp(supplier) && sealengine::RegisterHLLLibrary();
     }},
    // The script binds "PartsEngine" once its engine exists.
    {"parts engine", [] {
         // The engine root owns what the higher parts libraries register.
         partsengine::RegisterFlatEngine();
         partsengine::RegisterActivityEngine();
         partsengine::RegisterWidgetViews();
         return CreatePartsEngine() && partsengine::RegisterHLLLibrary();
     }},
    // The script binds "ZuroraraADVLogList" once its log exists.
    {"ADV log list", [] { return CreateADVLogList() && advloglist::RegisterHLLLibrary(); }},
    {"common system data", CreateCommonSystemData},
    // The script binds "CrayfishLogViewer" once its viewer exists.
    {"log viewer", nullptr, [](void* instance) {
         return crayfish::CreateCrayfishLogViewer(instance) && crayfish::RegisterHLLLibrary();
     }},
    // The main window makes its debug plug-ins from these once the machine
    // is ready.
    {"debug plug-ins", AddDebugPluginCreators},
    {"HTTP downloader", httpdownloader::CreateHTTPDownloader},
    {"clipboard library", clipboard::CreateClipboard},
    {"text file writer", [] {
         DestroyTextFileWriter();
         return true;
     }},
    // The script binds "ADVEngine" once its engine exists.
    {"ADV engine", [] { return CreateADVEngine() && advengine::RegisterHLLLibrary(); }},
    {"EX writers", [] {
         exfile::ReleaseEXWriters();
         return true;
     }},
};

} // namespace

bool AddDebugPluginCreators()
{
    mainwindow::AddDebugPluginCreator("DPAnalysis", dpanalysis::CreateDPAnalysis);
    mainwindow::AddDebugPluginCreator("DPVariable", dpvariable::CreateDPVariable);
    mainwindow::AddDebugPluginCreator("DPParts", dpparts::CreateDPParts);
    mainwindow::AddDebugPluginCreator("DPLogViewer", dplogviewer::CreateDPLogViewer);
    mainwindow::AddDebugPluginCreator("DPSound", dpsound::CreateDPSound);
    return true;
}

bool CComponentManager::CreateAll(IMainSystem* mainSystem, IComponentSupplier* supplier, void* instance)
{
    host::SetMainSystem(mainSystem);
    // The script binds its libraries when the machine loads it, after this.
    if (!data::RegisterHLLLibraries() || !graphics::RegisterHLLLibraries() ||
        !images::RegisterHLLLibraries() || !platformlibs::RegisterHLLLibraries() ||
        !systemservice::RegisterHLLLibrary() || !zure::RegisterHLLLibraries()) {
        WriteDebugLogLine("component creation failed: script libraries");
        return false;
    }
    for (const SCreator& creator : kCreators) {
        const bool created = creator.create              ? creator.create()
                             : creator.createForInstance ? creator.createForInstance(instance)
                                                         : creator.createForSupplier(supplier);
        if (!created) {
            WriteDebugLogLine(std::string("component creation failed: ") + creator.name);
            return false;
        }
    }
    return true;
}

void CComponentManager::ReleaseDebugControllers()
{
    dpanalysis::CController::ReleaseInstance();
    dpvariable::CController::ReleaseInstance();
}

void CComponentManager::DestroyAll()
{
    exfile::ReleaseEXWriters();
    DestroyADVEngine();
    DestroyTextFileWriter();
    clipboard::DestroyClipboard();
    // Waits for a running download to stop.
    httpdownloader::DestroyHTTPDownloader();
    crayfish::DestroyCrayfishLogViewer();
    DestroyCommonSystemData();
    DestroyADVLogList();
    // Its sounds play on the sound engine: it goes first. Its 3-D layer
    // parts give their layers back to the 3-D engine, which goes next.
    DestroyPartsEngine();
    DestroyVuzaEngineApp();
    // Stops every channel and writes the player's group volumes.
    apeg::SetMovieSoundChannels(nullptr);
    DestroyZureSoundEngine();
    DestroySpriteEngine();
    DestroyCGManager();
    ibis::DestroyInputEngine();
    DestroyVSFile();
    DestroyPassRegister();
    inputstring::DestroyInputString();
    // After the 3-D engine, which leaves it.
    DestroyZudodoModelEngine();
    DestroyMsgSkip();
    debuglog::ReleaseOutputLog();
    systemservice::DestroySystemService();
    DestroyTextSurfaceManager();
    DestroyDecodeCG();
    DestroyOBKFactory();
    DestroyGraphImplement();
    DestroySurfaceFactory();
    DestroyMainEXFile();
    host::SetMainSystem(nullptr);
}

} // namespace mainsystem
