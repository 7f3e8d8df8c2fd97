#pragma once

#include "debug/debugfile/DebugFile.h"
#include "foundation/host/MainSystem.h"
#include "foundation/win32only/DualBoot.h"
#include "host/mainsystem/ComponentManager.h"
#include "host/mainsystem/LoadDLL.h"
#include "host/mainsystem/MainSystemServices.h"
#include "host/mainsystem/QuillPath.h"
#include "host/mainsystem/SystemVariable.h"
#include "host/startup/IniFile.h"

#include <string>

class IMainWindow;
class IVM;

namespace mainsystem {

// Owns everything that lives as long as the process: the start ini, the
// single-instance mutex, the debug information, the main window, the
// paths and services, the plug-ins, the components and the machine. It
// brings them up in their fixed order, runs the machine (again after each
// reload) and takes everything down in order; through QueryInterface it is
// where every component finds the others' services.
class CMainSystem : public IMainSystem, public IInitMainSystem {
public:
    explicit CMainSystem(void* instance);
    ~CMainSystem() override;
    CMainSystem(const CMainSystem&) = delete;
    CMainSystem& operator=(const CMainSystem&) = delete;

    // The start-up sequence; every failure has been shown when it returns
    // false.
    bool Initialize(const std::string& commandLine);
    // Runs the game, reloading it when asked; the exit code.
    int Run();
    // Takes the engine down; safe on a partly built system. Once: a later
    // call does nothing.
    void Shutdown();
    bool InitComponents(bool firstStart);

    // Why the start-up (or a reload's) failed, in a few plain words: the
    // first failure met; empty when none was.
    const std::string& GetFailure() const { return m_failure; }
    // The last run ended with the script stopped by an error, whose report
    // text this is.
    bool IsScriptStoppedByError() const { return m_scriptStopped; }
    const std::string& GetScriptStopText() const { return m_scriptStopText; }

    void* QueryInterface(const GUID& iid) override;
    const char* GetVersionText() override { return m_versionText.c_str(); }
    void ReleaseRunObjects() override { m_runObjects.ReleaseAll(); }
    void RequestReload() override;
    bool IsReloadRequested() override { return m_reloadRequested; }
    void SetRestarted(bool restarted) override { m_restarted = restarted; }
    bool IsRestarted() override { return m_restarted; }

    bool AnalyseExternalDefinitions() override;

private:
    void ParseCommandLine(const std::string& commandLine);
    // False after the message when a folder or file name of the ini leads
    // out of the folder it names a place in.
    bool CheckIniFolderNames();
    void SetUpFolders();
    bool CreateComponents();
    // Plug-ins freed, supplier released, components destroyed.
    void DestroyComponents();
    void CreateVM();
    void ReleaseVM();
    bool IsDebugMode() { return m_debugFile.IsDebugMode(); }
    // Keeps the first reason; false.
    bool Fail(const std::string& reason);

    void* m_instance;
    startup::CIniFile m_ini;
    win32only::CDualBoot m_dualBoot;
    debugfile::CDebugFile m_debugFile;
    IMainWindow* m_mainWindow = nullptr;
    CTimer m_timer;
    CQuillPath m_quillPath;
    CIDEWnd m_ideWnd;
    std::string m_versionText;
    CLoadDLL m_loadDLL;
    std::string m_pluginFolder;
    CComponentManager m_components;
    IComponentSupplier* m_supplier = nullptr;
    IVM* m_vm = nullptr;
    CSetCallback m_runObjects;
    CGameVersion m_gameVersion;
    bool m_reloadRequested = false;
    bool m_restarted = false;
    CSystemVariable m_systemVariables;
    bool m_openDebuggerAtOnce = false;
    bool m_timerResolutionRaised = false;
    bool m_shutDown = false;
    std::string m_failure;
    bool m_scriptStopped = false;
    std::string m_scriptStopText;
};

} // namespace mainsystem
