/*
 * Runs a main window on the headless platform with scripted plug-ins, and checks how debug
 * plug-ins are created, opened, remembered and released, and how messages from tools reach the
 * script. The fixture registers creators by name, the window makes the plug-ins from them, and
 * each plug-in notes its calls in one global list that a test reads and empties. Tool messages
 * arrive either straight through SendWindowMessage or over the message link while the window
 * pumps, and their text comes from a named shared mapping that must exist by then. What the script
 * would hear ends up as text cells in a recording event queue, and what a user would see as
 * headless message boxes.
 */
#include "host/mainwindow/DebugPlugin.h"
#include "host/mainsystem/ComponentManager.h"

#include "debug/dpanalysis/Controller.h"
#include "debug/dpvariable/Controller.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/RefCounter.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/debuglog/FloodTeller.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/FileMapping.h"
#include "host/mainwindow/DebugPluginSetting.h"
#include "host/mainwindow/MainMenu.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "host/mainsystem/SystemVariable.h"
#include "host/systemservice/SystemService.h"
#include "graphics/graph/GraphImplement.h"
#include "tests/support/PeakAllocation.h"
#include "host/platformlibs/PlatformLibraries.h"
#include "platform/Headless.h"
#include "platform/MessageLink.h"
#include "platform/SharedMemory.h"
#include "platform/Window.h"
#include "tests/support/FakeDisplay.h"
#include "tests/host/mainwindow/RecordingEventQueue.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/AinFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::CHeadlessUi;
namespace wm = platform::wm;

// What the test plug-ins did, in order, across all of them.
std::vector<std::string> g_calls;

// How a test plug-in behaves. The script is copied into the creator and again into the plug-in,
// but the log is only pointed at, so it has to live as long as something may ask the plug-in for
// it.
struct SPluginScript {
    bool initializes = true;
    bool nullFromCreator = false;
    IOutputLog* log = nullptr;
};

// Notes what the host does to it as "name event" in g_calls. The destructor is protected, so the
// plug-in goes only through its reference count, and the "Released" entry shows that the last
// reference was given up.
class CTestPlugin : public common::SuicideRefCounter<IJaffaDebugPlugin> {
public:
    CTestPlugin(std::string name, const SPluginScript& script) : m_name(std::move(name)), m_script(script)
    {
        m_menuText = "Menu " + m_name;
    }
    bool Initialize() override
    {
        g_calls.push_back(m_name + " Initialize");
        return m_script.initializes;
    }
    // Plain questions such as this one, the menu text and QueryInterface leave no entry, so the
    // host may ask them any number of times without upsetting an expected list.
    bool IsOpen() override { return m_open; }
    bool Open() override
    {
        g_calls.push_back(m_name + " Open");
        m_open = true;
        return true;
    }
    bool Close() override
    {
        g_calls.push_back(m_name + " Close");
        m_open = false;
        return true;
    }
    const char* GetMenuText() override { return m_menuText.c_str(); }
    void* QueryInterface(const GUID& iid) override
    {
        return m_script.log && IsSameGUID(iid, IID_IOutputLog) ? m_script.log : nullptr;
    }
    void OnWindowMessage(platform::WindowHandle, std::uint32_t message, platform::WParam, platform::LParam) override
    {
        char text[32];
        // Upper-case hex without a prefix: message 0x8A01 to DPTest0 is noted as "DPTest0 8A01".
        // The longest result, a space and eight digits, fits the buffer easily.
        std::snprintf(text, sizeof text, " %X", message);
        g_calls.push_back(m_name + text);
    }

protected:
    ~CTestPlugin() override { g_calls.push_back(m_name + " Released"); }

private:
    std::string m_name;
    SPluginScript m_script;
    std::string m_menuText;
    bool m_open = false;
};

// Asks the window first, as the real main system does.
class CWindowedMainSystem : public testsupport::CFakeMainSystem {
public:
    // Falls back to the fake's own answers when there is no window or the window answers null.
    // This lets a plug-in's log win over the fake main system's log.
    void* QueryInterface(const GUID& iid) override
    {
        if (void* found = window ? window->QueryInterface(iid) : nullptr)
            return found;
        return CFakeMainSystem::QueryInterface(iid);
    }
    mainwindow::CMainWindow* window = nullptr;
};

