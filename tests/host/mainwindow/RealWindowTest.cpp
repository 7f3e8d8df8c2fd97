#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"

#include "tests/support/FakeFileChoosers.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using hosttest::BigEndian32;
using hosttest::CVirtualScreen;
using hosttest::FindProgram;

using hosttest::SpawnQuietly;
using hosttest::WaitForProcess;

TEST(RealWindow, OpensAtTheBaseSizeTitledWithTheGameName)
{
    const std::string xwd = FindProgram("xwd");
    if (FindProgram("Xvfb").empty() || xwd.empty())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());

    hosttest::CGameProcess game;
    game.WriteStartIni("WindowGame");
    testsupport::SScriptProgram program;
    program.code = "main: RETURN";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run")) << game.Output();

    // The window is found by its title; its picture is the client area.
    const std::string shot = game.Folder().HostPath("shot.xwd");
    int found = -1;
    for (int attempt = 0; attempt < 40 && found != 0; ++attempt) {
        found = WaitForProcess(SpawnQuietly({xwd, "-display", screen.Display(), "-name", "WindowGame", "-silent", "-out", shot}));
        if (found != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ASSERT_EQ(found, 0);
    std::ifstream in(shot, std::ios::binary);
    const std::string header(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(header.size(), 24u);
    EXPECT_EQ(BigEndian32(header, 16), 1920u); // width
    EXPECT_EQ(BigEndian32(header, 20), 1080u); // height
}

// Alt+S on a real window: the save dialog (a stub zenity) names the file,
// the view is written there as a BMP and the success text is printed.
TEST(RealWindow, AltSSavesAScreenshotOfTheView)
{
    const std::string xdotool = FindProgram("xdotool");
    const std::string env = FindProgram("env");
    if (FindProgram("Xvfb").empty() || xdotool.empty() || env.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs both)";
    CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());

    hosttest::CGameProcess game;
    game.WriteStartIni("ShotGame");
    testsupport::SScriptProgram program;
    program.code = R"(
        main:
            S_PUSH "looping" CALLHLL "system" "Error" string DeletePage
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    game.WriteScript(testsupport::ScriptProgram(program));
    const std::string shot = game.Folder().HostPath("shot.bmp");
    testsupport::CFakeFileChoosers choosers({"zenity"});
    choosers.Answer(shot);
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("looping"))) << game.Output();

    // No window manager runs: the window is given the focus by hand, and
    // the keys go to it.
    const std::string display = "DISPLAY=" + screen.Display();
    const std::string idFile = game.Folder().HostPath("window-id");
    std::string window;
    for (int attempt = 0; attempt < 100 && window.empty(); ++attempt) {
        const pid_t search = ::fork();
        if (search == 0) {
            const int out = ::open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::execl(env.c_str(), env.c_str(), display.c_str(), xdotool.c_str(), "search", "--name", "ShotGame",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        WaitForProcess(search);
        std::ifstream in(idFile);
        std::getline(in, window);
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty());
    // "スクリーンショットを保存しました\n【 "
    const std::string saved = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xf0\x95\xdb\x91\xb6"
                              "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n\x81y ";
    bool told = false;
    for (int attempt = 0; attempt < 5 && !told; ++attempt) {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "windowfocus", window}));
        WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "--clearmodifiers", "alt+s"}));
        told = game.WaitForOutput(saved, 20000);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ASSERT_TRUE(told) << game.Output();
    EXPECT_EQ(choosers.RunCount("zenity"), 1);
    EXPECT_NE(game.Output().find("shot.bmp \x81z"), std::string::npos) << "the chosen path follows";
    std::ifstream in(shot, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 54u + 1920u * 3u * 1080u) << "a BMP of the view's size";
    EXPECT_EQ(bytes.substr(0, 2), "BM");
}

} // namespace
