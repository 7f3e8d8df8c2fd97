#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "tests/support/FakeFileChoosers.h"
#include "tests/support/ScriptProgram.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>
#include <unistd.h>

namespace {

using hosttest::BigEndian32;
using hosttest::CVirtualScreen;
using hosttest::FindProgram;

using hosttest::SpawnQuietly;
using hosttest::WaitForProcess;

// The id of the window with the title, as xdotool finds it; empty when
// none shows within ten seconds.
std::string FindWindow(const std::string& xdotool, const std::string& env, const std::string& display,
                       const std::string& title, const std::string& idFile)
{
    std::string window;
    for (int attempt = 0; attempt < 100 && window.empty(); ++attempt) {
        const pid_t search = ::fork();
        if (search == 0) {
            const int out = ::open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::execl(env.c_str(), env.c_str(), display.c_str(), xdotool.c_str(), "search", "--name", title.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        WaitForProcess(search);
        std::ifstream in(idFile);
        std::getline(in, window);
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
}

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
    const std::string window = FindWindow(xdotool, env, display, "ShotGame", game.Folder().HostPath("window-id"));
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

// The colour (red, green, blue) at a point of an xwd capture of 32-bit
// pixels; all -1 when the file is not one.
std::vector<int> XwdPixel(const std::string& path, int x, int y)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 100 || BigEndian32(bytes, 44) != 32)
        return {-1, -1, -1};
    const std::size_t start = BigEndian32(bytes, 0) + 12 * std::size_t(BigEndian32(bytes, 76));
    const std::size_t at = start + std::size_t(y) * BigEndian32(bytes, 48) + 4 * std::size_t(x);
    if (at + 4 > bytes.size())
        return {-1, -1, -1};
    std::uint32_t pixel = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(bytes[at + std::size_t(i)]);
        pixel |= BigEndian32(bytes, 28) == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
    }
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

// A pointer that only moves, as a player's does: the part under it shows
// its hover look in the next frame, and a held button drags it along.
TEST(RealWindow, APointerMovedOverAPartShowsItsHoverLookAndDragsIt)
{
    const std::string xdotool = FindProgram("xdotool");
    const std::string xwd = FindProgram("xwd");
    const std::string env = FindProgram("env");
    if (FindProgram("Xvfb").empty() || xdotool.empty() || xwd.empty() || env.empty())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed (scripts/install-deps.sh installs them)";
    CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());

    hosttest::CGameProcess game;
    game.WriteStartIni("PointerGame");
    CreateSurfaceFactory();
    std::vector<obkpack::SPackEntry> cgs;
    for (const auto& [name, red, blue] : {std::tuple{"normal", 0, 255}, std::tuple{"hover", 255, 0}, std::tuple{"pressed", 255, 255}}) {
        ISurface* look = surfacefactory::CreateSurface(100, 50, true, true);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                std::uint8_t* p = look->GetPixelAddress(x, y);
                p[0] = std::uint8_t(red), p[1] = 0, p[2] = std::uint8_t(blue), p[3] = 255;
            }
        cgs.push_back({std::string(name) + ".qnt", cgtool::WriteQNT(look)});
        look->Release();
    }
    DestroySurfaceFactory();
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(cgs, {}, archive, error)) << error;
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));

    // Part 10 at (100, 50), draggable; each frame the script tells a new
    // look of the part and a new x.
    testsupport::SScriptProgram program;
    program.code = R"(
        main:
            CALLHLL "PartsEngine" "SuspendPartsInput" void
            PUSH 10 S_PUSH "normal" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 10 S_PUSH "hover" PUSH 0 PUSH 2 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 10 S_PUSH "pressed" PUSH 0 PUSH 3 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 10 F_PUSH 100.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
            PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsDrag" void
            PUSHGLOBALPAGE PUSH 1 PUSH 100 ASSIGN POP
        frame:
            PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
            PUSH 10 CALLHLL "PartsEngine" "GetPartsVisualState" void PUSHGLOBALPAGE PUSH 0 REF NOTE
            JUMP_IF_ZERO same_look
            PUSHGLOBALPAGE PUSH 0 PUSH 10 CALLHLL "PartsEngine" "GetPartsVisualState" void ASSIGN POP
            S_PUSH "look %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
        same_look:
            PUSH 10 CALLHLL "PartsEngine" "GetPartsX" void FLOAT_TO_INT PUSHGLOBALPAGE PUSH 1 REF NOTE
            JUMP_IF_ZERO same_x
            PUSHGLOBALPAGE PUSH 1 PUSH 10 CALLHLL "PartsEngine" "GetPartsX" void FLOAT_TO_INT ASSIGN POP
            S_PUSH "x %d" PUSHGLOBALPAGE PUSH 1 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
        same_x:
            CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
            CALLHLL "SystemService" "DrawFrame" void POP
            CALLHLL "system" "Peek" void
            JUMP frame
    )";
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { int look, int x }";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("look 1"))) << game.Output();

    const std::string display = "DISPLAY=" + screen.Display();
    const std::string window = FindWindow(xdotool, env, display, "PointerGame", game.Folder().HostPath("window-id"));
    ASSERT_FALSE(window.empty());
    // A move alone, no button: the part shows its hover look.
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, "130", "70"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("look 2"))) << game.Output();
    // The look is told before the frame that shows it is drawn and
    // presented: a capture taken at once may still hold the frame before.
    const std::string shot = game.Folder().HostPath("hover.xwd");
    const auto capture = [&] {
        EXPECT_EQ(WaitForProcess(SpawnQuietly({xwd, "-display", screen.Display(), "-id", window, "-silent", "-out", shot})), 0);
        return XwdPixel(shot, 130, 70);
    };
    std::vector<int> hover = capture();
    for (int tries = 0; tries < 100 && hover != std::vector<int>{255, 0, 0}; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hover = capture();
    }
    EXPECT_EQ(hover, (std::vector<int>{255, 0, 0})) << "the hover picture";
    EXPECT_EQ(XwdPixel(shot, 90, 70), (std::vector<int>{0, 0, 0})) << "the black view beside it";

    // A held button and moves: the part follows the pointer. The drag
    // measures the moves from where the frame that took the press saw the
    // pointer, so the moves start once the part shows its pressed look: a
    // frame that finds the press and the first move together starts the
    // drag a move late. The button is let go only once the part is there: a
    // frame that finds the last move and the release together ends the drag
    // where the part was.
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mousedown", "1"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("look 3"))) << game.Output();
    for (int x = 140; x <= 230; x += 10)
        WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, std::to_string(x), "70"}));
    EXPECT_TRUE(game.WaitForOutput(hosttest::Notice("x 200"))) << game.Output();
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mouseup", "1"}));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

} // namespace