// Gives each test a fresh window in debug mode, with a temporary save folder and a recording event
// queue. Creators, the event queue and the program-wide log are global, so TearDown has to take
// back what a test put there.
class DebugPluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call list and the headless boxes are shared by the whole test program, so leftovers
        // of an earlier test would show up in this one's expectations.
        g_calls.clear();
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
        temp.MakeHostFolder("Saves");
        mainSystem.gameName = "Game";
        mainSystem.debugMode = true;
        window = new mainwindow::CMainWindow(nullptr);
        ASSERT_TRUE(window->Initialize(&mainSystem));
        // Set only after Initialize, so that while the window sets itself up, the main system
        // answers from the fake alone.
        mainSystem.window = window;
        mainwindow::SetWindowEventQueue(&queue);
    }
    void TearDown() override
    {
        // The queue is a member and dies with the fixture, so the global pointer to it is cleared
        // before anything else is taken down.
        mainwindow::SetWindowEventQueue(nullptr);
        for (const std::string& name : added)
            mainwindow::RemoveDebugPluginCreator(name);
        // The program-wide log may be one that a plug-in or the fake main system supplied. It is
        // let go while the window and the main system still exist.
        debuglog::ReleaseOutputLog();
        mainSystem.window = nullptr;
        window->Release();
    }

    // Only registers the creator; the plug-in is made when the window loads its plug-ins. The name
    // is remembered for TearDown, and "Created" is noted even when the creator then returns null.
    void Add(const std::string& name, SPluginScript script = {})
    {
        added.push_back(name);
        mainwindow::AddDebugPluginCreator(name, [name, script](platform::WindowHandle, void*) -> IJaffaDebugPlugin* {
            g_calls.push_back(name + " Created");
            return script.nullFromCreator ? nullptr : new CTestPlugin(name, script);
        });
    }
    // Copies the texts of the boxes shown since the last Reset. Reading does not clear them, so a
    // test that wants only new boxes resets the headless UI first.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // Hands over the entries noted since the last call and leaves the list empty. A bare Calls()
    // in a test therefore throws away the entries of the steps before it.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }

    // Large enough for the window, which keeps its menu bar then.
    testsupport::CFakeDisplay display;
    testsupport::CTempFolder temp;
    // Built from the temporary folder's path, so it must stay declared after temp: members are
    // initialised in the order of their declaration.
    testsupport::CSaveFolder save{temp.Engine() + "\\Saves"};
    CWindowedMainSystem mainSystem;
    mainwindow::CMainWindow* window = nullptr;
    hosttest::CRecordingEventQueue queue;
    std::vector<std::string> added;
};

// "【 name 】…" boxes.
std::string NameBox(const std::string& name, const char* tail)
{
    // The letters y and z belong to the brackets: they are 0x79 and 0x7A, the second bytes of
    // two-byte Shift-JIS characters that start with 0x81.
    return "\x81y " + name + " \x81z" + tail;
}
const char* kInitializeFailed = "\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
const char* kCannotBeHad = "\x82\xccGetPlugin\x8a\xd6\x90\x94\x82\xaa\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// The literal is split before f, b and C because a hex escape takes in every hex digit that
// follows. "\x83f" in one piece would be read as the single escape 0x83F.
const char* kUnknown = "\x95s\x96\xbe\x82\xc8\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89\x83O\x83" "C\x83\x93\x82\xc5\x82\xb7";

// Four plug-ins are added out of order, and the third name of the fixed order fails to initialise.
// DPSound and DPTest come after it and must leave no "Created" entry.
TEST_F(DebugPluginHost, CreatesInTheFixedOrderAndStopsAtTheFirstFailure)
{
    // The debugger names keep their order whatever order they were added in.
    Add("DPSound");
    Add("DPParts", {.initializes = false});
    Add("DPAnalysis");
    Add("DPTest");
    window->LoadDebugPlugins(false, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DPAnalysis Created", "DPAnalysis Initialize", "DPParts Created",
                                                 "DPParts Initialize"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{NameBox("DPParts", kInitializeFailed)});
    // The plug-in that did not initialise keeps its entry; "DPVariable",
    // not in the list, leaves its own empty.
    const mainwindow::CDebugPlugin& plugins = window->GetDebugPlugins();
    // Three entries were taken before the loading stopped: 0 for DPAnalysis, 1 for the missing
    // DPVariable and 2 for DPParts. An empty entry still counts, so the index of a plug-in does
    // not shift when an earlier one is missing.
    EXPECT_EQ(plugins.GetCount(), 3);
    EXPECT_EQ(plugins.Get(1), nullptr);
    EXPECT_NE(plugins.Get(2), nullptr);
    EXPECT_EQ(plugins.FindIndex("DPParts"), 2);

    // Each failure is told once, naming the plug-in; its entry stays taken.
    struct SCase {
        const char* name;
        bool added;
        std::string box;
    };
    // A creator that returns null and a name with no creator at all are different failures with
    // different messages.
    const SCase failures[] = {
        {"DPNull", true, NameBox("DPNull", kCannotBeHad)},
        {"DPNone", false, NameBox("DPNone", kUnknown)},
    };
    Add("DPNull", {.nullFromCreator = true});
    for (const SCase& c : failures) {
        SCOPED_TRACE(c.name);
        CHeadlessUi::Instance().Reset();
        // A new table for each case, apart from the window's, so the failed name is its first
        // entry: the count is 1 and entry 0 is null.
        mainwindow::CDebugPlugin table;
        EXPECT_FALSE(table.Load(c.name));
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(table.GetCount(), 1);
        EXPECT_EQ(table.Get(0), nullptr);
    }
}

