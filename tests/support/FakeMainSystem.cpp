/*
 * Constructing a CFakeMainSystem makes it the program-wide main system, and destroying it puts the
 * earlier one back, so instances must be nested. In between, QueryInterface counts the request and
 * then searches in a fixed order: the hidden identifiers, the services a test provided, the main
 * window's own lookup, and last the built-in services. Those services are thin adapters that read
 * and write the owner's public fields at the moment of each call, so a test may change an answer
 * at any time and read the records afterwards. The output log, answered only on request, writes
 * its calls down as text.
 */
#include "tests/support/FakeMainSystem.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/graphics/GraphEngine.h"

#include <algorithm>
#include <mutex>

namespace testsupport {

namespace {

class CWinMsg : public IWinMsg {
public:
    explicit CWinMsg(CFakeMainSystem& owner) : m_owner(owner) {}
    bool PumpMessages() override
    {
        // The count rises before the checks, so a call that answers false because of a shutdown or
        // reload request is counted too.
        ++m_owner.pumpCount;
        if (m_owner.shutdownRequests > 0 || m_owner.reloadRequested)
            return false;
        // With pumpsBeforeQuit at 2, the first two calls answer true and the third false; at 0 the
        // very first call answers false.
        return m_owner.pumpsBeforeQuit < 0 || m_owner.pumpCount <= m_owner.pumpsBeforeQuit;
    }

private:
    CFakeMainSystem& m_owner;
};

class CShutdown : public IShutdown {
public:
    explicit CShutdown(CFakeMainSystem& owner) : m_owner(owner) {}
    bool RequestShutdown() override
    {
        // Nothing stops here: the raised count is what makes the next PumpMessages answer false.
        ++m_owner.shutdownRequests;
        return true;
    }

private:
    CFakeMainSystem& m_owner;
};

class CTimer : public ITimer {
public:
    explicit CTimer(CFakeMainSystem& owner) : m_owner(owner) {}
    std::uint32_t GetTime() override { return m_owner.time; }

private:
    CFakeMainSystem& m_owner;
};

class CQuillPath : public IQuillPath {
public:
    explicit CQuillPath(CFakeMainSystem& owner) : m_owner(owner) {}
    // The pointer leads into the owner's string, so it holds only until the test changes that
    // field or the fake goes. The same is true of the other text getters that read the owner.
    const char* GetGameFolder() override { return m_owner.gameFolder.c_str(); }
    const char* GetGameFolderCopy() override { return m_owner.gameFolder.c_str(); }
    const char* GetSaveFolder() override { return m_owner.saveRoot.c_str(); }

private:
    CFakeMainSystem& m_owner;
};

// One object answers for both IID_IFennIni and IID_IFennIni2; QueryInterface casts it to the
// interface that was asked for.
class CFennIni : public IFennIni2 {
public:
    explicit CFennIni(CFakeMainSystem& owner) : m_owner(owner) {}
    int GetIniFileVersion() override { return 1; }
    const char* GetGameName() override { return m_owner.gameName.c_str(); }
    const char* GetRegName() override { return m_owner.regName.c_str(); }
    const char* GetCodeName() override { return m_owner.codeName.c_str(); }
    const char* GetDLLFolder() override { return ""; }
    const char* GetLoadDLL(int) override { return nullptr; }
    const char* GetSaveFolder() override { return m_owner.saveFolder.c_str(); }
    bool UseJoypad() override { return m_owner.useJoypad; }
    int GetViewWidth() override { return m_owner.viewWidth; }
    int GetViewHeight() override { return m_owner.viewHeight; }
    int GetSubViewWidth() override { return 1280; }
    int GetSubViewHeight() override { return 720; }

private:
    CFakeMainSystem& m_owner;
};

class CGameVersion : public IGameVersion {
public:
    explicit CGameVersion(CFakeMainSystem& owner) : m_owner(owner) {}
    void Set(int version) override { m_owner.gameVersion = version; }
    int Get() override { return m_owner.gameVersion; }

private:
    CFakeMainSystem& m_owner;
};

class CDebugMode : public IDebugMode {
public:
    explicit CDebugMode(CFakeMainSystem& owner) : m_owner(owner) {}
    bool IsDebugMode() override { return m_owner.debugMode; }

private:
    CFakeMainSystem& m_owner;
};

class COpenWeb : public IOpenWeb {
public:
    explicit COpenWeb(CFakeMainSystem& owner) : m_owner(owner) {}
    // A null address is recorded as an empty string, because a std::string must not be built from
    // null. Files go into the same list, so addresses and paths stand there in the order of the
    // calls.
    void OpenURL(const char* address) override { m_owner.openedAddresses.emplace_back(address ? address : ""); }
    void OpenFile(const char* path) override { m_owner.openedAddresses.emplace_back(path ? path : ""); }

private:
    CFakeMainSystem& m_owner;
};

// Debug information that describes only a number of functions.
class CDebugFile : public IDebugFile {
public:
    explicit CDebugFile(CFakeMainSystem& owner) : m_owner(owner) {}
    bool FindLine(int& file, int& line, int) override
    {
        // Both outputs are set even though the search fails, so a caller that ignores the result
        // sees -1 and not an old value.
        file = line = -1;
        return false;
    }
    bool GetLineCodeOffset(int, int, int&) override { return false; }
    int GetStructCount() override { return 0; }
    IDebugFileStruct* GetStruct(int) override { return nullptr; }
    int GetFunctionCount() override { return m_owner.debugFunctionCount; }
    IDebugFileFunction* FindFunction(const char*) override { return nullptr; }
    IDebugFileFunction* GetFunction(int) override { return nullptr; }
    int GetFileCount() override { return 0; }
    const char* GetFileName(int) override { return nullptr; }
    IMemory* GetFileText(int) override { return nullptr; }
    int GetFileVariableCount(int) override { return 0; }
    IDebugFileVarSource* GetFileVariable(int, int) override { return nullptr; }
    // The lookup builds a std::string key from the name, so the name must not be null. This holds
    // for all the constant lookups below.
    bool HasIntConstant(const char* name) override { return m_owner.intConstants.contains(name); }
    int GetIntConstant(const char* name) override { return Find(m_owner.intConstants, name, 0); }
    bool HasFloatConstant(const char* name) override { return m_owner.floatConstants.contains(name); }
    float GetFloatConstant(const char* name) override { return Find(m_owner.floatConstants, name, 0.0f); }
    bool HasStringConstant(const char* name) override { return m_owner.stringConstants.contains(name); }
    const char* GetStringConstant(const char* name) override
    {
        // Searched directly and not through Find, which returns by value: a pointer into that
        // temporary string would dangle. Null means absent, while a constant that is present but
        // empty gives a valid empty string.
        const auto found = m_owner.stringConstants.find(name);
        return found == m_owner.stringConstants.end() ? nullptr : found->second.c_str();
    }
    bool HasBoolConstant(const char* name) override { return m_owner.boolConstants.contains(name); }
    bool GetBoolConstant(const char* name) override { return Find(m_owner.boolConstants, name, false); }

private:
    // A result equal to the absent value is ambiguous: 0 may be a stored constant or a missing
    // one, and only the matching Has method tells them apart.
    template <class T>
    static T Find(const std::map<std::string, T>& constants, const char* name, T absent)
    {
        const auto found = constants.find(name);
        return found == constants.end() ? absent : found->second;
    }

