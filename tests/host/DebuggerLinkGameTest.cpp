// merel's link to the programs around it, with the test process as those
// programs: a debugger program that stops reading does not stop the game,
// and the outside environment of the switch "H" gets the log from the
// start.
#include "tests/host/GameProcess.h"

#include "foundation/win32only/FileMapping.h"
#include "platform/MessageLink.h"
#include "tests/host/VirtualScreen.h"
#include "tests/host/WindowCloseRequest.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CGameProcess;
using hosttest::FrameCountingScript;
using hosttest::FramesPass;
using hosttest::LastFrame;
using hosttest::Notice;
using testsupport::CDebugLinkClient;

// A debugger program that announces itself and then never reads its
// endpoint again; it still sends.
class CStuckProgram {
public:
    explicit CStuckProgram(std::uint32_t number) : m_number(number)
    {
        m_opened = m_link.Open(number, [this](const platform::CMessageLink::SRecord& record) {
            m_read.push_back(record.message);
            return 0;
        });
    }
    bool Connect(std::uint32_t merel, std::uint32_t connectMessage)
    {
        std::int32_t result = 0;
        return m_opened && m_link.Send(merel, {connectMessage, 0, m_number}, result);
    }
    bool Post(std::uint32_t merel, std::uint32_t message) { return m_link.Post(merel, {message, 0, 0}); }
    // What merel logs as it lets go of it.
    std::string DropLine() const { return hosttest::DroppedProgramLine(m_number); }
    // Reads at last what was sent to it; the messages.
    std::vector<std::uint32_t> ReadAtLast()
    {
        while (m_link.Serve() > 0) {
        }
        return m_read;
    }

private:
    std::uint32_t m_number;
    platform::CMessageLink m_link{std::chrono::minutes(2)};
    bool m_opened = false;
    std::vector<std::uint32_t> m_read;
};

// The longest time the game went without a new frame, looked at as often
// as the test calls Look, until the last look.
class CFrameGaps {
public:
    using Clock = std::chrono::steady_clock;
    explicit CFrameGaps(const CGameProcess& game) : m_game(game), m_frame(LastFrame(game)) {}
    void Look(Clock::time_point now)
    {
        if (const int seen = LastFrame(m_game); seen != m_frame) {
            m_frame = seen;
            m_longest = std::max(m_longest, now - m_seen);
            m_seen = now;
        }
    }
    // The longest gap, the one still open counted.
    Clock::duration Longest() const { return std::max(m_longest, Clock::now() - m_seen); }
    long long LongestMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Longest()).count();
    }

private:
    const CGameProcess& m_game;
    int m_frame;
    Clock::time_point m_seen = Clock::now();
    Clock::duration m_longest{};
};

const std::string kSaves = "home/Documents/MerelSoft/Game/SaveData/";

// A game in debug mode whose frames pass.
void StartDebugGame(CGameProcess& game)
{
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameCountingScript(10));
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(FramesPass(game, 0)) << game.Output();
}

// A game whose frames pass (or that runs the script given), whose variable
// viewer (index 1) was open when it last ended: it is opened again, its
// program started (a stub), and serves the programs that connect.
void StartWithTheVariableViewer(CGameProcess& game, const std::string& script = FrameCountingScript(10))
{
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(script);
    game.Folder().MakeHostFolder("game/DP");
    testsupport::WriteRecordingStub(game.GameHostPath("DP/DPVariable"));
    game.Folder().MakeHostFolder(kSaves);
    game.Folder().WriteHostFile(kSaves + "ShowDPSetting.sav", std::string("SDP\0\1\0\0\0\1\0\0\0\1\0\0\0", 16));
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_EQ(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 1, 60000).size(), 1u) << game.Output();
    if (script == FrameCountingScript(10)) {
        ASSERT_TRUE(FramesPass(game, 0)) << game.Output();
    }
}

// Pumps, and prints each cell of the window events it takes as "cell N".
std::string EventPrintingScript()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "SystemService")";
    program.tables = "globals { int cell }";
    program.code = R"(
        main:
        loop:
            CALLHLL "system" "Peek" void
        take:
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void JUMP_IF_ZERO rest
            S_PUSH "cell %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            JUMP take
        rest:
            PUSH 10 CALLHLL "system" "Sleep" void
            JUMP loop
    )";
    return testsupport::ScriptProgram(program);
}

// Whether the game has sent to the endpoint, which never reads: its
// connection waits there. Waits up to a minute for it.
bool GameHasSentTo(const platform::CMessageLink& endpoint)
{
    pollfd wait{endpoint.GetFd(), POLLIN, 0};
    return ::poll(&wait, 1, 60000) == 1;
}

// A connection to the game's endpoint whose record is written later, as a
// busy program's comes after its connection was taken.
class CLateRecord {
public:
    CLateRecord(std::uint32_t merel, const platform::CMessageLink::SRecord& record) : m_record(record)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, platform::GetLinkEndpointPath(merel).c_str());
        m_socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~CLateRecord()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CLateRecord(const CLateRecord&) = delete;
    CLateRecord& operator=(const CLateRecord&) = delete;
    bool IsConnected() const { return m_socket >= 0; }
    // Posts it (kind 0).
    bool Write()
    {
        const std::uint32_t words[4] = {0, m_record.message, m_record.wParam, m_record.lParam};
        return ::send(m_socket, words, sizeof words, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof words);
    }

