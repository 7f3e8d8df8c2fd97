// The variable viewer against merel in debug mode, with the test process as
// the viewer program over the link: pages, frames, run control, values set
// in place, and the plug-in surviving a reload.
#include "tests/host/GameProcess.h"

#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"

#include "foundation/win32only/FileMapping.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CGameProcess;
using testsupport::CDebugLinkClient;

constexpr const char* kSaveFolder = "home/Documents/MerelSoft/Game/";
// "グローバルページ"
constexpr const char* kGlobalPageName = "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x83\x79\x81\x5b\x83\x57";

// Globals: holder (a = 2, name = "nm"), grid (2 arrays of 3 ints), three (a
// delegate of "one"), none (its page deleted), s = "ab", flag = true, n
// (counts the pump's passes), f, i. "main" (m = 7) calls "pump", which
// pumps; the file "reload" in the game folder makes it reset the system.
std::string ViewerProgram()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "Array",
        "FileOperation" { bool ExistFile(string name), bool DeleteFile(string name) })";
    program.tables = R"(
        structs { "Holder" { int a, string name } }
        delegates { "D" int (int n) }
        globals { struct Holder holder, array<array<int>> grid, delegate D three, delegate D none, string s,
                  bool flag, int n, float f, int i }
    )";
    program.mainLocals = "int m";
    program.functions = R"("one" int (int n) at entry, "pump" void () at pump { int passes },)";
    // "main" does not start the code: a function there has no variable
    // count for the debugger.
    program.code = R"(
        entry:
            PUSH 0 RETURN
        main:
            PUSHLOCALPAGE PUSH 0 PUSH 7 ASSIGN POP
            PUSHGLOBALPAGE PUSH 0 REF PUSH 0 PUSH 2 ASSIGN POP
            PUSHGLOBALPAGE PUSH 0 REF PUSH 1 REF S_PUSH "nm" S_ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 REF PUSH 2 PUSH 3 PUSH -1 PUSH -1 CALLHLL "Array" "Allocate" int
            PUSHGLOBALPAGE PUSH 2 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
            PUSHGLOBALPAGE PUSH 3 REF DeletePage PUSHGLOBALPAGE PUSH 3 PUSH -1 ASSIGN POP
            PUSHGLOBALPAGE PUSH 4 REF S_PUSH "ab" S_ASSIGN POP
            PUSHGLOBALPAGE PUSH 5 PUSH 1 ASSIGN POP
            CALLFUNC "pump"
            RETURN
        pump:
            PUSHGLOBALPAGE PUSH 6 INC
            CALLHLL "system" "Peek" void
            S_PUSH "reload" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO pump
            S_PUSH "reload" CALLHLL "FileOperation" "DeleteFile" void POP
            CALLHLL "system" "Reset" void
            JUMP pump
    )";
    return testsupport::ScriptProgram(program);
}

class VariableViewerGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        game.WriteStartIni("Game");
        game.WriteScriptWithDebug(ViewerProgram());
        game.Folder().MakeHostFolder("game/DP");
        testsupport::WriteRecordingStub(game.GameHostPath("DP/DPVariable"));
        // The variable viewer, index 1, was open when the game last ended.
        game.Folder().MakeHostFolder(std::string(kSaveFolder) + "SaveData");
        game.Folder().WriteHostFile(std::string(kSaveFolder) + "SaveData/ShowDPSetting.sav",
                                    std::string("SDP\0\1\0\0\0\1\0\0\0\1\0\0\0", 16));
        ASSERT_TRUE(game.Start({"-C=1"}));
        merel = static_cast<std::uint32_t>(game.GetProcessId());
        ASSERT_EQ(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 1, 60000).size(), 1u) << game.Output();
        ASSERT_TRUE(client.IsOpen());
        ASSERT_TRUE(client.Connect(merel, 0x800));
    }
    void TearDown() override
    {
        // The plug-in tells the connected program at the end; the program
        // serves its link meanwhile.
        client.ClearReceived();
        game.Signal(SIGTERM);
        EXPECT_TRUE(client.WaitForRecord(0x801));
        EXPECT_EQ(game.Wait(), 0);
    }

    std::optional<testsupport::SPageList> List()
    {
        const auto payload = client.Request(merel, 0x802);
        return payload ? testsupport::DecodePageList(*payload) : std::nullopt;
    }
    // The content and the page it was answered with.
    std::optional<testsupport::SPageContent> Content(std::int32_t page, std::int32_t slot, std::int32_t* resolved = nullptr)
    {
        client.ClearReceived();
        const auto payload = client.Request(merel, 0x803, static_cast<std::uint32_t>(page), static_cast<std::uint32_t>(slot));
        if (!payload)
            return std::nullopt;
        if (resolved && !client.Records().empty()) {
            *resolved = static_cast<std::int32_t>(client.Records().back().wParam);
            EXPECT_EQ(client.Records().back().lParam, 0xFFFFFFFFu);
        }
        return testsupport::DecodePageContent(*payload);
    }
    std::int32_t GlobalPage()
    {
        const auto list = List();
        if (!list)
            return -1;
        for (std::size_t page = 0; page < list->pages.size(); ++page) {
            if (list->pages[page].kind == 0)
                return static_cast<std::int32_t>(page);
        }
        return -1;
    }
    const testsupport::SPageEntry* Global(const testsupport::SPageContent& globals, const std::string& name)
    {
        for (const auto& entry : globals.entries) {
            if (entry.name == name)
                return &entry;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    std::int32_t RunState()
    {
        client.ClearReceived();
        if (!client.Send(merel, 0x805) || client.Records().empty() || client.Records().back().message != 0x805)
            return -1;
        return static_cast<std::int32_t>(client.Records().back().wParam);
    }
    static std::vector<std::uint8_t> ValueRequest(std::uint32_t first, std::int32_t page, std::int32_t slot,
                                                  const std::string& text, bool nul = true)
    {
        std::vector<std::uint8_t> payload(12 + text.size() + (nul ? 1 : 0));
        std::memcpy(payload.data(), &first, 4);
        std::memcpy(payload.data() + 4, &page, 4);
        std::memcpy(payload.data() + 8, &slot, 4);
        std::copy(text.begin(), text.end(), payload.begin() + 12);
        return payload;
    }

    CGameProcess game;
    CDebugLinkClient client;
    std::uint32_t merel = 0;
};

TEST_F(VariableViewerGame, ListsPagesFramesAndContents)
{
    const auto list = List();
    ASSERT_TRUE(list.has_value());
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {0, kGlobalPageName}, {1, "main()"}, {1, "pump()"}, {2, "\"ab\""}, {2, "\"nm\""},
        {3, "array<array<int>>"}, {3, "array<int>"}, {4, "Holder"}, {5, "delegate"}, {-1, "(empty)"},
    };
    for (const auto& entry : expected) {
        const auto& [kind, name] = entry;
        const auto found =
            std::find_if(list->pages.begin(), list->pages.end(),
                         [&entry](const auto& page) { return page.kind == entry.first && page.name == entry.second; });
        ASSERT_NE(found, list->pages.end()) << name;
        if (kind == -1)
            EXPECT_EQ(found->refCount, -1);
        else
            EXPECT_GT(found->refCount, 0) << name;
    }
    EXPECT_GT(list->total, 0u);

    // The innermost frame, and the first of the call stack's list.
    std::int32_t innermost = -1;
    const auto pump = Content(-2, -1, &innermost);
    ASSERT_TRUE(pump.has_value());
    EXPECT_EQ(pump->kind, 1);
    EXPECT_EQ(pump->title, "pump");
    ASSERT_EQ(pump->entries.size(), 1u);
    EXPECT_EQ(pump->entries[0].name, "passes");
    EXPECT_EQ(pump->entries[0].type, "int");
    EXPECT_EQ(pump->total, list->total);

    const auto stackPayload = client.Request(merel, 0x804, 5, 6);
    ASSERT_TRUE(stackPayload.has_value());
    EXPECT_EQ(client.Records().back().wParam, 5u);
    EXPECT_EQ(client.Records().back().lParam, 6u);
    const auto stack = testsupport::DecodeCallStack(*stackPayload);
    ASSERT_TRUE(stack.has_value());
    ASSERT_EQ(stack->frames.size(), 2u);
    EXPECT_EQ(stack->frames[0].function, "main");
    EXPECT_EQ(stack->frames[1].function, "pump");
    EXPECT_EQ(stack->frames[1].localPage, innermost);
    EXPECT_EQ(stack->frames[0].structPage, -1);

    std::int32_t first = -1;
    const auto main = Content(-3, 0, &first);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(first, stack->frames[0].localPage);
    EXPECT_EQ(main->title, "main");
    ASSERT_EQ(main->entries.size(), 1u);
    EXPECT_EQ(main->entries[0].valueText, "7");
    // Positions outside the list and pages outside the table get no answer.
    EXPECT_FALSE(Content(-3, 2).has_value());
    EXPECT_FALSE(Content(-3, -1).has_value());
    EXPECT_FALSE(Content(static_cast<std::int32_t>(list->pages.size()), -1).has_value());

    // The globals; a struct in a global slot is followed.
    const std::int32_t globalPage = GlobalPage();
    const auto globals = Content(globalPage, -1);
    ASSERT_TRUE(globals.has_value());
    ASSERT_EQ(globals->entries.size(), 9u);
    const testsupport::SPageEntry* holder = Global(*globals, "holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->type, "Holder");
    EXPECT_TRUE(holder->reference);
    EXPECT_EQ(holder->refCount, 1);
    EXPECT_EQ(Global(*globals, "grid")->type, "array<array<int>>");
    EXPECT_EQ(Global(*globals, "s")->valueText, "ab");
    EXPECT_EQ(Global(*globals, "flag")->valueText, "true");
    EXPECT_EQ(Global(*globals, "f")->valueText, "0.00000");
    std::int32_t followed = -1;
    const auto structPage = Content(globalPage, 0, &followed);
    ASSERT_TRUE(structPage.has_value());
    EXPECT_EQ(followed, holder->value);
    EXPECT_EQ(structPage->kind, 4);
    EXPECT_EQ(structPage->title, "Holder");
    ASSERT_EQ(structPage->entries.size(), 2u);
    EXPECT_EQ(structPage->entries[1].valueText, "nm");

    const auto grid = Content(globalPage, 1);
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->title, "array<array<int>>");
    ASSERT_EQ(grid->entries.size(), 2u);
    EXPECT_TRUE(grid->entries[0].reference);
    const auto delegate = Content(globalPage, 2);
    ASSERT_TRUE(delegate.has_value());
    ASSERT_EQ(delegate->entries.size(), 1u);
    EXPECT_EQ(delegate->entries[0].valueText, "    -1 <one> (-1)");
    EXPECT_EQ(delegate->entries[0].value, -1);
    // The deleted delegate's slot names no page.
    EXPECT_FALSE(Content(globalPage, 3).has_value());
}