    CFakeMainSystem& m_owner;
};

class CMainWindow : public common::NotifyRefCounter<IMainWindow> {
public:
    explicit CMainWindow(CFakeMainSystem& owner) : m_owner(owner) {}
    bool Initialize(IMainSystem*) override { return true; }
    bool AttachInputDevices() override { return true; }
    void AddDebugMenuItems() override {}
    void LoadDebugPlugins(bool, bool) override {}
    bool SetTitle(const char*) override { return false; }
    void SaveSystemFiles() override {}
    void ReleaseGraphEngine() override {}
    void ReleaseGraphResources() override {}
    void CloseDebugPlugins() override {}
    int GetExitCode() override { return 0; }
    void PrepareReload() override {}
    bool PumpMessages() override { return false; }
    platform::WindowHandle GetWindowHandle() override { return m_owner.mainWindowHandle; }
    bool ResetWindowPlacement() override { return true; }
    bool IsActive() override { return m_owner.windowActive; }
    int GetBaseWidth() override { return 1920; }
    int GetBaseHeight() override { return 1080; }
    int GetViewWidth() override { return m_owner.viewWidth; }
    int GetViewHeight() override { return m_owner.viewHeight; }
    int SetViewSize(int, int) override { return 0; }
    void SetScale(float) override {}
    float GetScale() override { return m_owner.windowScale; }
    bool MoveWindowTo(int, int) override { return false; }
    int GetLeft() override { return 0; }
    int GetTop() override { return 0; }
    bool WasFullScreen() override { return false; }
    bool IsFullScreen() override { return false; }
    bool EnterFullScreen() override { return false; }
    bool LeaveFullScreen() override { return true; }
    void SetViewFollowsWindow(bool) override {}
    bool GetViewFollowsWindow() override { return false; }
    void* QueryInterface(const GUID& iid) override
    {
        // The caller receives a reference of its own and has to release it. Without a graph engine
        // set, the request falls through to the null at the end.
        if (IsSameGUID(iid, IID_IGraphEngine) && m_owner.graphEngine) {
            // This runs while CFakeMainSystem::QueryInterface holds its lock, so an engine's
            // AddRef must not ask the main system for anything.
            m_owner.graphEngine->AddRef();
            return m_owner.graphEngine;
        }
        // Handed out as it stands, without a reference; it is null until the test sets it.
        if (IsSameGUID(iid, IID_IDXOption))
            return m_owner.dxOption;
        return nullptr;
    }
    bool DeleteWindowSetting() override { return false; }
    // The comma expression counts the frame and then answers true.
    bool DrawFrame() override { return ++m_owner.framesDrawn, true; }
    bool SaveScreenshot(const char*, int, int, int, int) override { return false; }

protected:
    // The window is a member of CServices and lives exactly as long as that object, so a count
    // that reaches zero must not delete it.
    void OnReferenceCountChanged(int) override {}

private:
    CFakeMainSystem& m_owner;
};

class CIDEWnd : public IIDEWnd {
public:
    explicit CIDEWnd(CFakeMainSystem& owner) : m_owner(owner) {}
    platform::WindowHandle GetHandle() override { return m_owner.ideWindowHandle; }

private:
    CFakeMainSystem& m_owner;
};

} // namespace

// Holds every service by value, so they are created and destroyed together and their addresses
// stay fixed while the fake lives. Their constructors only store the owner reference, which is why
// they can be built while the owner is still under construction.
class CFakeMainSystem::CServices {
public:
    explicit CServices(CFakeMainSystem& owner)
        : winMsg(owner), shutdown(owner), timer(owner), quillPath(owner), fennIni(owner), gameVersion(owner),
          debugMode(owner), debugFile(owner), mainWindow(owner), ideWnd(owner), openWeb(owner)
    {
    }

