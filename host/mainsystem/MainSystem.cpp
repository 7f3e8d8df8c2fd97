/*
 * Brings the engine up in stages, runs the script machine, rebuilds components and machine on a
 * reload, and takes everything down in reverse dependency order. Initialize reads the settings and
 * makes the window, then hands over to InitComponents, which Run calls again for each reload.
 * Plug-ins hold a pointer to the supplier, so they are freed before it, and it goes before the
 * components. The machine is released ahead of all three. The first failure reason is kept, and
 * m_shutDown lets the teardown run once whichever path reaches it first.
 */
#include "host/mainsystem/MainSystem.h"

#include "adventure/advengine/ADVEngine.h"
#include "adventure/advengine/ADVEngineTexts.h"
#include "data/mainexfile/MainEXFile.h"
#include "sound/SoundEngineTexts.h"
#include "sound/ZureSoundEngine.h"
#include "data/msgskip/MsgSkip.h"
#include "data/obkfactory/OBKFactory.h"
#include "data/savedata/SaveData.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FilePath.h"
#include "foundation/filesystem/ReplacingFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/storage/StorageFile.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/host/WindowServices.h"
#include "foundation/math/RandomGenerators.h"
#include "foundation/thread/MonotonicClock.h"
#include "foundation/thread/ProcessExit.h"
#include "foundation/thread/TimerResolution.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/GUIEngine.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/GUIEngine.h"
#include "host/mainsystem/CmdLineCutter.h"
#include "host/ibis/IbisInputEngine.h"
#include "host/mainsystem/ComponentSupplier.h"
#include "host/mainwindow/MainWindow.h"
#include "platform/Window.h"
#include "vm/tarnvm/JaffaVM.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <cerrno>
#include <cstdlib>

