/*
 * Two tests build a small script program, run it in a game process and judge the log viewer from
 * outside. One lets the script close the window and exit, then checks the order of its printed
 * notices. The other keeps the script pumping on a virtual X screen, captures the window by its
 * title and reads the size from the dump before ending the game with a signal.
 */
#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

using hosttest::Notice;

std::string LogProgram(std::string_view code)
{
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "CrayfishLogViewer")";
    return testsupport::ScriptProgram(program);
}

// Opens the window titled "CrayfishWindow", writes two lines and tells
// whether it is open; ends by itself, or with the window closed first
// when told to pump on.
std::string ViewerProgram(bool pumpOn)
{
    // The title set here is the one xwd later looks for, so the two strings must stay equal.
    std::string code = R"(
        main:
            S_PUSH "CrayfishWindow" CALLHLL "CrayfishLogViewer" "SetTitle" void
            CALLHLL "CrayfishLogViewer" "Open" void POP
            S_PUSH "first line\n" CALLHLL "CrayfishLogViewer" "AddText" void POP
            S_PUSH "second line\n" CALLHLL "CrayfishLogViewer" "AddText" void POP
            S_PUSH "open %d" CALLHLL "CrayfishLogViewer" "IsOpen" void S_MOD 2 CALLHLL "system" "Error" string DeletePage
    )";
    // This ending never leaves its loop, so the window stays up for the capture and the game ends
    // only from outside.
    if (pumpOn)
        return code + R"(
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
        )";
    return code + R"(
            CALLHLL "CrayfishLogViewer" "Close" void POP
            S_PUSH "after closing %d" CALLHLL "CrayfishLogViewer" "IsOpen" void S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
}

TEST(LogViewerGame, AScriptOpensWritesAndClosesTheWindow)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("LogGame");
    game.WriteScript(LogProgram(ViewerProgram(false)));
    EXPECT_EQ(game.Run({"-C=1"}), 0);
    const std::string output = game.Output();
    // Both notices must be present before their positions are compared, since npos would make the
    // order meaningless.
    const std::size_t open = output.find(Notice("open 1"));
    const std::size_t closed = output.find(Notice("after closing 0"));
    ASSERT_NE(open, std::string::npos) << output;
    ASSERT_NE(closed, std::string::npos) << output;
    EXPECT_LT(open, closed);
}

// On a real X server the log viewer is a window of its own, found by its
// title, at its default size.
TEST(LogViewerGame, TheWindowAppearsWithItsTitle)
{
    const std::string xwd = hosttest::FindProgram("xwd");
    if (hosttest::FindProgram("Xvfb").empty() || xwd.empty())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    hosttest::CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());
    const std::string display = screen.Display();

    hosttest::CGameProcess game;
    game.WriteStartIni("LogWindowGame");
    game.WriteScript(LogProgram(ViewerProgram(true)));
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(Notice("open 1"))) << game.Output();
    const std::string shot = game.Folder().HostPath("viewer.xwd");
    int found = -1;
    // The script's "open 1" does not prove that the X server shows the window yet, so xwd is tried
    // up to 40 times, 100 ms apart, until it exits with 0.
    for (int attempt = 0; attempt < 40 && found != 0; ++attempt) {
        found = hosttest::WaitForProcess(
            hosttest::SpawnQuietly({xwd, "-display", display, "-name", "CrayfishWindow", "-silent", "-out", shot}));
        if (found != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The game is stopped before the capture is judged, so a window that was not found still
    // leaves the exit status checked.
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ASSERT_EQ(found, 0);
    std::ifstream in(shot, std::ios::binary);
    const std::string header(std::istreambuf_iterator<char>(in), {});
    // Width and height are big-endian four-byte fields at offsets 16 and 20 of the dump, so 24
    // bytes are the least that holds both.
    ASSERT_GE(header.size(), 24u);
    EXPECT_EQ(hosttest::BigEndian32(header, 16), 640u);
    EXPECT_EQ(hosttest::BigEndian32(header, 20), 480u);
}

} // namespace