// Registers eleven names, DPTest0 to DPTest10, one more than the table takes. Ten entries are kept
// and the one too many costs a single box.
TEST_F(DebugPluginHost, HoldsTenAtMost)
{
    for (int i = 0; i < 11; ++i)
        Add("DPTest" + std::to_string(i));
    window->LoadDebugPlugins(false, false);
    EXPECT_EQ(window->GetDebugPlugins().GetCount(), 10);
    // "10個以上のデバッグプラグインＤＬＬは読み込めません"
    EXPECT_EQ(Boxes(), std::vector<std::string>{"10\x8c\xc2\x88\xc8\x8f\xe3\x82\xcc\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89"
                                                "\x83O\x83" "C\x83\x93\x82" "c\x82k\x82k\x82\xcd\x93\xc7\x82\xdd\x8d\x9e"
                                                "\x82\xdf\x82\xdc\x82\xb9\x82\xf1"});
}

// Follows the list of open plug-ins through several starts: opened by menu command, saved on
// closing, read back at the next load, and finally read from files written by hand.
TEST_F(DebugPluginHost, OpenPluginsAreSavedAndOpenAgainAtTheNextStart)
{
    for (int i = 0; i < 5; ++i)
        Add("DPTest" + std::to_string(i));
    window->LoadDebugPlugins(true, false);
    Calls();
    // Opened from the menu.
    platform::SendWindowMessage(window->GetWindowHandle(), wm::Command, mainwindow::command::FirstDebugPlugin + 1, 0);
    // A plug-in's menu command is the first command plus its index, so adding 1 and 3 opens
    // DPTest1 and DPTest3.
    platform::SendWindowMessage(window->GetWindowHandle(), wm::Command, mainwindow::command::FirstDebugPlugin + 3, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DPTest1 Open", "DPTest3 Open"}));
    window->CloseDebugPlugins();
    std::vector<std::string> calls = Calls();
    // Five Close and five Released entries: plug-ins that were never opened are closed as well.
    EXPECT_EQ(calls.size(), 10u) << "every plug-in closed and released";
    // The file is the tag "SDP" with a NUL, then little-endian 32-bit numbers: version 1, count 2,
    // and the indices 1 and 3. That is 4 + 4 + 4 + 2 * 4 = 20 bytes. The length is passed because
    // the string would otherwise end at the first NUL.
    EXPECT_EQ(temp.ReadHostFile("Saves/ShowDPSetting.sav"),
              std::string("SDP\0\1\0\0\0\2\0\0\0\1\0\0\0\3\0\0\0", 20));

    window->LoadDebugPlugins(false, false);
    calls = Calls();
    // The saved plug-ins are opened only after all five have been created and initialised, so
    // their entries are the last two.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"DPTest1 Open", "DPTest3 Open"}));
    window->CloseDebugPlugins();
    Calls();

    // Indices of empty entries, or none at all, are passed over quietly.
    temp.WriteHostFile("Saves/ShowDPSetting.sav", std::string("SDP\0\1\0\0\0\3\0\0\0\7\0\0\0\xff\xff\xff\xff\2\0\0\0", 24));
    // The file just written lists 7, -1 and 2. With five plug-ins only index 2 names one, so a
    // single Open follows and no box is shown.
    window->LoadDebugPlugins(false, false);
    calls = Calls();
    EXPECT_EQ(calls.back(), "DPTest2 Open");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.ends_with("Open"); }), 1);
    EXPECT_TRUE(Boxes().empty());
    window->CloseDebugPlugins();

    // Damaged lists fail without a message; an empty file is told.
    struct SCase {
        // What the file holds, which indices are left in the setting after Load, what Load
        // returns, and whether the user is shown a box.
        std::string bytes;
        std::vector<std::int32_t> indices;
        bool loads;
        bool box;
    };
    // In the third case the count promises three indices, but the 18 bytes end in the middle of
    // the second. Load fails, yet index 1, which was read whole, stays in the list.
    const SCase cases[] = {
        {std::string("SDP\0\2\0\0\0\1\0\0\0\1\0\0\0", 16), {}, false, false},       // version 2
        {std::string("SDQ\0\1\0\0\0\1\0\0\0\1\0\0\0", 16), {}, false, false},       // tag
        {std::string("SDP\0\1\0\0\0\3\0\0\0\1\0\0\0\2\0", 18), {1}, false, false},  // cut short
        {std::string(), {}, false, true},
    };
    for (const SCase& c : cases) {
        CHeadlessUi::Instance().Reset();
        temp.WriteHostFile("Saves/ShowDPSetting.sav", c.bytes);
        mainwindow::CDebugPluginSetting setting;
        EXPECT_EQ(setting.Load(), c.loads) << c.bytes.size();
        EXPECT_EQ(setting.indices, c.indices) << c.bytes.size();
        EXPECT_EQ(Boxes().size(), c.box ? 1u : 0u) << c.bytes.size();
    }
}