TEST_F(VariableViewerGame, StopsResumesAndSetsValues)
{
    const std::int32_t globalPage = GlobalPage();
    auto Globals = [&] { return Content(globalPage, -1); };
    auto Passes = [&] {
        const auto globals = Globals();
        return globals ? Global(*globals, "n")->value : -1;
    };

    // Stopped, the machine still answers, and its count stands still.
    EXPECT_EQ(RunState(), 1);
    client.ClearReceived();
    ASSERT_TRUE(client.Send(merel, 0x806, 0));
    ASSERT_EQ(client.Records().size(), 1u);
    EXPECT_EQ(client.Records()[0].message, 0x805u);
    EXPECT_EQ(client.Records()[0].wParam, 0u);
    EXPECT_EQ(RunState(), 0);
    const std::int32_t stopped = Passes();
    ASSERT_GT(stopped, 0);
    EXPECT_EQ(Passes(), stopped);

    // Values; the globals' slots: holder 0, ..., s 4, flag 5, n 6, f 7, i 8.
    const auto before = Globals();
    ASSERT_TRUE(before.has_value());
    const std::int32_t stringPage = Global(*before, "s")->value;
    const std::int32_t delegatePage = Global(*before, "three")->value;
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> request;
        std::int64_t declared;
        const char* name;
        std::string valueText;
    };
    const std::string delegateText = Global(*before, "three")->valueText;
    const SCase cases[] = {
        {"a bool from 2", ValueRequest(0, globalPage, 5, "2"), -1, "flag", "true"},
        {"a bool from false", ValueRequest(0, globalPage, 5, "false"), -1, "flag", "false"},
        {"a bool from 5", ValueRequest(0, globalPage, 5, "5"), -1, "flag", "true"},
        {"a bool from yes stays", ValueRequest(0, globalPage, 5, "yes"), -1, "flag", "true"},
        {"an int", ValueRequest(0, globalPage, 8, " -12x"), -1, "i", "-12"},
        {"an int from no number stays", ValueRequest(0, globalPage, 8, "x1"), -1, "i", "-12"},
        {"a float", ValueRequest(0, globalPage, 7, "2.5"), -1, "f", "2.50000"},
        {"a string", ValueRequest(0, globalPage, 4, "abc"), -1, "s", "abc"},
        {"a length beyond the mapping ends with the payload", ValueRequest(0, globalPage, 8, "77", false), 100000,
         "i", "77"},
        {"a first word other than 0", ValueRequest(1, globalPage, 8, "5"), -1, "i", "77"},
        {"a slot outside the page", ValueRequest(0, globalPage, 9, "5"), -1, "i", "77"},
        {"a string page", ValueRequest(0, stringPage, 0, "5"), -1, "s", "abc"},
        {"a delegate page", ValueRequest(0, delegatePage, 0, "5"), -1, "three", delegateText},
        {"a length shorter than the request", ValueRequest(0, globalPage, 8, "5"), 8, "i", "77"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(client.SendValue(merel, c.request, c.declared));
        const auto globals = Globals();
        ASSERT_TRUE(globals.has_value());
        EXPECT_EQ(Global(*globals, c.name)->valueText, c.valueText);
    }
    // "abc" took a page of 4 bytes; 5 bytes take 8.
    const std::uint32_t total = Globals()->total;
    ASSERT_TRUE(client.SendValue(merel, ValueRequest(0, globalPage, 4, "hello")));
    const auto after = Globals();
    EXPECT_EQ(Global(*after, "s")->valueText, "hello");
    EXPECT_EQ(after->total, total + 4);
    // A value's text of 16 MiB is taken whole; one byte more is refused
    // before it is read.
    const std::string longest(16u << 20, 'v');
    ASSERT_TRUE(client.SendValue(merel, ValueRequest(0, globalPage, 4, longest + "v", false)));
    EXPECT_EQ(Global(*Globals(), "s")->valueText, "hello");
    ASSERT_TRUE(client.SendValue(merel, ValueRequest(0, globalPage, 4, longest, false)));
    EXPECT_TRUE(Global(*Globals(), "s")->valueText == longest);

    // Running again, the pump counts on.
    client.ClearReceived();
    ASSERT_TRUE(client.Send(merel, 0x806, 1));
    EXPECT_EQ(client.Records().back().wParam, 1u);
    bool counted = false;
    for (int attempt = 0; attempt < 600 && !counted; ++attempt)
        counted = Passes() > stopped;
    EXPECT_TRUE(counted);
}