private:
    platform::CMessageLink::SRecord m_record;
    int m_socket = -1;
};

// A number of the game's /proc/<pid>/status in bytes ("VmRSS", "VmHWM"); -1
// when it cannot be read.
long long StatusBytes(const CGameProcess& game, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(game.GetProcessId()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
    }
    return -1;
}

// Sends SIGTERM; how long the game took to finish its shutdown, -1 ms when
// it never did. The sanitized program's exit after that (its leak check) is
// no part of the game's end, and takes seconds of its own on a busy machine.
std::chrono::milliseconds EndBySignal(CGameProcess& game)
{
    const auto signalled = std::chrono::steady_clock::now();
    game.Signal(SIGTERM);
    if (!game.WaitForErrorOutput("mainsystem: shutdown done"))
        return std::chrono::milliseconds(-1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(DebuggerLinkGame, AProgramThatStopsReadingIsDroppedAndTheGameGoesOn)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameCountingScript(10));
    // The log viewer's program is there: its plug-in keeps the log.
    game.Folder().MakeHostFolder("game/DP");
    testsupport::WriteRecordingStub(game.GameHostPath("DP/DPLogViewer"));
    ASSERT_TRUE(game.Start({"-C=1"}));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());
    ASSERT_TRUE(FramesPass(game, 0)) << game.Output();

    // A log viewer that connects, asks for the channels and then never
    // reads its endpoint again.
    CStuckProgram stuck(static_cast<std::uint32_t>(::getpid()) + 400000);
    ASSERT_TRUE(stuck.Connect(merel, 0x600));
    ASSERT_TRUE(stuck.Post(merel, 0x602));
    const std::string dropped = stuck.DropLine();
    ASSERT_TRUE(game.WaitForOutput(dropped)) << game.Output();
    ASSERT_TRUE(FramesPass(game, LastFrame(game))) << "the game goes on";

    // A new program is served, and can read why the last one was let go.
    CDebugLinkClient viewer(static_cast<std::uint32_t>(::getpid()) + 500000);
    ASSERT_TRUE(viewer.Connect(merel, 0x600));
    const auto payload = viewer.Request(merel, 0x602);
    ASSERT_TRUE(payload.has_value());
    const auto channels = testsupport::DecodeLogChannels(*payload);
    ASSERT_TRUE(channels.has_value());
    ASSERT_FALSE(channels->empty());
    EXPECT_NE((*channels)[0].text.find(dropped.substr(0, dropped.size() - 1) + "\r\n"), std::string::npos)
        << (*channels)[0].text;

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

// A script debugger that stops reading but keeps asking for the machine's
// state: the answers to the requests that arrive while its first answer
// waits wait no longer than that one, and once it is dropped its requests
// cost nothing. Frames are watched all the while.
TEST(DebuggerLinkGame, AProgramThatKeepsAskingButNeverReadsCostsOneWait)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDebugGame(game));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    CStuckProgram stuck(static_cast<std::uint32_t>(::getpid()) + 600000);
    ASSERT_TRUE(stuck.Connect(merel, 0x900));
    // A request every half second for 12 s, the frames watched a second
    // longer.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextRequest = start;
    int requests = 0;
    CFrameGaps gaps(game);
    for (auto now = start; now - start < std::chrono::seconds(13); now = Clock::now()) {
        if (requests < 24 && now >= nextRequest) {
            ASSERT_TRUE(stuck.Post(merel, 0x904));
            ++requests;
            nextRequest += std::chrono::milliseconds(500);
        }
        gaps.Look(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(gaps.Longest(), std::chrono::seconds(3)) << gaps.LongestMs() << " ms without a frame";
    EXPECT_EQ(Count(game.Output(), stuck.DropLine()), 1) << game.Output();

    // It leaves; a new program gets its answers.
    ASSERT_TRUE(stuck.Post(merel, 0x901));
    CDebugLinkClient debugger(static_cast<std::uint32_t>(::getpid()) + 700000);
    ASSERT_TRUE(debugger.Connect(merel, 0x900));
    ASSERT_TRUE(debugger.Send(merel, 0x904));
    ASSERT_FALSE(debugger.Records().empty());
    EXPECT_EQ(debugger.Records().back().message, 0x904u);
    EXPECT_EQ(debugger.Records().back().wParam, 1u) << "running";
    ASSERT_TRUE(debugger.Send(merel, 0x901));

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

// A script debugger, a log viewer and a variable viewer that have all
// stopped reading when the game is asked to end: each is told goodbye, and
// their waits run together, so that the game ends as soon as one wait
// allows, with its settings saved.
TEST(DebuggerLinkGame, ProgramsThatStoppedReadingShareOneWaitAtTheEnd)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartWithTheVariableViewer(game));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    const auto first = static_cast<std::uint32_t>(::getpid()) + 800000;
    CStuckProgram debugger(first);
    CStuckProgram logViewer(first + 1);
    CStuckProgram variableViewer(first + 2);
    ASSERT_TRUE(debugger.Connect(merel, 0x900));
    ASSERT_TRUE(logViewer.Connect(merel, 0x600));
    ASSERT_TRUE(variableViewer.Connect(merel, 0x800));
    ASSERT_TRUE(FramesPass(game, LastFrame(game))) << game.Output();

    const std::chrono::milliseconds took = EndBySignal(game);
    ASSERT_GE(took.count(), 0) << game.Output();
    EXPECT_LT(took, std::chrono::seconds(3)) << took.count() << " ms after SIGTERM";
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_TRUE(std::filesystem::is_regular_file(game.Folder().HostPath(kSaves + "WindowSetting.sav")));
    // The three were open: the debugger, the variable viewer, the log viewer.
    EXPECT_EQ(game.Folder().ReadHostFile(kSaves + "ShowDPSetting.sav"),
              std::string("SDP\0\1\0\0\0\3\0\0\0\0\0\0\0\1\0\0\0\3\0\0\0", 24));
    // Each was told goodbye, and let go of once.
    EXPECT_EQ(debugger.ReadAtLast(), std::vector<std::uint32_t>{0x901});
    EXPECT_EQ(logViewer.ReadAtLast(), std::vector<std::uint32_t>{0x601});
    EXPECT_EQ(variableViewer.ReadAtLast(), std::vector<std::uint32_t>{0x801});
    const std::string output = game.Output();
    for (const CStuckProgram* program : {&debugger, &logViewer, &variableViewer})
        EXPECT_EQ(Count(output, program->DropLine()), 1) << output;
}