// DPTest0 has no log, while DPTest1 and DPTest2 offer different ones. The lower index has to win,
// both for a direct query and for a library call from the script.
TEST_F(DebugPluginHost, UserMessagesReachEveryHookAndTheLogViewerAnswersTheLog)
{
    testsupport::CFakeOutputLog log;
    Add("DPTest0");
    Add("DPTest1", {.log = &log});
    Add("DPTest2", {.log = &mainSystem.outputLog});
    window->LoadDebugPlugins(false, false);
    Calls();
    const platform::WindowHandle handle = window->GetWindowHandle();
    // One below wm::User is the last number that must not reach the plug-ins. Only the 0x602 sent
    // after it may appear in their entries, once for each plug-in in index order.
    platform::SendWindowMessage(handle, wm::User - 1, 0, 0);
    platform::SendWindowMessage(handle, 0x602, 0, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DPTest0 602", "DPTest1 602", "DPTest2 602"}));

    // The first answer in index order, also for the OutputLog library.
    EXPECT_EQ(window->QueryInterface(IID_IOutputLog), static_cast<IOutputLog*>(&log));
    testsupport::CLibraryCaller caller{outputlog::OutputLogDispatch};
    // Function 0 called with "script" shows up as AddChannel(script) on DPTest1's log. The main
    // system's own fake log stays empty because the window is asked before it.
    caller.Call(0, {caller.String("script")});
    EXPECT_EQ(log.calls, std::vector<std::string>{"AddChannel(script)"});
    EXPECT_TRUE(mainSystem.outputLog.calls.empty());
    // The program-wide log holds the viewer's log, which goes with this test.
    debuglog::ReleaseOutputLog();
}

// An event is recorded as the cell "8", the message number, both parameters and, for 0x8A01 and
// 0x8A03, the text. Numbers are decimal, so 0x8A00 appears as 35328 and 0x8A03 as 35331.
TEST_F(DebugPluginHost, ToolMessagesBecomeEventEightInDebugMode)
{
    Add("DPTest0");
    window->LoadDebugPlugins(false, false);
    Calls();
    const platform::WindowHandle handle = window->GetWindowHandle();

    // Without the text's mapping, the two messages that carry one queue
    // nothing; the others need none.
    platform::SendWindowMessage(handle, 0x8A01, 1, 2);
    platform::SendWindowMessage(handle, 0x8A00, 3, -4);
    // Only 0x8A00 was queued. The 0x8A01 sent before it needs a text and there is no mapping yet,
    // so it is dropped whole rather than queued with an empty text.
    EXPECT_EQ(queue.cells, (std::vector<std::string>{"8", "35328", "3", "-4"}));
    queue.cells.clear();

    // A text without a NUL ends with its mapping.
    win32only::CFileMapping mapping;
    // Exactly as long as "hello", so there is no room for a NUL and the reader has to stop at the
    // end of the mapping.
    ASSERT_TRUE(mapping.Create("MerelRunUserMessage", 5));
    ASSERT_TRUE(mapping.Write(0, "hello", 5));
    platform::SendWindowMessage(handle, 0x8A03, 5, 6);
    // SendWindowMessage returns only after the window has handled the message, so the first text
    // has already been copied when the mapping is overwritten. The new text ends at its NUL and
    // arrives as "hi".
    ASSERT_TRUE(mapping.Write(0, "hi\0lo", 5));
    platform::SendWindowMessage(handle, 0x8A01, 7, 8);
    EXPECT_EQ(queue.cells, (std::vector<std::string>{"8", "35331", "5", "6", "hello", "8", "35329", "7", "8", "hi"}));
    queue.cells.clear();
    // The plug-ins saw them all first.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DPTest0 8A01", "DPTest0 8A00", "DPTest0 8A03", "DPTest0 8A01"}));

    // Frees the name, which the exclusive shm_open in the loop below needs for itself.
    mapping.Close();
    // A text under the right name, but open to others, or (where this test
    // may give files away) another user's, counts as missing.
    const std::string hostName = platform::GetSharedMemoryHostName("MerelRunUserMessage");
    struct SPlanted {
        const char* what;
        mode_t mode;
        bool otherOwner;
    };
    for (const SPlanted& c : {SPlanted{"readable by others", 0644, false}, SPlanted{"another user's", 0600, true}}) {
        SCOPED_TRACE(c.what);
        // Giving a file to another user takes root rights, so without them this case is left out.
        if (c.otherOwner && ::geteuid() != 0)
            continue;
        // Created with 0600 and then changed with fchmod, because the umask cuts the mode given at
        // creation but not the one given to fchmod. The 0644 case thus really is readable by
        // others.
        const int fd = ::shm_open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, 16), 0);
        // Eight bytes are "planted" and its NUL. The text would be a valid one if only its
        // contents were looked at.
        EXPECT_EQ(::pwrite(fd, "planted", 8, 0), 8);
        EXPECT_EQ(::fchmod(fd, c.mode), 0);
        if (c.otherOwner) {
            EXPECT_EQ(::fchown(fd, 65534, 65534), 0);
        }
        platform::SendWindowMessage(handle, 0x8A01, 1, 2);
        EXPECT_TRUE(queue.cells.empty());
        // Cleared although it should be empty, so that a failure in one case does not make the
        // next one fail too.
        queue.cells.clear();
        ::close(fd);
        ::shm_unlink(hostName.c_str());
    }
    Calls();

    // A program over the link: its records are the window's messages, and
    // the one it sends waits for the window's answer while the window pumps.
    ASSERT_TRUE(window->GetMessageLink().IsOpen());
    ASSERT_TRUE(mapping.Create("MerelRunUserMessage", 16));
    // Fourteen bytes are the 13 characters and the NUL. The mapping has to be filled before the
    // client starts, since the window reads it when the message arrives.
    ASSERT_TRUE(mapping.Write(0, "from the tool", 14));

    // The pumping loop polls this one, so it is atomic. The plain variables beside it are written
    // by the client and read only after join, which puts the writes before the reads.
    std::atomic<bool> done{false};
    bool sent = false;
    bool posted = false;
    std::int32_t result = -1;
    // Send waits for an answer that only the pumping window can give, so the client needs a thread
    // of its own. The process's own id is the link number, as the test plays both ends.
    std::thread client([&] {
        platform::CMessageLink link;
        posted = link.Post(static_cast<std::uint32_t>(::getpid()), {0x8A02, 9, 10});
        sent = link.Send(static_cast<std::uint32_t>(::getpid()), {0x8A01, 1, 0xFFFFFFFF}, result);
        // The window's own messages are not the programs' to send.
        std::int32_t ignored = 0;
        link.Send(static_cast<std::uint32_t>(::getpid()), {wm::Close, 0, 0}, ignored);
        done = true;
    });
    // Gives the client at least ten seconds, 2000 rounds of 5 ms, instead of pumping without end
    // if it never finishes.
    for (int i = 0; i < 2000 && !done; ++i) {
        EXPECT_TRUE(window->PumpMessages());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(sent);
    // The variable started at -1, so the 0 shows that the window's answer travelled back to the
    // sender.
    EXPECT_EQ(result, 0);
    // The posted record comes before the sent one, as the client issued them. The parameter
    // 0xFFFFFFFF is read as a signed 32-bit number and becomes "-1".
    EXPECT_EQ(queue.cells, (std::vector<std::string>{"8", "35330", "9", "10", "8", "35329", "1", "-1", "from the tool"}));
    queue.cells.clear();
    Calls();
    // The client also sent wm::Close. Had the window taken it from the link, it would be gone by
    // now.
    EXPECT_TRUE(platform::IsHostWindow(window->GetWindowHandle()));

    // Out of debug mode the hooks still see it; the script hears nothing.
    mainSystem.debugMode = false;
    platform::SendWindowMessage(handle, 0x8A02, 1, 1);
    EXPECT_TRUE(queue.cells.empty());
    EXPECT_EQ(Calls(), std::vector<std::string>{"DPTest0 8A02"});

    // Nor does a window opened out of debug mode have an endpoint.
    window->Release();
    window = new mainwindow::CMainWindow(nullptr);
    // The main system and the fixture must both point at the new window, because TearDown releases
    // whatever the fixture's pointer holds.
    mainSystem.window = window;
    ASSERT_TRUE(window->Initialize(&mainSystem));
    EXPECT_FALSE(window->GetMessageLink().IsOpen());
}