// A program that makes its value's mapping smaller while the game reads
// it, as a program may at any time: the game reads through the mapping's
// name, so the read comes back short and the value is refused with a line
// (once for the flood), where a read through a view of the mapping killed
// the game (SIGBUS). The test is the program: one thread shrinks and grows
// the mapping without pause, another posts the value to set.
TEST_F(VariableViewerGame, AValueWhoseMappingShrinksWhileItIsReadIsRefusedAndTheGameGoesOn)
{
    const std::int32_t globalPage = GlobalPage();
    ASSERT_GE(globalPage, 0);
    constexpr std::size_t kText = 16u << 20;
    const std::vector<std::uint8_t> request = ValueRequest(0, globalPage, 4, std::string(kText, 'w'), false);
    win32only::CFileMapping mapping;
    ASSERT_TRUE(mapping.Create("QuillVMDPVReceive", static_cast<std::uint32_t>(request.size() + 4)));
    const auto length = static_cast<std::uint32_t>(request.size());
    ASSERT_TRUE(mapping.Write(0, &length, 4));
    ASSERT_TRUE(mapping.Write(4, request.data(), request.size()));

    const int fd = ::shm_open(platform::GetSharedMemoryHostName("QuillVMDPVReceive").c_str(), O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    std::atomic<bool> stop{false};
    std::thread shrinker([&] {
        while (!stop) {
            // Smaller than its header says, then whole again (its text
            // zeros now, which is no matter).
            [[maybe_unused]] const int shrunk = ::ftruncate(fd, 64);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            [[maybe_unused]] const int grown = ::ftruncate(fd, static_cast<off_t>(request.size() + 4));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const std::string refused = "dpvariable: a value to set is refused: its mapping ended after ";
    using Clock = std::chrono::steady_clock;
    int posted = 0;
    for (const auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(60) &&
                                          (posted < 50 || game.Output().find(refused) == std::string::npos);) {
        // A post the game has no room for yet (it takes its time over each)
        // is posted again.
        if (client.Post(merel, 0x807))
            ++posted;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(game.Ended(0)) << game.Output() << game.ErrorOutput();
    }
    stop = true;
    shrinker.join();
    ::close(fd);

    // Alive, and answering once it has taken the posts waiting for it
    // (while they fill its link, a request fails at once); the refusals
    // told once for the flood.
    int runState = -1;
    for (const auto start = Clock::now(); runState < 0 && Clock::now() - start < std::chrono::seconds(60);)
        runState = RunState();
    EXPECT_EQ(runState, 1);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string output = game.Output();
    EXPECT_NE(output.find(refused), std::string::npos) << output;
    std::size_t lines = 0;
    for (std::size_t at = output.find("dpvariable: "); at != std::string::npos; at = output.find("dpvariable: ", at + 1))
        ++lines;
    EXPECT_LE(lines, 3u) << output;
}

TEST_F(VariableViewerGame, TheSamePluginServesTheMachineAfterAReload)
{
    const std::int32_t globalPage = GlobalPage();
    const auto globals = Content(globalPage, -1);
    ASSERT_TRUE(globals.has_value());
    ASSERT_TRUE(client.SendValue(merel, ValueRequest(0, globalPage, 4, "changed")));

    // The reload tells the program, and the plug-in, open at the end of the
    // run, starts it again.
    client.ClearReceived();
    game.Folder().WriteHostFile("game/reload", "");
    EXPECT_TRUE(client.WaitForRecord(0x801));
    EXPECT_EQ(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 2, 60000).size(), 2u);

    // Served again once connected; the listing is the new machine's.
    std::optional<testsupport::SPageList> list;
    for (int attempt = 0; attempt < 600 && !list; ++attempt) {
        ASSERT_TRUE(client.Connect(merel, 0x800));
        list = List();
    }
    ASSERT_TRUE(list.has_value());
    auto named = [&](const std::string& name) {
        return std::any_of(list->pages.begin(), list->pages.end(), [&](const auto& page) { return page.name == name; });
    };
    EXPECT_TRUE(named("\"ab\""));
    EXPECT_FALSE(named("\"changed\""));
}

} // namespace