// A program that points the variable viewer at a new endpoint that never
// answers, and asks for the run state there, each time the game has taken
// the last one, for 12 s: each answer is sent while the game waits for the
// last, one wait deeper. The whole nest costs one wait; frames go on, and
// the game ends in order.
TEST(DebuggerLinkGame, ANestOfProgramsThatNeverAnswerCostsOneWait)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartWithTheVariableViewer(game));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    using Clock = std::chrono::steady_clock;
    platform::CMessageLink asker;
    // The newest silent endpoints; older ones have long been given up on.
    std::deque<std::unique_ptr<platform::CMessageLink>> silent;
    const auto firstSilent = static_cast<std::uint32_t>(::getpid()) + 1000000;
    // The game has sent to the newest: its connection waits there.
    const auto sentToNewest = [&] {
        pollfd wait{silent.back()->GetFd(), POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1;
    };
    int pointed = 0;
    const auto start = Clock::now();
    CFrameGaps gaps(game);
    for (auto now = start; now - start < std::chrono::seconds(12) && !game.Ended(0); now = Clock::now()) {
        if (silent.empty() || sentToNewest()) {
            auto endpoint = std::make_unique<platform::CMessageLink>();
            const auto number = firstSilent + static_cast<std::uint32_t>(pointed);
            ASSERT_TRUE(endpoint->Open(number, nullptr));
            silent.push_back(std::move(endpoint));
            if (silent.size() > 64)
                silent.pop_front();
            ASSERT_TRUE(asker.Post(merel, {0x800, 0, number}));
            ASSERT_TRUE(asker.Post(merel, {0x805, 0, 0}));
            ++pointed;
        }
        gaps.Look(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(game.Ended(0)) << game.Output();
    EXPECT_LT(gaps.Longest(), std::chrono::seconds(3)) << gaps.LongestMs() << " ms without a frame";
    EXPECT_GE(pointed, 6) << "nested and served again";

    EXPECT_GE(EndBySignal(game).count(), 0) << game.Output();
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// A script debugger that hangs during play is dropped then; asked to end,
// the game does not wait for it again to say goodbye.
// A program points the variable viewer at four endpoints that never answer,
// each while the game waits for the last: four waits nest. It points it at
// a fifth and asks for the run state there, with ten tool records behind,
// whose connections the game takes before their records come; sixteen
// more come while the game waits for the fifth, when it takes no records.
// Every one reaches the script once, in order, once the nest has unwound.
TEST(DebuggerLinkGame, RecordsPostedDuringADeepNestAreAllTakenInOrder)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartWithTheVariableViewer(game, EventPrintingScript()));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    platform::CMessageLink asker;
    std::vector<std::unique_ptr<platform::CMessageLink>> silent;
    const auto firstSilent = static_cast<std::uint32_t>(::getpid()) + 1100000;
    const auto openSilent = [&] {
        silent.push_back(std::make_unique<platform::CMessageLink>());
        const auto number = firstSilent + static_cast<std::uint32_t>(silent.size());
        return silent.back()->Open(number, nullptr) ? number : 0;
    };
    for (int depth = 1; depth <= 4; ++depth) {
        const std::uint32_t number = openSilent();
        ASSERT_NE(number, 0u);
        ASSERT_TRUE(asker.Post(merel, {0x800, 0, number}));
        ASSERT_TRUE(asker.Post(merel, {0x805, 0, 0}));
        ASSERT_TRUE(GameHasSentTo(*silent.back())) << depth;
    }
    const std::uint32_t fifth = openSilent();
    ASSERT_NE(fifth, 0u);
    std::vector<std::unique_ptr<CLateRecord>> late;
    late.push_back(std::make_unique<CLateRecord>(merel, platform::CMessageLink::SRecord{0x800, 0, fifth}));
    late.push_back(std::make_unique<CLateRecord>(merel, platform::CMessageLink::SRecord{0x805, 0, 0}));
    std::vector<std::string> expected;
    const auto toolRecord = [&](std::uint32_t number) {
        for (const std::uint32_t cell : {8u, 0x8A00u, 1000 + number, 0u})
            expected.push_back("cell " + std::to_string(cell));
        return platform::CMessageLink::SRecord{0x8A00, 1000 + number, 0};
    };
    for (std::uint32_t number = 0; number < 10; ++number)
        late.push_back(std::make_unique<CLateRecord>(merel, toolRecord(number)));
    for (const auto& record : late)
        ASSERT_TRUE(record->IsConnected());
    // Taken by the game, still without their records.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& record : late)
        ASSERT_TRUE(record->Write());
    ASSERT_TRUE(GameHasSentTo(*silent.back()));
    for (std::uint32_t number = 10; number < 26; ++number)
        ASSERT_TRUE(asker.Post(merel, toolRecord(number)));

    std::vector<std::string> cells;
    for (int wait = 0; wait < 1200 && cells.size() < expected.size(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cells = hosttest::LinesStartingWith(game.Output(), "cell ");
    }
    // A moment more, for any taken twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(hosttest::LinesStartingWith(game.Output(), "cell "), expected) << game.Output();

    EXPECT_GE(EndBySignal(game).count(), 0) << game.Output();
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// A program nests five waits, as above, and posts records during the nest,
// when the game takes none; the game is asked to end then. The records it
// never took are told at the end, by their program; none is told that the
// script took.
TEST(DebuggerLinkGame, RecordsNotTakenWhenTheGameEndsDuringANestAreTold)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartWithTheVariableViewer(game, EventPrintingScript()));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    platform::CMessageLink asker;
    std::vector<std::unique_ptr<platform::CMessageLink>> silent;
    const auto firstSilent = static_cast<std::uint32_t>(::getpid()) + 1300000;
    for (std::uint32_t depth = 1; depth <= 5; ++depth) {
        silent.push_back(std::make_unique<platform::CMessageLink>());
        ASSERT_TRUE(silent.back()->Open(firstSilent + depth, nullptr));
        ASSERT_TRUE(asker.Post(merel, {0x800, 0, firstSilent + depth}));
        ASSERT_TRUE(asker.Post(merel, {0x805, 0, 0}));
        ASSERT_TRUE(GameHasSentTo(*silent.back())) << depth;
    }
    constexpr int kPosted = 100;
    for (std::uint32_t number = 0; number < kPosted; ++number)
        ASSERT_TRUE(asker.Post(merel, {0x8A00, 1000 + number, 0}));

    EXPECT_GE(EndBySignal(game).count(), 0) << game.Output();
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    const std::string told = "mainwindow: records not taken before the end: ";
    const std::string output = game.Output();
    ASSERT_EQ(Count(output, told), 1) << output;
    const std::string line = output.substr(output.find(told) + told.size());
    const int untaken = std::atoi(line.c_str());
    EXPECT_EQ(line.substr(0, line.find('\n')),
              std::to_string(untaken) + " of the debugger program " + std::to_string(::getpid()));
    const int taken = Count(output, "cell 35328");
    EXPECT_GT(untaken, 0);
    EXPECT_LE(taken + untaken, kPosted);
}

// A game whose variable viewer and script debugger are the test process,
// connected on numbers of its own: at the end both let go, and the game
// ends cleanly.
class DebuggerLinkPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartWithTheVariableViewer(game));
        merel = static_cast<std::uint32_t>(game.GetProcessId());
        ASSERT_TRUE(viewer.Connect(merel, 0x800));
        ASSERT_TRUE(debugger.Connect(merel, 0x900));
    }
    void TearDown() override
    {
        if (merel == 0)
            return;
        EXPECT_TRUE(viewer.Send(merel, 0x801));
        EXPECT_TRUE(debugger.Send(merel, 0x901));
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0) << game.Output();
    }

    CGameProcess game;
    std::uint32_t merel = 0;
    CDebugLinkClient viewer{static_cast<std::uint32_t>(::getpid()) + 1200000};
    CDebugLinkClient debugger{static_cast<std::uint32_t>(::getpid()) + 1200001};
};