// A program that sends its text over and over while the script takes no
// events: the game keeps no more of them than its queue's bound.
TEST_F(DebugPluginHost, ToolTextsSentOverAndOverCostTheGameAFewOfThem)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count allocations";
    ASSERT_TRUE(CreateGraphImplement());
    mainsystem::CSystemVariable variables;
    // The fake main system only keeps a pointer to this local, so the list is cleared again before
    // the test ends.
    mainSystem.provided = {{IID_ISystemVariable, static_cast<ISystemVariable*>(&variables)}};
    {
        systemservice::CApp app{[](ISurface*) { return false; }};
        ASSERT_TRUE(app.Acquire());
        // Each text is 8 MiB, so forty of them kept would be 320 MiB. The limit of 100 MiB below
        // leaves room for a few but not for all.
        constexpr std::size_t kText = 8u << 20;
        win32only::CFileMapping mapping;
        ASSERT_TRUE(mapping.Create("MerelRunUserMessage", kText + 1));
        ASSERT_TRUE(mapping.Write(0, std::string(kText, 'a').data(), kText));
        const platform::WindowHandle handle = window->GetWindowHandle();
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
            for (int i = 0; i < 40; ++i)
                platform::SendWindowMessage(handle, 0x8A01, i, 0);
        });
        EXPECT_LT(peak, 100 << 20);
    }
    // By now the inner block has ended the app and closed the mapping, so both go before the graph
    // implementation is destroyed.
    mainSystem.provided.clear();
    DestroyGraphImplement();
}