namespace mainsystem {

namespace {

// "セーブフォルダの指定【 %s 】が不正です": the folder names of the ini
// (GameName and SaveFolder below the save root, DLL and CodeName below the
// game folder) must stay inside their folder.
constexpr const char* kBadSaveFolder =
    "\x83\x5A\x81\x5B\x83\x75\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x8E\x77\x92\xE8\x81\x79 %s \x81\x7A\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7";
// "『%s』は、\n既に起動しています"
constexpr const char* kAlreadyRunning =
    "\x81\x77%s\x81\x78\x82\xcd\x81\x41\n\x8a\xf9\x82\xc9\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// "コンポーネントの初期化に失敗しました"
constexpr const char* kComponentsFailed =
    "\x83\x52\x83\x93\x83\x7c\x81\x5b\x83\x6c\x83\x93\x83\x67\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82"
    "\xb5\x82\xdc\x82\xb5\x82\xbd";
// "実行引数【 H 】のパラメータが不明です"
constexpr const char* kBadIDEWindow =
    "\x8e\xc0\x8d\x73\x88\xf8\x90\x94\x81\x79 H \x81\x7a\x82\xcc\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x82\xaa\x95\x73"
    "\x96\xbe\x82\xc5\x82\xb7";
// "OBKファイルがリビルドされていません\nこのOBKファイルはマスターデータに含めないでください"
constexpr const char* kNotRebuilt =
    "OBK\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x83\x8a\x83\x72\x83\x8b\x83\x68\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc"
    "\x82\xb9\x82\xf1\n\x82\xb1\x82\xcc" "OBK\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcd\x83\x7d\x83\x58\x83\x5e\x81\x5b\x83"
    "\x66\x81\x5b\x83\x5e\x82\xc9\x8a\xdc\x82\xdf\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2";
// "外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。"
constexpr const char* kMainEXFailed =
    "\x8a\x4f\x95\x94\x92\xe8\x8b\x60\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94\x73\x82"
    "\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n\x8f\xda\x8d\xd7\x82\xcd" "IDE\x82\xc9\x8f\x6f\x97\xcd\x82\xb5\x82\xdc\x82\xb7"
    "\x81\x42\n" "IDE\x82\xa9\x82\xe7\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// "既読スキップの初期化に失敗しました。"
constexpr const char* kMsgSkipFailed =
    "\x8a\xf9\x93\xc7\x83\x58\x83\x4c\x83\x62\x83\x76\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x42";
// "テキストサーフェイスの初期化に失敗しました。"
constexpr const char* kTextSurfacesFailed =
    "\x83\x65\x83\x4c\x83\x58\x83\x67\x83\x54\x81\x5b\x83\x74\x83\x46\x83\x43\x83\x58\x82\xcc\x8f\x89\x8a\xfa\x89"
    "\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "スプライトエンジンの初期化に失敗しました。"
constexpr const char* kSpriteEngineFailed =
    "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x83\x47\x83\x93\x83\x57\x83\x93\x82\xcc\x8f\x89\x8a\xfa\x89"
    "\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "ＣＧマネージャの初期化に失敗しました。"
constexpr const char* kCGManagerFailed =
    "\x82\x62\x82\x66\x83\x7d\x83\x6c\x81\x5b\x83\x57\x83\x83\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8"
    "\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// The CG archive's identifier and file name in the game folder.
constexpr int kCGArchiveId = 2;
constexpr const char* kCGArchiveName = "CG.obk";
// "Ｅ＿セーブファイル名＿接頭語"
constexpr const char* kSaveFilePrefixName =
    "\x82\x64\x81\x51\x83\x5a\x81\x5b\x83\x75\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x81\x51\x90\xda\x93\xaa\x8c\xea";

// Each step of bringing the engine up and down goes to the log, so that a
// run under the switch "C" shows what happened in which order.
void Trace(const char* step)
{
    WriteDebugLogLine(std::string("mainsystem: ") + step);
}

// "%x" and "%u": leading digits of the base, at least one.
bool ParseUnsigned(const std::string& text, int base, unsigned long& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one. In base 16 "1F4" gives 500; in base 10 "12ab" gives 12, and
    // "xyz" fails because no digit was consumed.
    errno = 0;
    out = std::strtoul(begin, &end, base);
    return end != begin && errno == 0;
}

} // namespace

CMainSystem::CMainSystem(void* instance) : m_instance(instance) {}

CMainSystem::~CMainSystem()
{
    // After Shutdown the supplier is already null and this block is skipped. Otherwise the
    // plug-ins must go while the supplier they were given still exists.
    if (m_supplier) {
        m_loadDLL.Free();
        m_supplier->Release();
        m_supplier = nullptr;
    }
    if (m_mainWindow) {
        m_mainWindow->Release();
        m_mainWindow = nullptr;
    }
    m_systemVariables.Clear();
    m_runObjects.Clear();
    ReleaseVM();
    m_components.DestroyAll();
    m_loadDLL.Free();
}

void CMainSystem::ParseCommandLine(const std::string& commandLine)
{
    // A line the cutter rejects leaves every setting at its default. Accepted switches take effect
    // in the order given, so "C" has no influence on a message that a bad "H" before it has
    // already raised.
    CCmdLineCutter cutter;
    if (!cutter.Cut(commandLine))
        return;
    for (const CCmdLineCutter::SPair& pair : cutter.GetPairs()) {
        if (pair.name == "D") {
            m_pluginFolder = pair.value;
        } else if (pair.name == "H") {
            unsigned long handle = 0;
            if (ParseUnsigned(pair.value, 16, handle))
                m_ideWnd.Set(reinterpret_cast<platform::WindowHandle>(static_cast<std::uintptr_t>(handle)));
            else
                usernotice::Error(kBadIDEWindow);
        } else if (pair.name == "P") {
            unsigned long processId = 0;
            // unsigned long has 64 bits on some platforms, where 4294967296 parses without error
            // but would be cut to process 0 by the cast. A value that fails the test is ignored
            // without a message. The call comes before m_dualBoot is created, so an earlier
            // instance that is still closing can be gone by the time of that check.
            if (ParseUnsigned(pair.value, 10, processId) && processId <= 0xFFFFFFFFul)
                WaitForProcessExit(static_cast<std::uint32_t>(processId));
        } else if (pair.name == "A") {
            m_openDebuggerAtOnce = true;
        } else if (pair.name == "C") {
            usernotice::SetNoBoxes(true);
            host::SetConsoleOutput(true);
        }
    }
}

bool CMainSystem::CheckIniFolderNames()
{
    // An empty name passes, as it adds nothing to the path. The first name that leads outside ends
    // the check. It has to run before SetUpFolders, which creates directories from these names.
    for (const char* name : {m_ini.GetGameName(), m_ini.GetSaveFolder(), m_ini.GetDLLFolder(), m_ini.GetCodeName()}) {
        if (*name != '\0' && !IsPathInsideFolder(name)) {
            usernotice::Error(FormatString(kBadSaveFolder, name));
            return false;
        }
    }
    return true;
}

void CMainSystem::SetUpFolders()
{
    // Setup comes first because the save folder read from m_quillPath below depends on the game
    // name.
    m_quillPath.Setup(m_ini.GetGameName());
    // The closing backslash is needed further down, where "Snapshot" is appended directly to this
    // string.
    std::string saveFolder = AddBackslash(std::string(m_quillPath.GetSaveFolder()) + m_ini.GetSaveFolder());
    host::SetSaveFolderPath(saveFolder);
    ::CreateDirectoryTree(saveFolder);
    // Screenshots go below the game's save root, not below the SaveFolder of the ini, so they stay
    // in one place whatever that entry says.
    filesystem::CFilePath screenshots(m_quillPath.GetSaveFolder());
    screenshots.Append("Screenshot");
    ::CreateDirectoryTree(screenshots.Get());
    if (IsDebugMode())
        ::CreateDirectoryTree(saveFolder + "Snapshot");
    // Saves cut short by a kill leave temporaries that only a save of the
    // same file would remove.
    filesystem::RemoveDeadTemporariesBelow(m_quillPath.GetSaveFolder());
}

// The order matters throughout: the switches come first so that their message settings cover the
// later steps, and the ini supplies the names used by everything after it. A false return may
// leave the system partly built; Shutdown and the destructor cope with that.
bool CMainSystem::Initialize(const std::string& commandLine)
{
    ParseCommandLine(commandLine);
    Trace("start-up");
    if (!m_ini.Load("MerelStart.ini"))
        return Fail("the start ini \"MerelStart.ini\" could not be read");
    Trace("start ini read");
    if (!CheckIniFolderNames())
        return Fail("the start ini names a folder outside the game's folders");

    // A CodeName of "Game.bin" gives "Game.DebugA". The file is loaded before SetUpFolders because
    // IsDebugMode, which decides on the snapshot folder, is answered from it.
    const std::string debugName = RemoveExtension(m_ini.GetCodeName()) + ".DebugA";
    if (!m_debugFile.Load(MakeStoragePath(debugName)))
        return Fail("the debug information \"" + debugName + "\" is damaged");
    SetUpFolders();
    usernotice::SetCaption(m_ini.GetGameName());

    // Claimed before the timer resolution is raised and the window is made, so a second instance
    // leaves without having touched either.
    if (!m_dualBoot.Create(m_ini.GetBootName())) {
        usernotice::Error(FormatString(kAlreadyRunning, m_ini.GetGameName()));
        return Fail("the game \"" + std::string(m_ini.GetGameName()) + "\" is already running");
    }
    SetTimerResolution();
    // Remembered so that Shutdown lowers the resolution again exactly when it was raised here.
    m_timerResolutionRaised = true;

    auto* window = new mainwindow::CMainWindow(m_instance);
    // Stored before its Initialize runs, so that a window that fails half-way is still released
    // with this object, and QueryInterface can already reach it during that call.
    m_mainWindow = window;
    if (!window->Initialize(this)) {
        const std::string why = platform::GetWindowFailure();
        return Fail("the main window could not be created" + (why.empty() ? "" : ": " + why));
    }
    Trace("main window created");

    if (!InitComponents(true))
        return false;
    m_mainWindow->DeleteWindowSetting();
    Trace("start-up done");
    return true;
}

// Shared by the first start and every reload. firstStart guards what must happen once per process,
// such as going back to full screen, the archive warning, the window title and the debug menu
// items; debug plug-ins are loaded each time, since Run closes them after every run.
bool CMainSystem::InitComponents(bool firstStart)
{
    if (!CreateComponents()) {
        usernotice::Error(kComponentsFailed);
        return Fail("the components or the plug-ins could not be set up");
    }
    if (!m_mainWindow->AttachInputDevices())
        return Fail("the input devices could not be attached");
    if (firstStart && m_mainWindow->WasFullScreen())
        m_mainWindow->EnterFullScreen();
    // Reset before the machine exists, so that script code sees a clock counting from this start
    // and not from an earlier run.
    m_timer.Reset();

    CreateVM();
    Trace("machine initialising");
    // This object is passed in both of its roles, as the main system and as the initialiser that
    // offers AnalyseExternalDefinitions. m_vm is already set, so that method can query the machine
    // while it is still initialising.
    if (!m_vm->Initialize(this, this)) {
        const std::string& why = static_cast<tarnvm::CJaffaVM*>(m_vm)->GetInitFailure();
        // Recorded before the teardown, which releases the machine that holds the reason.
        Fail(why.empty() ? "the script machine could not start" : why);
        // The machine goes first, as after a run.
        ReleaseRunObjects();
        ReleaseVM();
        Shutdown();
        return false;
    }
    if (firstStart && !IsDebugMode() && !AreArchivesRebuilt())
        usernotice::ShowMessage(kNotRebuilt);
    // Built after the machine has initialised, so a version set through IGameVersion in the
    // meantime is the one used. Left at its default of 100 it gives "1.00" when there is no
    // version file.
    m_versionText = MakeVersionText(m_gameVersion.Get());
    if (firstStart && IsDebugMode()) {
        m_mainWindow->SetTitle((std::string(m_ini.GetGameName()) + " [ " + m_versionText + " ]").c_str());
        m_mainWindow->AddDebugMenuItems();
    }
    if (IsDebugMode())
        m_mainWindow->LoadDebugPlugins(firstStart, m_openDebuggerAtOnce);
    Trace("machine ready");
    return true;
}

bool CMainSystem::CreateComponents()
{
    // Clears what an earlier or half-finished creation left, so no component is made twice. On
    // failure the parts made so far stay until the next DestroyComponents.
    DestroyComponents();
    m_supplier = new CComponentSupplier;
    Trace("components creating");
    if (!m_components.CreateAll(this, m_supplier, m_instance))
        return false;
    std::vector<std::string> entries;
    for (int i = 0; i < m_ini.GetLoadDLLCount(); ++i)
        entries.emplace_back(m_ini.GetLoadDLL(i));
    // Plug-ins come after the components, since they are handed the supplier as they load and may
    // ask it for a component at once.
    const bool loaded = m_loadDLL.Load(entries, m_pluginFolder, m_quillPath.GetGameFolder() + std::string(m_ini.GetDLLFolder()),
                                       m_supplier);
    Trace(loaded ? "components created" : "plug-in loading failed");
    return loaded;
}

void CMainSystem::DestroyComponents()
{
    // Noted before the supplier is cleared; it keeps the log silent when there was nothing to
    // destroy, as on the first start.
    const bool any = m_supplier != nullptr;
    m_loadDLL.Free();
    if (m_supplier) {
        m_supplier->Release();
        m_supplier = nullptr;
    }
    m_components.DestroyAll();
    if (any)
        Trace("components destroyed");
}

void CMainSystem::CreateVM()
{
    ReleaseVM();
    // The machine takes over this reference to the save-data service. The
    // native libraries find the new machine themselves: it publishes its
    // page table when it is made.
    m_vm = new tarnvm::CJaffaVM(new savedata::CSaveData);
    Trace("machine created");
}

void CMainSystem::ReleaseVM()
{
    // Clearing the pointer makes a repeated call do nothing, and makes QueryInterface answer null
    // for IID_IVM between two runs.
    if (m_vm) {
        m_vm->Release();
        m_vm = nullptr;
        Trace("machine released");
    }
}

void CMainSystem::RequestReload()
{
    // A second request in the same run changes nothing, so a SetRestarted(false) made after the
    // first one is not undone. Run clears m_reloadRequested, while m_restarted stays set until
    // SetRestarted changes it.
    if (m_reloadRequested)
        return;
    m_reloadRequested = true;
    m_restarted = true;
}

int CMainSystem::Run()
{
    while (m_vm) {
        Trace("run");
        m_vm->Run();
        // The run that ends the program tells the exit status: a reload
        // starts the script afresh.
        const auto* machine = static_cast<const tarnvm::CJaffaVM*>(m_vm);
        // Copied out while the machine is alive, as it is released a few lines below. The values
        // of the last run are the ones that remain.
        m_scriptStopped = machine->IsStoppedByError();
        m_scriptStopText = machine->GetStopText();
        // Run objects go while the machine still exists, because their finalisers may need it; the
        // debug plug-ins are closed next, and the machine is released last.
        ReleaseRunObjects();
        m_mainWindow->CloseDebugPlugins();
        ReleaseVM();
        if (!m_reloadRequested) {
            // Read before Shutdown, which closes the window.
            const int exitCode = m_mainWindow->GetExitCode();
            Shutdown();
            return exitCode;
        }
        Trace("reload");
        m_mainWindow->PrepareReload();
        // Cleared before the restart, or the end of the next run would be taken for another
        // reload.
        m_reloadRequested = false;
        DestroyComponents();
        if (!InitComponents(false))
            return 0;
    }
    // Reached when there is no machine at the head of the loop, for example when Run is called
    // without a successful Initialize.
    Shutdown();
    return 0;
}

bool CMainSystem::Fail(const std::string& reason)
{
    // The first reason is nearest to the cause; later ones are often its consequences. The
    // constant false lets callers write "return Fail(...)".
    if (m_failure.empty())
        m_failure = reason;
    return false;
}

void CMainSystem::Shutdown()
{
    // A failed start-up is shut down where it failed, and by the entry.
    if (m_shutDown)
        return;
    m_shutDown = true;
    Trace("shutdown");
    if (m_mainWindow) {
        m_mainWindow->ReleaseGraphEngine();
        // A window still open here (a start-up that failed) is closed, or
        // the pumping below would wait for a user to close it.
        if (m_mainWindow->GetWindowHandle()) {
            if (auto* shutdown = static_cast<IShutdown*>(m_mainWindow->QueryInterface(IID_IShutdown)))
                shutdown->RequestShutdown();
        }
        // Runs until PumpMessages returns false, which lets the close requested above be carried
        // out before the components go.
        while (m_mainWindow->PumpMessages()) {
        }
    }
    m_components.ReleaseDebugControllers();
    DestroyComponents();
    // The window's graphics resources outlast the components, which may still use them while being
    // destroyed.
    if (m_mainWindow)
        m_mainWindow->ReleaseGraphResources();
    if (m_timerResolutionRaised) {
        RestoreTimerResolution();
        m_timerResolutionRaised = false;
    }
    Trace("shutdown done");
}

void* CMainSystem::QueryInterface(const GUID& iid)
{
    // The window is asked first, so its answer wins over the list below. Members are returned
    // without an added reference, and each is cast to the exact interface before it becomes void*,
    // since one object with several bases can have a different address for each.
    if (m_mainWindow) {
        if (void* found = m_mainWindow->QueryInterface(iid))
            return found;
    }
    if (IsSameGUID(iid, IID_IMainWindow))
        return m_mainWindow;
    if (IsSameGUID(iid, IID_ITimer))
        return static_cast<ITimer*>(&m_timer);
    if (IsSameGUID(iid, IID_IFennIni))
        return static_cast<IFennIni*>(&m_ini);
    if (IsSameGUID(iid, IID_IFennIni2))
        return static_cast<IFennIni2*>(&m_ini);
    if (IsSameGUID(iid, IID_ISetCallback))
        return static_cast<ISetCallback*>(&m_runObjects);
    if (IsSameGUID(iid, IID_IGameVersion))
        return static_cast<IGameVersion*>(&m_gameVersion);
    if (IsSameGUID(iid, IID_IQuillPath))
        return static_cast<IQuillPath*>(&m_quillPath);
    if (IsSameGUID(iid, IID_IVM))
        return m_vm;
    if (IsSameGUID(iid, IID_IIDEWnd))
        return static_cast<IIDEWnd*>(&m_ideWnd);
    if (IsSameGUID(iid, IID_IDebugMode))
        return static_cast<IDebugMode*>(&m_debugFile);
    if (IsSameGUID(iid, IID_IEXReaderList)) {
        mainexfile::CMainEXFile* mainEX = GetMainEXFile();
        IEXReaderList* list = mainEX ? mainEX->GetMainList() : nullptr;
        // Unlike the members above, the list gets a reference here, which the caller has to
        // release.
        if (list)
            list->AddRef();
        return list;
    }
    if (IsSameGUID(iid, IID_IDebugFile))
        return static_cast<IDebugFile*>(&m_debugFile);
    if (IsSameGUID(iid, IID_ISystemVariable))
        return static_cast<ISystemVariable*>(&m_systemVariables);
    if (IsSameGUID(iid, IID_IKeyState))
        return static_cast<IKeyState*>(ibis::GetInputEngine());
    if (IsSameGUID(iid, IID_IInputEngine))
        return static_cast<IInputEngine*>(ibis::GetInputEngine());
    return nullptr;
}

// Starts the services that depend on the game's definition file, stopping at the first failure and
// leaving the earlier ones running. The definitions load first because the save file prefix is
// read from them below.
bool CMainSystem::AnalyseExternalDefinitions()
{
    Trace("external definitions");
    if (!LoadMainEXFile(*this))
        return usernotice::Error(kMainEXFailed);
    if (!InitSoundEngine())
        return usernotice::Error(zure::texts::kEngineInitFailed);
    if (!StartCGManager(OpenGameFolderArchive(kCGArchiveId, kCGArchiveName), IsDebugMode()))
        return usernotice::Error(kCGManagerFailed);
    if (!StartTextSurfaceManager())
        return usernotice::Error(kTextSurfacesFailed);
    if (!StartSpriteEngine())
        return usernotice::Error(kSpriteEngineFailed);
    // The skip service needs the number of messages, which the machine knows; without a machine or
    // that interface the method fails without a message of its own.
    auto* gameMsg = m_vm ? static_cast<IVMGameMsg*>(m_vm->QueryInterface(IID_IVMGameMsg)) : nullptr;
    if (!gameMsg)
        return false;
    const std::string prefix = GetMainEXString(kSaveFilePrefixName, "", 0);
    if (!StartMsgSkip(gameMsg->GetMessageCount(), prefix.c_str()))
        return usernotice::Error(kMsgSkipFailed);
    math::SeedGFSRRandFromTime(GetMonotonicTime());
    math::SeedMTRandFromTime(GetMonotonicTime());
    if (!InitPartsEngine())
        return false;
    if (!StartADVEngine())
        return usernotice::Error(advengine::texts::kStartFailed);
    return true;
}

} // namespace mainsystem