// Every road by which a debugger program or its file hands the game a
// length: a claim past its bound is refused before a byte of it is copied,
// so that the game's memory stays where it was and its frames go on. The
// mappings and the file cost the test (their programs) nothing where they
// are holes. Each is tried up to three times, as a busy machine may hold
// the game back as long as a copy would: a copy would hold it every time.
// The refusals of one road come as one flood: its first is told, and how
// many there were once they stop, and nothing else. (Claims just inside
// their bounds are taken whole, as the tests of each road show.)
TEST_F(DebuggerLinkPrograms, AClaimPastItsBoundIsRefusedBeforeItIsCopied)
{
    const std::string breakPoints = game.GameHostPath("DP/BreakPointFile.txt");
    constexpr std::size_t kTextBound = 16u << 20;

    // What the road's program holds while the game reads the claim.
    struct SHeld {
        win32only::CFileMapping mapping;
    };
    // The lines of a road's refusals: the first, and the count's around the
    // number of refusals.
    struct STeller {
        std::string first;
        std::string countBefore;
        std::string countAfter;
        int requests = 0;
    };
    STeller values{"dpvariable: a value to set of 2147483636 bytes of text is refused", "dpvariable: ",
                   " values to set were refused"};
    STeller texts{"mainwindow: the text of the tool message 0x8A01 is refused", "mainwindow: ",
                  " tool messages were refused for their texts"};
    STeller files{"BreakPointFile.txt of 1073741824 bytes is refused", "dpanalysis: ",
                  " reloads of the breakpoint file were refused for its size"};
    struct SRoad {
        const char* what;
        std::function<bool(SHeld&)> make;
        // The request's record, posted by the program of its block.
        CDebugLinkClient& program;
        std::uint32_t message;
        STeller& teller;
    };
    const auto valueClaiming = [](std::uint32_t claimed) {
        return [claimed](SHeld& held) {
            if (!held.mapping.Create("QuillVMDPVReceive", (256u << 20) + 4))
                return false;
            const std::uint32_t request[4] = {claimed, 0, 0, 0};
            return held.mapping.Write(0, request, sizeof request);
        };
    };
    const auto toolText = [](SHeld& held) {
        return held.mapping.Create("MerelRunUserMessage", 1u << 30) &&
               held.mapping.Write(0, std::string(kTextBound + 1, 'a').data(), kTextBound + 1);
    };
    const auto breakPointFile = [&](std::uint64_t size) {
        return [&, size](SHeld&) {
            std::ofstream(breakPoints, std::ios::binary | std::ios::trunc) << "a.asm\r\n1\r\n1\r\n\r\n0\r\n";
            return ::truncate(breakPoints.c_str(), static_cast<off_t>(size)) == 0;
        };
    };
    const SRoad roads[] = {
        {"a value to set claiming 0x80000000 bytes", valueClaiming(0x80000000u), viewer, 0x807, values},
        {"a value to set one byte past its bound", valueClaiming(12 + kTextBound + 1), viewer, 0x807, values},
        {"a tool text (0x8A01) one byte past its bound", toolText, viewer, 0x8A01, texts},
        {"a tool text (0x8A03) one byte past its bound", toolText, viewer, 0x8A03, texts},
        {"a sparse breakpoint file of a gigabyte", breakPointFile(1ull << 30), debugger, 0x903, files},
        {"a breakpoint file one byte past its bound", breakPointFile((1u << 20) + 1), debugger, 0x903, files},
    };

    constexpr long long kGrowthBound = 16'000'000;
    constexpr long long kGapBoundMs = 1000;
    for (const SRoad& road : roads) {
        SCOPED_TRACE(road.what);
        SHeld held;
        ASSERT_TRUE(road.make(held));
        long long shortestGapMs = -1;
        for (int attempt = 1; attempt <= 3 && (shortestGapMs < 0 || shortestGapMs > kGapBoundMs); ++attempt) {
            SCOPED_TRACE(attempt);
            const long long resident = StatusBytes(game, "VmRSS");
            ASSERT_GT(resident, 0);
            // The peak from here on (where the kernel cannot be asked, the
            // run's peak, which a copy would pass all the same).
            std::ofstream("/proc/" + std::to_string(game.GetProcessId()) + "/clear_refs") << "5";
            CFrameGaps gaps(game);
            const int frameAtPost = LastFrame(game);
            ASSERT_TRUE(road.program.Post(merel, road.message));
            ++road.teller.requests;
            // Taken within a pass or two of the pump, each a frame.
            using Clock = std::chrono::steady_clock;
            for (const auto start = Clock::now();
                 Clock::now() - start < std::chrono::minutes(2) && LastFrame(game) <= frameAtPost + 5;) {
                gaps.Look(Clock::now());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            gaps.Look(Clock::now());
            ASSERT_GT(LastFrame(game), frameAtPost + 5) << game.Output();
            EXPECT_LT(StatusBytes(game, "VmHWM") - resident, kGrowthBound) << "the game's memory grew";
            shortestGapMs = shortestGapMs < 0 ? gaps.LongestMs() : std::min(shortestGapMs, gaps.LongestMs());
        }
        EXPECT_LE(shortestGapMs, kGapBoundMs) << " ms without a frame at best";
    }
    // Once the floods have ended: two lines a road, and no other.
    for (const STeller* teller : {&values, &texts, &files}) {
        const std::string count = teller->countBefore + std::to_string(teller->requests) + teller->countAfter;
        EXPECT_TRUE(game.WaitForOutput(count, 60000)) << count << "\n" << game.Output();
    }
    const std::string output = game.Output();
    for (const STeller* teller : {&values, &texts, &files})
        EXPECT_EQ(Count(output, teller->first), 1) << teller->first;
    EXPECT_EQ(Count(output, " is refused"), 3) << output;
    EXPECT_EQ(Count(output, " were refused"), 3) << output;
}

// Three programs flood every road at its bound for ten seconds, each
// posting in turn a tool text of 16 MiB (0x8A01), a value to set of 16 MiB
// (0x807) and a reload of a breakpoint file of 1 MiB (0x903), as fast as
// the game takes them (posts fail while some hundreds wait): the game serves
// its records by a budget of time a pass, so that it never goes a second
// without a frame, and each road's refusals (the full queue's here) are
// told once for the flood, with their count when it ends: at most three
// lines a road.
TEST_F(DebuggerLinkPrograms, FloodingEveryRoadAtItsBoundLeavesTheFramesGoing)
{
    constexpr std::size_t kTextBound = 16u << 20;
    win32only::CFileMapping text;
    ASSERT_TRUE(text.Create("MerelRunUserMessage", kTextBound + 1));
    ASSERT_TRUE(text.Write(0, std::string(kTextBound, 't').data(), kTextBound));
    // A value for the script's one global, the frame count: its text does
    // not read as a number, so the count goes on.
    std::vector<std::uint8_t> value(4 + 12 + kTextBound, 'v');
    const auto length = static_cast<std::uint32_t>(12 + kTextBound);
    std::memcpy(value.data(), &length, 4);
    std::memset(value.data() + 4, 0, 12);
    win32only::CFileMapping valueMapping;
    ASSERT_TRUE(valueMapping.Create("QuillVMDPVReceive", static_cast<std::uint32_t>(value.size())));
    ASSERT_TRUE(valueMapping.Write(0, value.data(), value.size()));
    // Breakpoints of 1 MiB: records of a line that the script has not.
    std::string breakPoints;
    while (breakPoints.size() < (1u << 20) - 32)
        breakPoints += "a.asm\r\n1\r\n1\r\n\r\n0\r\n";
    breakPoints.resize(1u << 20, '\n');
    game.WriteGameFile("DP/BreakPointFile.txt", breakPoints);

    std::atomic<bool> stop{false};
    std::atomic<long long> posted{0};
    std::vector<std::thread> programs;
    for (int program = 0; program < 3; ++program) {
        programs.emplace_back([&] {
            platform::CMessageLink link;
            constexpr std::uint32_t kRoads[] = {0x8A01, 0x807, 0x903};
            for (std::size_t next = 0; !stop;) {
                if (link.Post(merel, {kRoads[next % 3], 0, 0})) {
                    ++next;
                    ++posted;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }
    // The connected programs read their answers meanwhile, as programs do.
    std::atomic<bool> connected{true};
    std::thread reading([&] {
        while (connected) {
            viewer.WaitForRecord(0, 20);
            debugger.WaitForRecord(0, 20);
        }
    });
    CFrameGaps gaps(game);
    using Clock = std::chrono::steady_clock;
    for (const auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(10);) {
        gaps.Look(Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    for (std::thread& program : programs)
        program.join();
    EXPECT_LT(gaps.LongestMs(), 1000) << "ms without a frame; " << posted << " records posted";
    EXPECT_GT(posted, 30);

    // The game takes what waits for it, and the queue's flood ends a second
    // after its last refusal.
    EXPECT_TRUE(game.WaitForOutput(" window events were dropped while their queue was full", 120000))
        << game.Output();
    connected = false;
    reading.join();
    ASSERT_FALSE(game.Ended(0)) << game.Output();
    const std::string output = game.Output();
    for (const char* road : {"mainwindow: ", "systemservice: ", "dpvariable: ", "dpanalysis: ", "filesystem: "})
        EXPECT_LE(Count(output, road), 3) << road << "\n" << output.substr(0, 4000);
}

// Takes one window event a frame, five cells, or all there are while the
// file "drain" is in the game folder; counts the tool messages 0x8A01 it
// takes, and prints "events taken N" when a frame spent draining took none
// and the count moved since it last did.
std::string OneEventAFrameScript()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "SystemService", "FileOperation" { bool ExistFile(string name) })";
    program.tables = "globals { int cell, int taken, int left, int told, int last }";
    program.code = R"(
        main:
        frame:
            CALLHLL "system" "Peek" void
            S_PUSH "drain" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO one
        all:
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void JUMP_IF_ZERO drained
            PUSHGLOBALPAGE PUSH 0 REF PUSH 35329 EQUALE JUMP_IF_ZERO all
            PUSHGLOBALPAGE PUSH 1 INC
            JUMP all
        drained:
            PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 4 REF EQUALE JUMP_IF_ZERO moved
            PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 3 REF EQUALE JUMP_IF_ZERO tell
            JUMP rest
        moved:
            PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 1 REF ASSIGN POP
            JUMP rest
        tell:
            S_PUSH "events taken %d" PUSHGLOBALPAGE PUSH 1 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 3 PUSHGLOBALPAGE PUSH 1 REF ASSIGN POP
            JUMP rest
        one:
            PUSHGLOBALPAGE PUSH 2 PUSH 5 ASSIGN POP
        next:
            PUSHGLOBALPAGE PUSH 2 REF JUMP_IF_ZERO rest
            PUSHGLOBALPAGE PUSH 2 DEC
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void JUMP_IF_ZERO rest
            PUSHGLOBALPAGE PUSH 0 REF PUSH 35329 EQUALE JUMP_IF_ZERO next
            PUSHGLOBALPAGE PUSH 1 INC
            JUMP next
        rest:
            PUSH 10 CALLHLL "system" "Sleep" void
            JUMP frame
    )";
    return testsupport::ScriptProgram(program);
}

// A program posts tool messages with a text of 64 KiB, as fast as the link
// takes them, for ten seconds while the script takes one a frame, and then
// for two more seconds after the script caught up once: the queue fills
// twice, and the log tells each filling once, and how many events it
// refused, once the script has taken them down. Every record that the
// link took was taken by the script or counted.
TEST(DebuggerLinkGame, AFloodOfToolMessagesIsToldOnceAFillingWithItsCount)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(OneEventAFrameScript());
    ASSERT_TRUE(game.Start({"-C=1"}));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());
    win32only::CFileMapping text;
    ASSERT_TRUE(text.Create("MerelRunUserMessage", (64u << 10) + 1));
    ASSERT_TRUE(text.Write(0, std::string(64u << 10, 't').data(), 64u << 10));

    const std::string full = "systemservice: the window events the script has not taken fill their queue";
    const std::string dropped = " window events were dropped while their queue was full";
    platform::CMessageLink program;
    // Over the floods so far.
    long long posted = 0;
    long long taken = 0;
    long long refusedBefore = 0;
    for (const auto flood : {std::chrono::seconds(10), std::chrono::seconds(2)}) {
        SCOPED_TRACE(flood.count());
        using Clock = std::chrono::steady_clock;
        long long floodPosted = 0;
        for (const auto start = Clock::now(); Clock::now() - start < flood;) {
            if (program.Post(merel, {0x8A01, 0, 0}))
                ++floodPosted;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(game.Ended(0)) << game.Output() << game.ErrorOutput();
        posted += floodPosted;
        // Drained, all the records the link took are the script's or the
        // refusal's count.
        game.WriteGameFile("drain", "");
        long long floodTaken = -1;
        long long refused = -1;
        const auto accounted = [&] { return taken + floodTaken + refusedBefore + refused; };
        for (int wait = 0; wait < 2400 && accounted() != posted; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string output = game.Output();
            const std::size_t lastTaken = output.rfind("events taken ");
            floodTaken = lastTaken == std::string::npos ? -1 : std::atoll(output.c_str() + lastTaken + 13) - taken;
            const std::size_t lastCount = output.rfind(dropped);
            const std::size_t lineStart =
                lastCount == std::string::npos ? 0 : output.rfind("systemservice: ", lastCount);
            refused = lastCount == std::string::npos || Count(output, dropped) != Count(output, full)
                          ? -1
                          : std::atoll(output.c_str() + lineStart + 15);
        }
        EXPECT_EQ(accounted(), posted) << game.Output();
        EXPECT_GT(refused, 0);
        taken += floodTaken;
        refusedBefore += refused;
        std::filesystem::remove(game.GameHostPath("drain"));
    }
    const std::string output = game.Output();
    EXPECT_EQ(Count(output, full), 2) << output;
    EXPECT_EQ(Count(output, dropped), 2) << output;

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// Handles the close and takes no events until the file "take" is in the
// game folder; then takes them, counting the tool messages, and prints
// "close taken after N" for each close and "events taken N" at the end.
std::string CloseHandlingScript()
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "SystemService", "FileOperation" { bool ExistFile(string name) })";
    program.tables = "globals { int cell, int tools }";
    program.code = R"(
        main:
            PUSH 1 CALLHLL "SystemService" "SetScriptHandlesClose" void
            S_PUSH "handles the close" CALLHLL "system" "Error" string DeletePage
        idle:
            CALLHLL "system" "Peek" void
            S_PUSH "take" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO idle
        take:
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void JUMP_IF_ZERO taken
            PUSHGLOBALPAGE PUSH 0 REF PUSH 8 EQUALE JUMP_IF_ZERO other
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void POP
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void POP
            PUSHGLOBALPAGE PUSH 0 CALLHLL "SystemService" "TakeWindowEventInt" void POP
            PUSHGLOBALPAGE PUSH 1 INC
            JUMP take
        other:
            PUSHGLOBALPAGE PUSH 0 REF PUSH 7 EQUALE JUMP_IF_ZERO take
            S_PUSH "close taken after %d" PUSHGLOBALPAGE PUSH 1 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            JUMP take
        taken:
            S_PUSH "events taken %d" PUSHGLOBALPAGE PUSH 1 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
        rest:
            CALLHLL "system" "Peek" void
            PUSH 10 CALLHLL "system" "Sleep" void
            JUMP rest
    )";
    return testsupport::ScriptProgram(program);
}

// A script that handles the close takes no events while a program fills
// their queue with tool messages; then the player closes the window. The
// close is kept: the script takes it once it takes its events, after all
// the tool messages the queue could hold.
TEST(DebuggerLinkGame, ThePlayersCloseIsKeptWhenProgramsFilledTheQueue)
{
    const std::string xdotool = hosttest::FindProgram("xdotool");
    const std::string env = hosttest::FindProgram("env");
    if (hosttest::FindProgram("Xvfb").empty() || xdotool.empty() || env.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs them)";
    hosttest::CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());
    const std::string display = "DISPLAY=" + screen.Display();
    CGameProcess game;
    game.WriteStartIni("CloseGame");
    game.WriteScriptWithDebug(CloseHandlingScript());
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(Notice("handles the close"))) << game.Output();
    const std::string window = hosttest::FindWindow(xdotool, env, display, "CloseGame");
    ASSERT_FALSE(window.empty());
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    // A tool message is four cells: the queue holds 16,384 of them. A post
    // the game has no room for yet is made again.
    constexpr std::uint32_t kFitting = 65536 / 4;
    platform::CMessageLink program{std::chrono::minutes(1)};
    const std::string full = "systemservice: the window events the script has not taken fill their queue";
    for (std::uint32_t number = 0; number < kFitting + 16;) {
        if (program.Post(merel, {0x8A00, number, 0}))
            ++number;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(game.Ended(0)) << game.Output();
    }
    ASSERT_TRUE(game.WaitForOutput(full)) << game.Output();
    ASSERT_TRUE(hosttest::RequestWindowClose(screen.Display(), window));
    // The game has pumped since the close reached it: two records sent
    // after it are answered, the second in a later pump than the first.
    std::int32_t result = 0;
    ASSERT_TRUE(program.Send(merel, {0x400, 0, 0}, result)) << game.Output();
    ASSERT_TRUE(program.Send(merel, {0x400, 0, 0}, result)) << game.Output();

    game.WriteGameFile("take", "");
    ASSERT_TRUE(game.WaitForOutput(Notice("events taken " + std::to_string(kFitting)))) << game.Output();
    const std::string output = game.Output();
    EXPECT_EQ(Count(output, "close taken after"), 1) << output;
    EXPECT_NE(output.find(Notice("close taken after " + std::to_string(kFitting))), std::string::npos) << output;
    EXPECT_EQ(Count(output, full), 1) << "the queue filled once";

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