// A text longer than the script's queue holds is judged before a byte of it
// is copied: nothing queued, and the game allocates nothing for it, also
// when the mapping goes on for a gigabyte that costs its program nothing.
// Messages refused one after another are one flood: its first is told, and
// how many there were once they stop. A text of exactly the bound is queued
// whole.
TEST_F(DebugPluginHost, AToolTextLongerThanTheQueueHoldsIsRefusedBeforeItIsCopied)
{
    if (!testsupport::CanCountAllocations())
        GTEST_SKIP() << "this build cannot count allocations";
    // The refusals are told in the log, so the main system has to offer one.
    mainSystem.hasOutputLog = true;
    const platform::WindowHandle handle = window->GetWindowHandle();
    constexpr std::size_t kBound = mainwindow::IWindowEventQueue::kMaxTextBytes;
    struct SCase {
        const char* what;
        std::size_t mappingSize;
        std::size_t text;
    };
    // Both texts are one byte over the bound of 16777216. The first fills its mapping and has no
    // NUL, while the second is followed by the unwritten rest of a gigabyte.
    const SCase cases[] = {
        {"a text that ends with its mapping", kBound + 1, kBound + 1},
        {"a long text in a gigabyte's mapping, the rest a hole", 1u << 30, kBound + 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        win32only::CFileMapping mapping;
        ASSERT_TRUE(mapping.Create("MerelRunUserMessage", static_cast<std::uint32_t>(c.mappingSize)));
        // The test's own copy of the text is made and freed before the measuring starts, so it
        // does not count towards the peak.
        ASSERT_TRUE(mapping.Write(0, std::string(c.text, 'a').data(), c.text));
        mainSystem.outputLog.texts.clear();
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] {
            // Three rounds of two messages are six refusals. Both message numbers belong to the
            // same flood, so the log names only the first, 0x8A01, and then gives the count of 6.
            for (int i = 0; i < 3; ++i) {
                platform::SendWindowMessage(handle, 0x8A01, 1, 2);
                platform::SendWindowMessage(handle, 0x8A03, 3, 4);
            }
        });
        // A single copy of the text would take 16 MiB, so a limit of 1 MiB catches even one.
        EXPECT_LT(peak, 1 << 20) << "bytes allocated";
        EXPECT_TRUE(queue.cells.empty());
        // Passing a time that lies the quiet period ahead ends the flood without waiting. It also
        // lets the next case start a new flood, whose first refusal is told again.
        debuglog::CFloodTeller::TellEndedFloods(debuglog::CFloodTeller::Clock::now() +
                                                debuglog::CFloodTeller::kQuiet);
        EXPECT_EQ(mainSystem.outputLog.texts,
                  (std::vector<std::string>{
                      "mainwindow: the text of the tool message 0x8A01 is refused: it is longer than 16777216 bytes, "
                      "all a window event's text may hold\n",
                      "mainwindow: 6 tool messages were refused for their texts\n"}));
    }
    win32only::CFileMapping mapping;
    // One byte more than the text is left unwritten and reads as the NUL, so the text is exactly
    // as long as the bound and must be queued.
    ASSERT_TRUE(mapping.Create("MerelRunUserMessage", kBound + 1));
    ASSERT_TRUE(mapping.Write(0, std::string(kBound, 'a').data(), kBound));
    platform::SendWindowMessage(handle, 0x8A03, 3, 4);
    ASSERT_EQ(queue.cells.size(), 5u);
    EXPECT_EQ(queue.cells[4], std::string(kBound, 'a'));
}

