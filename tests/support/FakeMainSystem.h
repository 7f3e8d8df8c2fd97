#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"

class IDXOption;
class IGraphEngine;

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The log viewer's output as a test sees it: the default channel's texts,
// every other call written out as "Name(arguments)", and the references
// held on it. Channels are numbered from 1 in the order they are added;
// the operations that answer succeed as `succeeds` says. Owned by the fake
// main system, never deleted through its count.
class CFakeOutputLog : public common::NotifyRefCounter<IOutputLog> {
public:
    int AddChannel(const char* name) override;
    void Write(int channel, const char* text) override;
    void ClearText(int channel) override;
    bool SaveToFile(int channel, const char* fileName) override;
    bool AppendSaveName(int channel, const char* text) override;
    bool ClearSaveName(int channel) override;
    void WriteDefault(const char* text) override { texts.emplace_back(text); }

    std::vector<std::string> texts;
    std::vector<std::string> calls;

    bool succeeds = true;

    // The texts of the notices shown in no-boxes mode, each written between
    // two banner lines, without the banners.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> notices;
        for (std::size_t i = 1; i + 1 < texts.size(); i += 3)
            notices.push_back(texts[i]);
        return notices;
    }

protected:
    void OnReferenceCountChanged(int) override {}
};

// A main system for tests. While it lives it is the program-wide main
// system; it answers the services the foundation and the machine ask for,
// each set up through plain fields and recording what was asked of it.
class CFakeMainSystem : public IMainSystem {
public:
    CFakeMainSystem();
    ~CFakeMainSystem() override;
    CFakeMainSystem(const CFakeMainSystem&) = delete;
    CFakeMainSystem& operator=(const CFakeMainSystem&) = delete;

    // Settings the services answer with.
    // Read by the threads of the sound buffers while a test moves it.
    std::atomic<std::uint32_t> time{0};
    std::string codeName = "code.ain";
    std::string gameName;
    std::string regName;                  // the start ini's RegName
    std::string saveFolder;               // the start ini's SaveFolder
    std::string gameFolder;               // IQuillPath's game folder
    std::string saveRoot;                 // IQuillPath's save folder
    bool useJoypad = false;               // the start ini's UseJoypad
    bool debugMode = false;
    int debugFunctionCount = 0;
    // The authoring tool's constants the debug information knows.
    std::map<std::string, int> intConstants;
    std::map<std::string, float> floatConstants;
    std::map<std::string, std::string> stringConstants;
    std::map<std::string, bool> boolConstants;
    int pumpsBeforeQuit = -1;             // -1: the pump never sees a quit
    bool hasOutputLog = false;
    platform::WindowHandle mainWindowHandle = nullptr;
    float windowScale = 1.0f;             // the main window's scale
    int viewWidth = 1920;                 // the main window's view size
    int viewHeight = 1080;
    platform::WindowHandle ideWindowHandle = nullptr;
    std::vector<GUID> hidden;             // identifiers answered with null
    // What the main window answers besides the above: its active state,
    // and through its own lookup the graph engine (a reference added for
    // every request) and the view settings, when set.
    bool windowActive = true;
    IGraphEngine* graphEngine = nullptr;
    IDXOption* dxOption = nullptr;
    // Further services, answered as they stand (no reference is added),
    // before the fake's own ones: a test may replace the main window.
    std::vector<std::pair<GUID, void*>> provided;

    // What was asked.
    int pumpCount = 0;
    int framesDrawn = 0;
    int shutdownRequests = 0;
    std::vector<std::string> openedAddresses;
    int gameVersion = 100;
    bool reloadRequested = false;
    bool restarted = false;

    CFakeOutputLog outputLog;

    int CountQueries(const GUID& iid) const;

    void* QueryInterface(const GUID& iid) override;
    const char* GetVersionText() override { return "1.00"; }
    void ReleaseRunObjects() override {}
    void RequestReload() override { reloadRequested = true; }
    bool IsReloadRequested() override { return reloadRequested; }
    void SetRestarted(bool value) override { restarted = value; }
    bool IsRestarted() override { return restarted; }

private:
    class CServices;

    void CountQuery(const GUID& iid);

    IMainSystem* m_previous;
    std::unique_ptr<CServices> m_services;
    mutable std::mutex m_queryLock;
    // How often each identifier was asked for, under the lock: a count,
    // not a log, so that a long run's memory does not grow with its frames.
    std::vector<std::pair<GUID, int>> m_queryCounts;
};

} // namespace testsupport