TEST(DebuggerLinkGame, AProgramDroppedDuringPlayIsNotWaitedForAtTheEnd)
{
    CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDebugGame(game));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());

    CStuckProgram debugger(static_cast<std::uint32_t>(::getpid()) + 900000);
    ASSERT_TRUE(debugger.Connect(merel, 0x900));
    ASSERT_TRUE(debugger.Post(merel, 0x904));
    ASSERT_TRUE(game.WaitForOutput(debugger.DropLine())) << game.Output();
    ASSERT_TRUE(FramesPass(game, LastFrame(game))) << game.Output();

    const std::chrono::milliseconds took = EndBySignal(game);
    ASSERT_GE(took.count(), 0) << game.Output();
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << took.count() << " ms after SIGTERM";
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(Count(game.Output(), debugger.DropLine()), 1) << game.Output();
    // It still hangs: the goodbye is not even sent.
    EXPECT_EQ(debugger.ReadAtLast(), std::vector<std::uint32_t>{0x904});
}

TEST(DebuggerLinkGame, TheEnvironmentGetsTheStartUpLinesFirstAndInOrder)
{
    CDebugLinkClient environment(static_cast<std::uint32_t>(::getpid()) + 200000);
    ASSERT_TRUE(environment.IsOpen());
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameCountingScript(10));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", environment.GetNumber());
    ASSERT_TRUE(game.Start({"-C=1", std::string("-H=") + hex}));
    // Served from merel's start on, not before: no thread of ours may run
    // while the game is started.
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop && !environment.WaitForRecord(0xFFFF, 20)) {
        }
    });
    EXPECT_TRUE(FramesPass(game, 0)) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    stop = true;
    serving.join();

    // Each text whole in its mapping, NUL included; the lines of the
    // start-up in the order they were written, before the script's first.
    std::vector<std::string> texts = environment.LogTexts();
    const auto scriptLine = std::find(texts.begin(), texts.end(), std::string("script line\n", 13));
    ASSERT_NE(scriptLine, texts.end());
    texts.erase(scriptLine, texts.end());
    std::vector<std::string> traced;
    for (const std::string& text : texts) {
        if (text.starts_with("mainsystem: "))
            traced.push_back(text.substr(12, text.size() - 14));
    }
    const std::vector<std::string> startUp = {"start-up",          "start ini read", "main window created",
                                              "components creating", "machine created", "machine initialising",
                                              "machine ready",     "start-up done"};
    std::vector<std::string> seen;
    for (const std::string& step : traced) {
        if (std::find(startUp.begin(), startUp.end(), step) != startUp.end())
            seen.push_back(step);
    }
    EXPECT_EQ(seen, startUp) << ::testing::PrintToString(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), std::string("mainsystem: start-up\n", 22)) << "none lost from the start";
}

} // namespace