// A peer that connects to a link number and never writes; -1 on failure.
int ConnectSilently(std::uint32_t number)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, platform::GetLinkEndpointPath(number).c_str());
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // On success the caller owns the socket and has to close it.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// The test is its own peer on the link. It tries silent connections, a message reserved for the
// window and an endless flood, and after each the window must still exist and its pump must still
// return.
TEST_F(DebugPluginHost, LinkPeersCannotHoldThePumpOrEndTheWindow)
{
    ASSERT_TRUE(window->GetMessageLink().IsOpen());
    const auto self = static_cast<std::uint32_t>(::getpid());
    const platform::WindowHandle handle = window->GetWindowHandle();

    // Eight peers connect and never write; a ninth posts. One pump serves
    // the ninth without waiting for the eight, and does not drop them
    // either: their records may still come.
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(ConnectSilently(self));
        ASSERT_GE(silent.back(), 0);
    }
    platform::CMessageLink peer;
    // Post does not wait for an answer, so unlike Send it can be used on the thread that pumps.
    ASSERT_TRUE(peer.Post(self, {0x8A02, 1, 2}));
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_EQ(queue.cells, (std::vector<std::string>{"8", "35330", "1", "2"}));
    queue.cells.clear();
    for (int socket : silent) {
        char byte = 0;
        errno = 0;
        // Without waiting, an open connection with nothing to read gives -1 and EAGAIN, whereas
        // one closed by the window would give 0. Setting errno to 0 first keeps an old value from
        // passing the check.
        EXPECT_EQ(::recv(socket, &byte, 1, MSG_DONTWAIT), -1);
        EXPECT_EQ(errno, EAGAIN);
        ::close(socket);
    }

    // The window's private ending message is not taken from the link.
    ASSERT_TRUE(peer.Post(self, {mainwindow::CMainWindow::kEndingMessage, 0, 0}));
    // Pumped twice, so that anything the first round might have left in the window's queue gets
    // its chance to run before the window is checked.
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(window->PumpMessages());
    EXPECT_TRUE(platform::IsHostWindow(handle));

    // A peer posting without end: every pump returns, having served a
    // bounded share of the records.
    std::atomic<bool> stop{false};
    // Tells the main thread that the loop is over and join will not block. The stop flag alone
    // cannot say so, since the flood may still be waiting inside Post.
    std::atomic<bool> stopped{false};
    std::thread flood([&] {
        platform::CMessageLink link;
        while (!stop)
            link.Post(self, {0x8A02, 3, 4});
        stopped = true;
    });
    int served = 0;
    for (int pump = 0; pump < 100000 && served < 200; ++pump) {
        EXPECT_TRUE(window->PumpMessages());
        // At most 16 records may be served in one pump. Each 0x8A02 leaves four cells, having no
        // text, so the limit is 64 cells.
        EXPECT_LE(queue.cells.size(), 16u * 4) << pump;
        if (queue.cells.size() > 16u * 4)
            break;
        served += int(queue.cells.size() / 4);
        queue.cells.clear();
        std::this_thread::yield();
    }
    // The order matters: first ask the flood to stop, then pump until it has, and join only then.
    // Joining at once could wait for ever on a connect that only a pump accepts.
    stop = true;
    // The flood may wait in connect until the window accepts it.
    while (!stopped)
        window->PumpMessages();
    flood.join();
    EXPECT_GE(served, 200);
    EXPECT_TRUE(platform::IsHostWindow(handle));
}

// Chooses a plug-in through the headless menu as a user would with the keyboard, then restarts
// with one plug-in fewer and checks that the popup was replaced.
TEST_F(DebugPluginHost, TheMenuOffersOneItemPerPlugin)
{
    for (int i = 0; i < 5; ++i)
        Add("DPTest" + std::to_string(i));
    window->LoadDebugPlugins(true, false);
    Calls();
    // F10, the popup at bar position 2, its fourth item.
    auto& ui = CHeadlessUi::Instance();
    // Choices count from 0 and are used up in order: 2 picks the popup on the bar, and 3 picks
    // DPTest3 in it, whose id is 40120 + 3 = 40123.
    ui.QueueMenuChoice(2);
    ui.QueueMenuChoice(3);
    const platform::WindowHandle handle = window->GetWindowHandle();
    platform::SendWindowMessage(handle, wm::SysKeyUp, platform::vk::F10, 0);
    ASSERT_EQ(ui.GetMenuChoices().size(), 2u);
    const platform::SMenuChoice& popup = ui.GetMenuChoices()[1];
    // "デバッグプラグイン(&P)"
    EXPECT_EQ(popup.title, "\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89\x83O\x83" "C\x83\x93(&P)");
    std::vector<std::uint16_t> ids;
    std::vector<std::string> texts;
    for (const auto& entry : popup.entries) {
        ids.push_back(entry.id);
        texts.push_back(entry.text);
    }
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{40120, 40121, 40122, 40123, 40124}));
    EXPECT_EQ(texts.front(), "Menu DPTest0");
    // Lets the chosen command run before the entries are read.
    window->PumpMessages();
    EXPECT_EQ(Calls(), std::vector<std::string>{"DPTest3 Open"});

    // A second start builds the popup anew in the same place.
    window->CloseDebugPlugins();
    mainwindow::RemoveDebugPluginCreator("DPTest4");
    window->LoadDebugPlugins(true, false);
    const platform::MenuHandle bar = platform::GetWindowMenu(handle);
    // The bar still has three items, so the second start did not append another popup beside the
    // first. The popup now holds four items because DPTest4 has no creator any more.
    EXPECT_EQ(platform::GetMenuItemCount(bar), 3);
    const platform::SMenuItem* item = platform::GetMenuItemAt(bar, 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(platform::GetMenuItemCount(item->subMenu), 4);
}

} // namespace

