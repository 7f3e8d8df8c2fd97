// merel's link to the programs around it, with the test process as those
// programs: a debugger program that stops reading does not stop the game,
// and the outside environment of the switch "H" gets the log from the
// start.
#include "tests/host/GameProcess.h"

#include "platform/MessageLink.h"
#include "tests/support/DebugLinkClient.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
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

// A game whose frames pass, whose variable viewer (index 1) was open when
// it last ended: it is opened again, its program started (a stub), and
// serves the programs that connect.
void StartWithTheVariableViewer(CGameProcess& game)
{
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameCountingScript(10));
    game.Folder().MakeHostFolder("game/DP");
    testsupport::WriteRecordingStub(game.GameHostPath("DP/DPVariable"));
    game.Folder().MakeHostFolder(kSaves);
    game.Folder().WriteHostFile(kSaves + "ShowDPSetting.sav", std::string("SDP\0\1\0\0\0\1\0\0\0\1\0\0\0", 16));
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_EQ(testsupport::WaitForStubRuns(game.GameHostPath("DP"), 1, 60000).size(), 1u) << game.Output();
    ASSERT_TRUE(FramesPass(game, 0)) << game.Output();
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