    CWinMsg winMsg;
    CShutdown shutdown;
    CTimer timer;
    CQuillPath quillPath;
    CFennIni fennIni;
    CGameVersion gameVersion;
    CDebugMode debugMode;
    CDebugFile debugFile;
    CMainWindow mainWindow;
    CIDEWnd ideWnd;
    COpenWeb openWeb;
};

// The earlier main system is read before this one replaces it. Installing comes last, once every
// member exists, so that a query arriving through the host finds a complete object.
CFakeMainSystem::CFakeMainSystem()
    : m_previous(host::GetMainSystem()), m_services(std::make_unique<CServices>(*this))
{
    host::SetMainSystem(this);
}

CFakeMainSystem::~CFakeMainSystem()
{
    // As the real main system does when its components go: the log must not
    // keep the plug-in it found here.
    debuglog::ReleaseOutputLog();
    // If A is made before B, B must be destroyed first: otherwise B would later put back a pointer
    // to the dead A.
    host::SetMainSystem(m_previous);
}

// Tells how often an identifier was asked for, including requests that were answered with null; 0
// when it never was.
int CFakeMainSystem::CountQueries(const GUID& iid) const
{
    std::lock_guard<std::mutex> lock(m_queryLock);
    for (const auto& [asked, count] : m_queryCounts) {
        if (IsSameGUID(asked, iid))
            return count;
    }
    return 0;
}

// The caller must already hold m_queryLock. The mutex is not recursive, so it must not be locked
// again here.
void CFakeMainSystem::CountQuery(const GUID& iid)
{
    for (auto& [asked, count] : m_queryCounts) {
        if (IsSameGUID(asked, iid)) {
            ++count;
            return;
        }
    }
    m_queryCounts.emplace_back(iid, 1);
}

void* CFakeMainSystem::QueryInterface(const GUID& iid)
{
    // The log asks from whatever thread writes to it.
    std::lock_guard<std::mutex> lock(m_queryLock);
    // Counted before the lookup, so that hidden and unknown identifiers are counted as well.
    CountQuery(iid);
    auto is = [&iid](const GUID& other) { return IsSameGUID(iid, other); };
    // Hiding wins over everything, even over a service the test provided under the same
    // identifier.
    if (std::any_of(hidden.begin(), hidden.end(), is))
        return nullptr;
    // The first matching entry wins. Its pointer is returned untouched, so it must have been
    // converted to the exact interface type before it was stored as void*.
    for (const auto& [id, service] : provided) {
        if (is(id))
            return service;
    }
    // Replacing the main window through provided changes only the answer for IID_IMainWindow; the
    // graph engine and view settings still come from this built-in window unless they are provided
    // too.
    CServices& s = *m_services;
    // The real main system asks its window first.
    if (void* found = s.mainWindow.QueryInterface(iid))
        return found;
    // The cast to the interface comes before the conversion to void*, because the caller casts the
    // void* straight back to that interface and needs exactly its address.
    if (is(IID_IWinMsg))
        return static_cast<IWinMsg*>(&s.winMsg);
    if (is(IID_IShutdown))
        return static_cast<IShutdown*>(&s.shutdown);
    if (is(IID_ITimer))
        return static_cast<ITimer*>(&s.timer);
    if (is(IID_IQuillPath))
        return static_cast<IQuillPath*>(&s.quillPath);
    if (is(IID_IFennIni))
        return static_cast<IFennIni*>(&s.fennIni);
    if (is(IID_IFennIni2))
        return static_cast<IFennIni2*>(&s.fennIni);
    if (is(IID_IGameVersion))
        return static_cast<IGameVersion*>(&s.gameVersion);
    if (is(IID_IDebugMode))
        return static_cast<IDebugMode*>(&s.debugMode);
    if (is(IID_IDebugFile))
        return static_cast<IDebugFile*>(&s.debugFile);
    if (is(IID_IMainWindow))
        return static_cast<IMainWindow*>(&s.mainWindow);
    if (is(IID_IIDEWnd))
        return static_cast<IIDEWnd*>(&s.ideWnd);
    if (is(IID_IOpenWeb))
        return static_cast<IOpenWeb*>(&s.openWeb);
    // While hasOutputLog is false the request ends in null, as if no log viewer were there. No
    // reference is added here; the count changes only when the asker takes one.
    if (is(IID_IOutputLog) && hasOutputLog)
        return static_cast<IOutputLog*>(&outputLog);
    return nullptr;
}

namespace {

// Call("Write", 2, "hi") gives "Write(2, hi)"; with a null text only the channel is written, as in
// "ClearText(2)".
std::string Call(const char* name, int channel, const char* text = nullptr)
{
    std::string call = std::string(name) + "(" + std::to_string(channel);
    if (text)
        call += std::string(", ") + text;
    return call + ")";
}

} // namespace

int CFakeOutputLog::AddChannel(const char* name)
{
    calls.push_back(std::string("AddChannel(") + name + ")");
    // The new call is already in the list, so the first channel gets 1. The number is derived from
    // the recorded calls: a test that clears them makes the numbering start at 1 again.
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [](const std::string& call) { return call.starts_with("AddChannel("); }));
}

void CFakeOutputLog::Write(int channel, const char* text)
{
    calls.push_back(Call("Write", channel, text));
}

void CFakeOutputLog::ClearText(int channel)
{
    calls.push_back(Call("ClearText", channel));
}

// No file is written; the call is recorded and the answer is whatever the test put in succeeds.
bool CFakeOutputLog::SaveToFile(int channel, const char* fileName)
{
    calls.push_back(Call("SaveToFile", channel, fileName));
    return succeeds;
}

bool CFakeOutputLog::AppendSaveName(int channel, const char* text)
{
    calls.push_back(Call("AppendSaveName", channel, text));
    return succeeds;
}

bool CFakeOutputLog::ClearSaveName(int channel)
{
    calls.push_back(Call("ClearSaveName", channel));
    return succeeds;
}

} // namespace testsupport