namespace {

// Uses the engine's real plug-ins instead of scripted ones. They need a script machine, so a
// minimal program is assembled, written as code.ain and run up before the plug-ins are loaded.
TEST_F(DebugPluginHost, TheEnginesOwnPluginsAreListedInTheirOrder)
{
    // The script debugger sets up on a machine in debug mode.
    testsupport::CStartFolder start{temp.Engine()};
    testsupport::SScriptProgram program;
    program.code = "main: RETURN";
    program.libraries = "";
    const auto ain = testsupport::AssembleAin(testsupport::ScriptProgram(program));
    temp.WriteHostFile("code.ain", std::string(ain.begin(), ain.end()));
    testsupport::CFakeInitMainSystem setUp;
    // "main" and the three message functions, as the debug information
    // counts them.
    mainSystem.debugFunctionCount = 4;
    auto* vm = new tarnvm::CJaffaVM(nullptr);
    ASSERT_TRUE(vm->Initialize(&mainSystem, &setUp)) << (Boxes().empty() ? "" : Boxes().back());
    // The plug-ins find the machine by asking the main system for IID_IVM. Without this entry the
    // first of them fails, as the next test shows.
    mainSystem.provided.push_back({IID_IVM, static_cast<IVM*>(vm)});

    ASSERT_TRUE(mainsystem::AddDebugPluginCreators());
    // AddDebugPluginCreators registers these names itself, bypassing Add, so they are listed here
    // for TearDown to remove.
    for (const char* name : {"DPAnalysis", "DPVariable", "DPParts", "DPLogViewer", "DPSound"})
        added.push_back(name);
    window->LoadDebugPlugins(true, false);
    const platform::MenuHandle bar = platform::GetWindowMenu(window->GetWindowHandle());
    const platform::SMenuItem* popup = platform::GetMenuItemAt(bar, 2);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> texts;
    std::vector<int> commands;
    for (int i = 0; i < platform::GetMenuItemCount(popup->subMenu); ++i) {
        texts.push_back(platform::GetMenuItemAt(popup->subMenu, i)->text);
        commands.push_back(platform::GetMenuItemAt(popup->subMenu, i)->id);
    }
    // "デバッガ(&D)", "変数(&V)", "パーツ(&P)", "ログビューア(&L)", "サウンド(&S)"
    // at their own indices.
    const int first = mainwindow::command::FirstDebugPlugin;
    EXPECT_EQ(commands, (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4}));
    EXPECT_EQ(texts, (std::vector<std::string>{"\x83\x66\x83\x6f\x83\x62\x83\x4b(&D)", "\x95\xcf\x90\x94(&V)",
                                               "\x83\x70\x81\x5b\x83\x63(&P)",
                                               "\x83\x8d\x83\x4f\x83\x72\x83\x85\x81\x5b\x83\x41(&L)",
                                               "\x83\x54\x83\x45\x83\x93\x83\x68(&S)"}));
    EXPECT_TRUE(Boxes().empty());
    // The window answers the link for them.
    auto* link = static_cast<IDebugLink*>(mainSystem.QueryInterface(IID_IDebugLink));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLinkNumber(), static_cast<std::uint32_t>(::getpid()));
    // The link number is this process's own id, so this asks the link to send to itself, which it
    // must refuse.
    EXPECT_FALSE(link->SendToProgram(link->GetLinkNumber(), 0x601, 0, 0)) << "never to itself";
    // The plug-ins are closed first, then the controller instances are released, and the machine
    // they were set up on goes last.
    window->CloseDebugPlugins();
    dpanalysis::CController::ReleaseInstance();
    dpvariable::CController::ReleaseInstance();
    vm->Release();
}

// The main system offers no machine here. DPAnalysis comes first in the fixed order and fails to
// initialise, so none of the others is tried and only its box appears.
TEST_F(DebugPluginHost, WithoutAMachineInDebugModeTheScriptDebuggerStopsTheCreation)
{
    ASSERT_TRUE(mainsystem::AddDebugPluginCreators());
    for (const char* name : {"DPAnalysis", "DPVariable", "DPParts", "DPLogViewer", "DPSound"})
        added.push_back(name);
    window->LoadDebugPlugins(true, false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{NameBox("DPAnalysis", kInitializeFailed)});
    window->CloseDebugPlugins();
    dpanalysis::CController::ReleaseInstance();
}

} // namespace
