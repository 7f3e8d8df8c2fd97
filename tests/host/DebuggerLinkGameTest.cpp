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

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CGameProcess;
using hosttest::Notice;
using testsupport::CDebugLinkClient;

// Writes "script line" to the log, then counts frames for ever, printing
// each one's number.
std::string FrameProgram()
{
    testsupport::SScriptProgram program;
    program.libraries = "\"system\"";
    program.tables = "globals { int frame }";
    program.code = R"(
        main:
            S_PUSH "script line\n" CALLHLL "system" "Output" void DeletePage
        loop:
            PUSHGLOBALPAGE PUSH 0 INC
            S_PUSH "frame %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
            CALLHLL "system" "Peek" void
            PUSH 10 CALLHLL "system" "Sleep" void
            JUMP loop
    )";
    return testsupport::ScriptProgram(program);
}

// The number of the last frame printed so far; 0 before the first.
int LastFrame(const CGameProcess& game)
{
    const std::string output = game.Output();
    const std::string label = "\nframe ";
    const std::size_t at = output.rfind(label);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + label.size());
}

// Waits until the game has printed frames past the one given.
bool FramesPass(CGameProcess& game, int frame)
{
    return game.WaitForOutput(Notice("frame " + std::to_string(frame + 5)));
}

TEST(DebuggerLinkGame, AProgramThatStopsReadingIsDroppedAndTheGameGoesOn)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameProgram());
    // The log viewer's program is there: its plug-in keeps the log.
    game.Folder().MakeHostFolder("game/DP");
    testsupport::WriteRecordingStub(game.GameHostPath("DP/DPLogViewer"));
    ASSERT_TRUE(game.Start({"-C=1"}));
    const auto merel = static_cast<std::uint32_t>(game.GetProcessId());
    ASSERT_TRUE(FramesPass(game, 0)) << game.Output();

    // A log viewer that connects, asks for the channels and then never
    // reads its endpoint again.
    const std::uint32_t stuck = static_cast<std::uint32_t>(::getpid()) + 400000;
    platform::CMessageLink stuckLink{std::chrono::minutes(2)};
    ASSERT_TRUE(stuckLink.Open(stuck, nullptr));
    std::int32_t result = 0;
    ASSERT_TRUE(stuckLink.Send(merel, {0x600, 0, stuck}, result));
    ASSERT_TRUE(stuckLink.Post(merel, {0x602, 0, 0}));
    const std::string dropped =
        "mainwindow: the debugger program " + std::to_string(stuck) + " did not answer in time and is dropped\n";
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

TEST(DebuggerLinkGame, TheEnvironmentGetsTheStartUpLinesFirstAndInOrder)
{
    CDebugLinkClient environment(static_cast<std::uint32_t>(::getpid()) + 200000);
    ASSERT_TRUE(environment.IsOpen());
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(FrameProgram());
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
