#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"
#include "tests/host/WindowCapture.h"
#include "tests/host/WindowCloseRequest.h"
#include "tests/host/X11Crossings.h"
#include "tests/host/X11Input.h"

#include "host/ProgramEntry.h"
#include "host/mainwindow/WindowSetting.h"

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "tests/support/FakeFileChoosers.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptProgram.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <initializer_list>
#include <optional>
#include <utility>
#include <ostream>
#include <sstream>
#include <vector>
#include <unistd.h>

namespace {

using hosttest::BigEndian32;
using hosttest::CVirtualScreen;
using hosttest::FindProgram;
using hosttest::FindWindow;
using hosttest::PressKeysUntil;
using hosttest::ReadXwd;

using hosttest::SpawnQuietly;
using hosttest::WaitForProcess;

// A test with an X server of its own and the programs that drive it; it is
// skipped where they are missing (scripts/install-deps.sh installs them).
class RealWindow : public ::testing::Test {
protected:
    explicit RealWindow(CVirtualScreen::EFonts fonts = CVirtualScreen::EFonts::Installed,
                        int screenWidth = CVirtualScreen::kWidth, int screenHeight = CVirtualScreen::kHeight)
        : screen(fonts, screenWidth, screenHeight)
    {
    }

    void SetUp() override
    {
        if (FindProgram("Xvfb").empty() || xdotool.empty() || xwd.empty() || env.empty())
            GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed (scripts/install-deps.sh installs them)";
        ASSERT_TRUE(screen.IsRunning());
    }

    bool PressUntil(const std::string& window, const std::string& keys, const std::function<bool()>& taken) const
    {
        return PressKeysUntil(xdotool, env, display, window, keys, taken);
    }

    // Once the game shows its box, closes its window as the player would,
    // then sends SIGTERM. The box's processes; none where the box did not
    // show (where this server cannot show SDL's boxes, the game was ended).
    std::vector<pid_t> CloseAndSigtermWithTheBoxUp(hosttest::CGameProcess& game, const std::string& title) const;
    void StartSlowClickGame(hosttest::CGameProcess& game, const std::string& name, std::string& window) const;
    void ClickAfterEachHostSequence();

    const std::string xdotool = FindProgram("xdotool");
    const std::string xwd = FindProgram("xwd");
    const std::string env = FindProgram("env");
    CVirtualScreen screen;
    const std::string display = "DISPLAY=" + screen.Display();
};

// The same on a server with its built-in fonts only, on which SDL's boxes
// cannot be shown.
class BoxlessWindow : public RealWindow {
protected:
    BoxlessWindow() : RealWindow(CVirtualScreen::EFonts::BuiltInOnly) {}
};

// The same with a window manager of the test's own (hosttest::CWindowManager),
// which each test starts as it needs it.
class ManagedWindow : public RealWindow {};

// The same with openbox, as players' desktops run it, managing the screen;
// skipped where it is not installed.
class OpenboxWindow : public RealWindow {
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (FindProgram("openbox").empty())
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
        manager.emplace(hosttest::CWindowManager::SOpenbox{}, screen);
        ASSERT_TRUE(manager->IsRunning());
    }

    std::optional<hosttest::CWindowManager> manager;
};

// The same on a 16:10 screen, on which the scene shown whole in full screen
// has bars above and below it.
class ManagedWindowOnATallerScreen : public RealWindow {
protected:
    ManagedWindowOnATallerScreen() : RealWindow(CVirtualScreen::EFonts::Installed, 2560, 1600) {}
};

// The same on a screen of the view's own size, which the window at its
// size already covers.
class ManagedWindowOnAViewSizedScreen : public RealWindow {
protected:
    ManagedWindowOnAViewSizedScreen() : RealWindow(CVirtualScreen::EFonts::Installed, 1920, 1080) {}
};

// A script that runs `first` and then pumps the window's messages until
// the window closes.
std::string PumpingScript(const std::string& first = "")
{
    const std::string code = "main: " + first + R"(
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    testsupport::SScriptProgram program;
    program.code = code;
    return testsupport::ScriptProgram(program);
}

// Starts the game on the display ("DISPLAY=:n") with no program on its path:
// none can show a box for it (zenity), so its boxes are SDL's own.
bool StartWithoutPrograms(hosttest::CGameProcess& game, const std::string& display,
                          const std::vector<std::string>& arguments = {})
{
    game.Folder().MakeHostFolder("no-programs");
    return game.Start(arguments, {display, "SDL_VIDEODRIVER=x11", "PATH=" + game.Folder().HostPath("no-programs")});
}

TEST_F(RealWindow, OpensAtTheBaseSizeTitledWithTheGameName)
{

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
TEST_F(RealWindow, AltSSavesAScreenshotOfTheView)
{

    hosttest::CGameProcess game;
    game.WriteStartIni("ShotGame");
    game.WriteScript(PumpingScript(R"(S_PUSH "looping" CALLHLL "system" "Error" string DeletePage)"));
    const std::string shot = game.Folder().HostPath("shot.bmp");
    testsupport::CFakeFileChoosers choosers({"zenity"});
    choosers.Answer(shot);
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("looping"))) << game.Output();

    // No window manager runs: the window is given the focus by hand, and
    // the keys go to it.
    const std::string window = FindWindow(xdotool, env, display, "ShotGame");
    ASSERT_FALSE(window.empty());
    // "スクリーンショットを保存しました\n【 "
    const std::string saved = "\x83X\x83N\x83\x8a\x81[\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xf0\x95\xdb\x91\xb6"
                              "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n\x81y ";
    const bool told = PressUntil(window, "alt+s", [&] { return game.WaitForOutput(saved, 20000); });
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

// The colour (red, green, blue) at a point of an xwd capture; all -1 when
// the file is not one or the point lies outside.
std::vector<int> XwdPixel(const std::string& path, int x, int y)
{
    const hosttest::SBitmap bitmap = ReadXwd(path);
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
        return {-1, -1, -1};
    const std::uint8_t* p = bitmap.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

// The game's CG archive of plain 100 x 50 CGs, each of one colour (red and
// blue as given, no green).
struct SPlainCG {
    const char* name;
    int red;
    int blue;
};
bool WritePlainCGs(hosttest::CGameProcess& game, std::initializer_list<SPlainCG> plain)
{
    CreateSurfaceFactory();
    std::vector<obkpack::SPackEntry> cgs;
    for (const SPlainCG& cg : plain) {
        ISurface* look = surfacefactory::CreateSurface(100, 50, true, true);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                std::uint8_t* p = look->GetPixelAddress(x, y);
                p[0] = std::uint8_t(cg.red), p[1] = 0, p[2] = std::uint8_t(cg.blue), p[3] = 255;
            }
        cgs.push_back({std::string(cg.name) + ".qnt", cgtool::WriteQNT(look)});
        look->Release();
    }
    DestroySurfaceFactory();
    std::vector<std::uint8_t> archive;
    std::string error;
    if (!obkpack::BuildOBKImage(cgs, {}, archive, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));
    return true;
}

// A pointer that only moves, as a player's does: the part under it shows
// its hover look in the next frame, and a held button drags it along.
TEST_F(RealWindow, APointerMovedOverAPartShowsItsHoverLookAndDragsIt)
{

    hosttest::CGameProcess game;
    game.WriteStartIni("PointerGame");
    ASSERT_TRUE(WritePlainCGs(game, {{"normal", 0, 255}, {"hover", 255, 0}, {"pressed", 255, 255}}));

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

    const std::string window = FindWindow(xdotool, env, display, "PointerGame");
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

// The sample game's folder in the test's own, with a lock of its own.
std::vector<std::string> PlaceSample(hosttest::CGameProcess& game, const char* folder, const CVirtualScreen& screen)
{
    std::filesystem::remove_all(game.GameHostPath());
    std::filesystem::copy(folder, game.GameHostPath(), std::filesystem::copy_options::recursive);
    const std::string runtime = game.Folder().HostPath("run");
    std::filesystem::create_directory(runtime);
    return {"XDG_RUNTIME_DIR=" + runtime, "DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"};
}

// Starts the sample's debug build without the switch "C", with no program
// on its path: its boxes (the quit question) are SDL's own.
bool StartSampleWithoutPrograms(hosttest::CGameProcess& game, const CVirtualScreen& screen)
{
    std::vector<std::string> environment = PlaceSample(game, MEREL_SAMPLE_GAME_DEBUG, screen);
    game.Folder().MakeHostFolder("no-programs");
    environment.push_back("PATH=" + game.Folder().HostPath("no-programs"));
    return game.Start({}, environment);
}

// The system's request to end is no player's close: the sample ends at once
// and in order, its window setting saved. It runs in its debug build, whose
// facts reach standard error, and is ended while its frames run (they pump
// the window's messages every frame, where the signal is taken), before
// its scene is over.
TEST_F(RealWindow, SigtermEndsTheSampleInOrderWithinFiveSeconds)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(StartSampleWithoutPrograms(game, screen));
    ASSERT_TRUE(game.WaitForErrorOutput("the facts are shown in the scene")) << game.ErrorOutput();
    const std::string setting = game.Folder().HostPath("home/Documents/MerelSoft/MerelSample/SaveData/WindowSetting.sav");
    EXPECT_FALSE(std::filesystem::exists(setting)) << "removed at the start, written at the end";
    game.Signal(SIGTERM);
    EXPECT_TRUE(game.Ended(5000)) << game.ErrorOutput();
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.ErrorOutput();
    EXPECT_NE(told.find("mainsystem: shutdown done"), std::string::npos) << told;
    EXPECT_EQ(told.find("the title activity is removed"), std::string::npos) << "ended before its scene was over";
    EXPECT_TRUE(std::filesystem::is_regular_file(setting));
}

// Alt+F4 on a real window asks whether to quit. Where the host's box cannot
// be shown, the close goes ahead rather than leaving a window that cannot be
// closed.
TEST_F(BoxlessWindow, ACloseWhoseQuestionCannotBeShownEndsTheGame)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("BoxlessGame");
    game.WriteScript(PumpingScript());
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: run")) << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "BoxlessGame");
    ASSERT_FALSE(window.empty());
    const bool ended = PressUntil(window, "alt+F4", [&] { return game.Ended(20000); });
    if (!ended)
        game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ASSERT_TRUE(ended) << game.ErrorOutput();
    EXPECT_NE(game.ErrorOutput().find("mainwindow: the quit confirmation could not be shown"), std::string::npos)
        << game.ErrorOutput();
    EXPECT_NE(game.ErrorOutput().find("mainsystem: shutdown done"), std::string::npos) << game.ErrorOutput();
}

// Where the host's boxes cannot be shown, neither the menu bar (F10) nor the
// outcome of Alt+S shows anything: the log says so, and keeps the text.
TEST_F(BoxlessWindow, AMenuOrABoxThatCannotBeShownIsLogged)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("MenuGame");
    game.WriteScript(PumpingScript());
    const std::string shot = game.Folder().HostPath("shot.bmp");
    // Nor is a box program there to stand in: the file dialog has kdialog.
    testsupport::CFakeFileChoosers choosers({"kdialog"});
    choosers.Answer(shot);
    ASSERT_TRUE(game.Start({}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: run")) << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "MenuGame");
    ASSERT_FALSE(window.empty());
    const bool menuTold =
        PressUntil(window, "F10", [&] { return game.WaitForErrorOutput("platform: the menu", 10000); });
    const bool boxTold = PressUntil(
        window, "alt+s", [&] { return game.WaitForErrorOutput("usernotice: the box could not be shown", 20000); });
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.ErrorOutput();
    EXPECT_TRUE(menuTold) << told;
    EXPECT_NE(told.find("could not be shown"), std::string::npos) << told;
    ASSERT_TRUE(boxTold) << told;
    // The outcome's text in the log: "スクリーンショットを保存しました" and the path.
    EXPECT_NE(told.find("\xe3\x82\xb9\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\xbc\xe3\x83\xb3\xe3\x82\xb7\xe3\x83\xa7\xe3\x83\x83"
                        "\xe3\x83\x88\xe3\x82\x92\xe4\xbf\x9d\xe5\xad\x98"),
              std::string::npos)
        << told;
    EXPECT_TRUE(std::filesystem::is_regular_file(shot));
}

// With a display the player reads the report of a script stopped by an
// error and closes the window; until then the game stays.
TEST_F(RealWindow, AScriptStoppedByAnErrorStaysUntilItsWindowIsClosed)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("StoppedGame");
    game.WriteScript(hosttest::OutOfRangeGlobalScript());
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(".============== CVMErrorDialog::Open")) << game.Output();
    EXPECT_FALSE(game.Ended(3000)) << "the window waits for the player\n" << game.Output();
    const std::string window = FindWindow(xdotool, env, display, "StoppedGame");
    ASSERT_FALSE(window.empty());
    const bool ended = PressUntil(window, "alt+F4", [&] { return game.Ended(20000); });
    if (!ended)
        game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), host::kExitScriptError) << "the run ended with its script stopped";
    EXPECT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.ExitReason().rfind("merel: the script stopped on an error: ", 0), 0u) << game.ErrorOutput();
}

// How often the part stands in the text.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Where the host's boxes cannot be shown (this server has no fonts for
// them), the script's error reports reach standard error at once: the one it
// continued after and the one that stopped it, while the window stays for
// the player to close.
TEST_F(BoxlessWindow, ErrorReportsThatCannotBeShownReachStandardErrorAtOnce)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("ReportGame");
    game.WriteScript(
        hosttest::OutOfRangeGlobalScript(R"(S_PUSH "continued past" CALLHLL "system" "ScriptError" string DeletePage)"));
    // No box program either, as on a desktop without one.
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: run")) << game.ErrorOutput();
    // "関数呼び出しスタック:", once in each report.
    const std::string heading = "\xe9\x96\xa2\xe6\x95\xb0\xe5\x91\xbc\xe3\x81\xb3\xe5\x87\xba\xe3\x81\x97\xe3\x82\xb9"
                                "\xe3\x82\xbf\xe3\x83\x83\xe3\x82\xaf:";
    for (int waited = 0; waited < 5000 && Occurrences(game.ErrorOutput(), heading) < 2; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string told = game.ErrorOutput();
    EXPECT_FALSE(game.Ended(1000)) << "the window waits for the player\n" << told;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), host::kExitScriptError) << game.ErrorOutput();
    EXPECT_EQ(Occurrences(told, heading), 2u) << told;
    EXPECT_EQ(Occurrences(told, "usernotice: the box could not be shown"), 4u) << "two reports between banners\n"
                                                                               << told;
    EXPECT_NE(told.find("continued past"), std::string::npos) << told;
    // The exit line holds the report with its line breaks as blanks.
    const std::string prefix = "merel: the script stopped on an error: ";
    ASSERT_EQ(game.ExitReason().rfind(prefix, 0), 0u) << game.ErrorOutput();
    std::string toldInLine = told;
    std::replace(toldInLine.begin(), toldInLine.end(), '\n', ' ');
    EXPECT_NE(toldInLine.find(game.ExitReason().substr(prefix.size())), std::string::npos)
        << "the report was told before the close\n"
        << told;
}

// The game's child processes, as the process table lists them.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The parent follows the state, after the name in brackets.
        const std::size_t named = stat.rfind(')');
        if (named == std::string::npos)
            continue;
        int pid = 0;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str(), "%d", &pid) == 1 &&
            std::sscanf(stat.c_str() + named + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(pid);
    }
    return children;
}

// Gone, or ended and waiting to be reaped.
bool IsProcessEnded(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return true;
    const std::size_t named = stat.rfind(')');
    return named != std::string::npos && stat.find(" Z ", named) == named + 1;
}

// SDL shows a box from a child process: the box is up once such a child
// stays (one that fails to show it ends at once). Its processes; none when
// no box stays within 20 s, or when the log tells that it could not be
// shown (this X server has no fonts for SDL's boxes).
std::vector<pid_t> WaitForShownBox(hosttest::CGameProcess& game)
{
    for (int waited = 0; waited < 20000; waited += 1000) {
        const std::vector<pid_t> children = ChildrenOf(game.GetProcessId());
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (game.ErrorOutput().find("could not be shown") != std::string::npos)
            return {};
        if (!children.empty() && ChildrenOf(game.GetProcessId()) == children)
            return children;
    }
    return {};
}

bool CannotShowBoxes(const hosttest::CGameProcess& game)
{
    return game.ErrorOutput().find("could not be shown") != std::string::npos;
}

std::vector<pid_t> RealWindow::CloseAndSigtermWithTheBoxUp(hosttest::CGameProcess& game,
                                                          const std::string& title) const
{
    if (!game.WaitForErrorOutput("mainsystem: run")) {
        ADD_FAILURE() << game.ErrorOutput();
        return {};
    }
    const std::string window = FindWindow(xdotool, env, display, title);
    std::vector<pid_t> boxProcesses = WaitForShownBox(game);
    if (CannotShowBoxes(game)) {
        game.Signal(SIGTERM);
        game.Wait();
        return {};
    }
    if (window.empty() || boxProcesses.empty() || !hosttest::RequestWindowClose(screen.Display(), window)) {
        ADD_FAILURE() << "no window, box or close request for " << title;
        return {};
    }
    game.Signal(SIGTERM);
    return boxProcesses;
}

// The system's request to end comes while the script's error dialog is up,
// after the player closed the window: the dialog is taken as closed, no
// quit question follows, and the game ends in order, its box and the
// process that showed it gone with it. The script stopped on the error all
// the same.
TEST_F(RealWindow, SigtermEndsTheGameWhileItsErrorDialogIsUp)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("DialogGame");
    game.WriteScript(hosttest::OutOfRangeGlobalScript());
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    const std::vector<pid_t> boxProcesses = CloseAndSigtermWithTheBoxUp(game, "DialogGame");
    if (CannotShowBoxes(game))
        GTEST_SKIP() << "this X server has no fonts for SDL's boxes";
    ASSERT_FALSE(boxProcesses.empty()) << game.ErrorOutput();
    const bool ended = game.Ended(5000);
    if (!ended)
        game.Signal(SIGKILL);
    EXPECT_EQ(game.Wait(), host::kExitScriptError) << game.ErrorOutput();
    ASSERT_TRUE(ended) << game.ErrorOutput();
    EXPECT_NE(game.ErrorOutput().find("mainsystem: shutdown done"), std::string::npos) << game.ErrorOutput();
    for (const pid_t process : boxProcesses)
        EXPECT_TRUE(IsProcessEnded(process)) << "the box's process " << process << " stays";
}

// The display goes away while the sample's quit question is up (SDL's box,
// shown from a child process): the box's process ends, and with it the
// game's wait for it; the game, its display lost, ends too, within ten
// seconds, and leaves no process behind to hold its lock. (The box's
// process ran the game's exit handlers, which wait for the 3-D engine's
// worker threads that a forked child does not have, and hung there, and
// the game with it, until killed.)
TEST_F(RealWindow, TheGameAndItsBoxEndWhenTheDisplayGoesAway)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(StartSampleWithoutPrograms(game, screen));
    ASSERT_TRUE(game.WaitForErrorOutput("the facts are shown in the scene")) << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "MerelSample");
    ASSERT_TRUE(hosttest::RequestWindowClose(screen.Display(), window));
    const std::vector<pid_t> boxProcesses = WaitForShownBox(game);
    if (CannotShowBoxes(game))
        GTEST_SKIP() << "this X server has no fonts for SDL's boxes";
    ASSERT_FALSE(boxProcesses.empty()) << game.ErrorOutput();
    screen.Stop();
    const bool ended = game.Ended(10000);
    for (const pid_t process : boxProcesses)
        EXPECT_TRUE(IsProcessEnded(process)) << "the box's process " << process << " stays";
    if (!ended)
        game.Signal(SIGKILL);
    game.Wait();
    EXPECT_TRUE(ended) << game.ErrorOutput();
}

// Whether the game ends in order within 3 s from now: its shutdown done.
// The sanitized program's exit after that (its leak check) is no part of
// the game's ending, and takes seconds of its own on a busy machine. A game
// that does not end is killed.
bool EndsInOrderWithin3Seconds(hosttest::CGameProcess& game)
{
    const bool ended = game.WaitForErrorOutput("mainsystem: shutdown done", 3000);
    if (!ended)
        game.Signal(SIGKILL);
    return ended;
}

// A report the script may continue after is up when the player closes the
// window and then the system asks the game to end: the report closed that
// way is neither continue (the script does not go on) nor stop, and no quit
// question follows. The game ends in order within 3 s, with status 0 and its
// window setting saved.
TEST_F(RealWindow, SigtermWithAContinuableReportUpEndsTheGameWithoutAsking)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("ReportUpGame");
    // Debug mode, in which the script's lines reach the log.
    game.WriteScriptWithDebug(PumpingScript(R"(
        S_PUSH "go on or stop" CALLHLL "system" "ScriptError" string DeletePage
        S_PUSH "went on\n" CALLHLL "system" "Output" void DeletePage
    )"));
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    const std::vector<pid_t> boxProcesses = CloseAndSigtermWithTheBoxUp(game, "ReportUpGame");
    if (CannotShowBoxes(game))
        GTEST_SKIP() << "this X server has no fonts for SDL's boxes";
    ASSERT_FALSE(boxProcesses.empty()) << game.ErrorOutput();
    const bool ended = EndsInOrderWithin3Seconds(game);
    EXPECT_EQ(game.Wait(), 0) << game.ErrorOutput();
    EXPECT_TRUE(ended) << "a question held the end back\n" << game.ErrorOutput();
    EXPECT_EQ(game.ExitReason(), "") << game.ErrorOutput();
    EXPECT_EQ(game.ErrorOutput().find("went on"), std::string::npos) << game.ErrorOutput();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        game.Folder().HostPath("home/Documents/MerelSoft/ReportUpGame/SaveData/WindowSetting.sav")));
    for (const pid_t process : boxProcesses)
        EXPECT_TRUE(IsProcessEnded(process)) << "the box's process " << process << " stays";
}

// The player closes the window while the script sleeps in one long
// system.Sleep, which runs to its end, and the system asks the game to end
// meanwhile: nothing is asked (a question that could not be shown would be
// logged), and the game ends in order within 3 s of the sleep's end, with
// status 0 and its window setting saved.
void CloseAndSigtermDuringASleep(const CVirtualScreen& screen, const std::string& xdotool, const std::string& env)
{
    const std::string display = "DISPLAY=" + screen.Display();
    hosttest::CGameProcess game;
    game.WriteStartIni("SleepGame");
    // Debug mode, in which the script's lines reach the log.
    game.WriteScriptWithDebug(PumpingScript(R"(
        S_PUSH "sleeps\n" CALLHLL "system" "Output" void DeletePage
        PUSH 4000 CALLHLL "system" "Sleep" void
        S_PUSH "slept\n" CALLHLL "system" "Output" void DeletePage
    )"));
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    // Found while the game starts, so that the sleep is spent on the
    // requests alone.
    ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: main window created")) << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "SleepGame");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(game.WaitForErrorOutput("sleeps\n")) << game.ErrorOutput();
    ASSERT_TRUE(hosttest::RequestWindowClose(screen.Display(), window));
    game.Signal(SIGTERM);
    ASSERT_EQ(game.ErrorOutput().find("slept"), std::string::npos) << "the requests came after the sleep";
    ASSERT_TRUE(game.WaitForErrorOutput("slept\n")) << game.ErrorOutput();
    const bool ended = EndsInOrderWithin3Seconds(game);
    EXPECT_EQ(game.Wait(), 0) << game.ErrorOutput();
    EXPECT_TRUE(ended) << "a question held the end back\n" << game.ErrorOutput();
    EXPECT_EQ(game.ErrorOutput().find("quit confirmation"), std::string::npos) << game.ErrorOutput();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        game.Folder().HostPath("home/Documents/MerelSoft/SleepGame/SaveData/WindowSetting.sav")));
}

TEST_F(RealWindow, ACloseWhileTheScriptSleepsAsksNothingOnceTheEndIsRequested)
{
    CloseAndSigtermDuringASleep(screen, xdotool, env);
}

// The same where a question could not be shown: it is not even tried.
TEST_F(BoxlessWindow, ACloseWhileTheScriptSleepsAsksNothingOnceTheEndIsRequested)
{
    CloseAndSigtermDuringASleep(screen, xdotool, env);
}

// The player presses keys and then closes the window, and the system's
// request to end comes while the close still waits behind the keys (each
// key ends a pump, one a frame of a quarter of a second, so that the keys
// alone would hold the game for ten seconds): nothing is asked (the switch
// "C" would print the question), and the game ends in order within 3 s,
// with status 0 and its window setting saved.
TEST_F(RealWindow, SigtermAfterKeysAndACloseEndsTheGameWithoutAsking)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("KeyCloseGame");
    game.WriteScript(hosttest::FrameCountingScript(250));
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("frame 1"))) << game.Output();
    const std::string window = FindWindow(xdotool, env, display, "KeyCloseGame");
    ASSERT_FALSE(window.empty());
    WaitForProcess(SpawnQuietly({env, display, xdotool, "windowfocus", window}));
    std::vector<std::string> keys{env, display, xdotool, "key", "--delay", "0"};
    for (int key = 0; key < 20; ++key)
        keys.push_back(std::string(1, static_cast<char>('a' + key)));
    WaitForProcess(SpawnQuietly(keys));
    ASSERT_TRUE(hosttest::RequestWindowClose(screen.Display(), window));
    // Two frames on, a pump has read them; the close waits behind most of
    // the forty key messages.
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("frame " + std::to_string(hosttest::LastFrame(game) + 2))))
        << game.Output();
    game.Signal(SIGTERM);
    const bool ended = EndsInOrderWithin3Seconds(game);
    EXPECT_EQ(game.Wait(), 0) << game.ErrorOutput();
    EXPECT_TRUE(ended) << game.Output();
    // "ゲームを終了しますか？"
    const std::string question = "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9";
    EXPECT_EQ(game.Output().find(question), std::string::npos) << game.Output();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        game.Folder().HostPath("home/Documents/MerelSoft/KeyCloseGame/SaveData/WindowSetting.sav")));
}

// The id of the window with the input focus, as xdotool tells it.
std::string FocusedWindow(const std::string& xdotool, const std::string& env, const std::string& display)
{
    const std::string told = hosttest::OutputOf({env, display, xdotool, "getwindowfocus"});
    return told.substr(0, told.find('\n'));
}

// The script lines that set up the scene of the click tests, the game's
// parts CGs "badge" and "corner" (WritePlainCGs): the badge, part 10, near
// the view's top left corner (100 x 50 at 40, 40), and part 11 near its
// bottom right one (at 1780, 990), both taking clicks; then "ready" is told.
std::string BadgeAndCornerSetup()
{
    return R"(
            CALLHLL "PartsEngine" "SuspendPartsInput" void
            PUSH 10 S_PUSH "badge" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 10 F_PUSH 40.0 F_PUSH 40.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
            PUSH 11 S_PUSH "corner" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 11 F_PUSH 1780.0 F_PUSH 990.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 11 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
            S_PUSH "ready" CALLHLL "system" "Error" string DeletePage)";
}

// The script lines of a frame loop after `setup`: the parts update, then
// `onClick` for each click the parts report (type 4; it falls through to the
// next message or jumps to next_message), then the sprite engine's frame,
// the drawing, a sleep of the milliseconds given (a frame drawn slowly) and
// the pump; `everyFrame` comes before the sprite engine's frame.
std::string ClickReportingScript(const std::string& setup, const std::string& onClick, int sleepMs = 0,
                                 const std::string& everyFrame = "")
{
    const std::string sleep =
        sleepMs > 0 ? "PUSH " + std::to_string(sleepMs) + " CALLHLL \"system\" \"Sleep\" void" : std::string();
    return "main:\n" + setup + R"(
        frame:
            PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
        messages:
            CALLHLL "PartsEngine" "GetMessageType" void
            PUSH -1 EQUALE
            JUMP_IF_NONZERO messages_read
            CALLHLL "PartsEngine" "GetMessageType" void
            PUSH 4 EQUALE
            JUMP_IF_ZERO next_message
)" + onClick + R"(
        next_message:
            CALLHLL "PartsEngine" "PopPartsMessage" void
            JUMP messages
        messages_read:
)" + everyFrame + R"(
            CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
            CALLHLL "SystemService" "DrawFrame" void POP
            )" + sleep + R"(
            CALLHLL "system" "Peek" void
            JUMP frame
    )";
}

// A game that draws a frame in a quarter of a second, as a large scene on a
// software renderer does: the badge (part 10, 100 x 50 at 40, 40) and the
// corner part (11 at 1780, 990) take clicks, and every click the parts
// report is told with its part and place. Started on the test's screen
// under the name given; its window.
void RealWindow::StartSlowClickGame(hosttest::CGameProcess& game, const std::string& name, std::string& window) const
{
    game.WriteStartIni(name);
    ASSERT_TRUE(WritePlainCGs(game, {{"badge", 0, 255}, {"corner", 255, 0}}));
    const std::string code = ClickReportingScript(BadgeAndCornerSetup(), R"(
            S_PUSH "click on part %d at %d, %d"
            CALLHLL "PartsEngine" "GetMessagePartsNumber" void S_MOD 2
            PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void S_MOD 2
            PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void S_MOD 2
            CALLHLL "system" "Error" string DeletePage)",
                                                  250);
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("ready"))) << game.Output();
    window = FindWindow(xdotool, env, display, name);
    ASSERT_FALSE(window.empty());
}

// The player clicks the badge and moves the pointer on at once, onto the
// corner part or off the window, before the next frame: each click is told as the badge's, at the place it
// was made (the layer's report, from part 0, then the badge's).
TEST_F(RealWindow, AClickIsToldWhereItWasMadeThoughThePointerMovedOnBeforeTheNextFrame)
{
    hosttest::CGameProcess game;
    std::string window;
    ASSERT_NO_FATAL_FAILURE(StartSlowClickGame(game, "SlowGame", window));

    // The window lies in the middle of the screen, its client area the
    // view: the pointer moves on to the corner part, then to the screen's
    // corner, off the window.
    const std::vector<std::vector<std::string>> movesOn = {{"--window", window, "1830", "1015"},
                                                           {std::to_string(CVirtualScreen::kWidth - 10),
                                                            std::to_string(CVirtualScreen::kHeight - 10)}};
    const std::string badge = "click on part 10 at 90, 65";
    for (std::size_t click = 0; click < movesOn.size(); ++click) {
        SCOPED_TRACE(click);
        WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, "90", "65"}));
        std::vector<std::string> command = {env, display, xdotool, "click", "1", "mousemove"};
        command.insert(command.end(), movesOn[click].begin(), movesOn[click].end());
        WaitForProcess(SpawnQuietly(command));
        for (int waited = 0; waited < 30000 && Occurrences(game.Output(), badge) <= click; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.Output();
    EXPECT_EQ(Occurrences(told, hosttest::Notice("click on part 0 at 90, 65")), 2u) << told;
    EXPECT_EQ(Occurrences(told, hosttest::Notice(badge)), 2u) << told;
    EXPECT_EQ(told.find("click on part 11"), std::string::npos) << told;
}

// The same game: the player clicks the badge and the pointer rests
// there, while the window gets the crossings of its edge that a button's
// grab gives on X (a leave, an enter and a leave, each at (0, 0)), after
// which SDL has the pointer off the window at (0, 0), and moves nothing
// while it rests. Then the player clicks again: the click is told as the
// badge's at its place, as the first, not at (0, 0) on no part.
TEST_F(RealWindow, AClickAfterCrossingsThatToldNoPlaceIsToldAtItsPlace)
{
    hosttest::CGameProcess game;
    std::string window;
    ASSERT_NO_FATAL_FAILURE(StartSlowClickGame(game, "ReturnGame", window));

    const std::string badge = "click on part 10 at 90, 65";
    const auto clickAndWait = [&](std::size_t count) {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "click", "1"}));
        for (int waited = 0; waited < 30000 && Occurrences(game.Output(), badge) < count; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, "90", "65"}));
    clickAndWait(1);
    ASSERT_TRUE(hosttest::SendGrabCrossings(screen.Display(), window));
    // A rest of a few frames, the crossings taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clickAndWait(2);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.Output();
    EXPECT_EQ(Occurrences(told, hosttest::Notice(badge)), 2u) << told;
    EXPECT_EQ(Occurrences(told, hosttest::Notice("click on part 0 at 90, 65")), 2u) << told;
}

// A game that draws a frame in a quarter of a second, whose view's top left
// 1000 x 600 pixels are a grid of buttons 100 x 50 each, parts 100 on, ten
// a row (ButtonAt): every click the parts report is told with its part and
// place, and each frame tells where the script reads the cursor when that
// changed ("cursor 1: x, y"; "cursor 0: 0, 0" where it reads none). Started
// on the test's screen; its window.
constexpr int kGridColumns = 10;
constexpr int kGridRows = 12;
int ButtonAt(int x, int y)
{
    return 100 + y / 50 * kGridColumns + x / 100;
}

void StartButtonGridGame(hosttest::CGameProcess& game, const std::string& display, std::string& window,
                         const std::string& xdotool, const std::string& env)
{
    game.WriteStartIni("GridGame");
    ASSERT_TRUE(WritePlainCGs(game, {{"badge", 0, 255}}));
    std::string setup = R"(
            CALLHLL "PartsEngine" "SuspendPartsInput" void)";
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column) {
            const std::string part = std::to_string(ButtonAt(column * 100, row * 50));
            setup += "\n PUSH " + part + R"( S_PUSH "badge" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP)" +
                     "\n PUSH " + part + " F_PUSH " + std::to_string(column * 100) + ".0 F_PUSH " +
                     std::to_string(row * 50) + R"(.0 CALLHLL "PartsEngine" "SetPartsPos" void)" + "\n PUSH " + part +
                     R"( PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void)";
        }
    setup += R"(
            S_PUSH "ready" CALLHLL "system" "Error" string DeletePage)";
    // globals x, y, the key told last, the key now (the place, 0 for
    // none), whether the cursor is read.
    const std::string cursor = R"(
            PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1
                CALLHLL "IbisInputEngine" "GetCursorPos" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 PUSHGLOBALPAGE PUSH 4 REF PUSHGLOBALPAGE PUSH 0 REF PUSH 10000 MUL
                PUSHGLOBALPAGE PUSH 1 REF PLUS PUSH 1 PLUS MUL ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 REF PUSHGLOBALPAGE PUSH 2 REF NOTE
            JUMP_IF_ZERO cursor_same
            PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 3 REF ASSIGN POP
            S_PUSH "cursor %d: %d, %d" PUSHGLOBALPAGE PUSH 4 REF S_MOD 2 PUSHGLOBALPAGE PUSH 0 REF S_MOD 2
                PUSHGLOBALPAGE PUSH 1 REF S_MOD 2
            CALLHLL "system" "Error" string DeletePage
        cursor_same:)";
    const std::string code = ClickReportingScript(setup, R"(
            S_PUSH "click on part %d at %d, %d"
            CALLHLL "PartsEngine" "GetMessagePartsNumber" void S_MOD 2
            PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void S_MOD 2
            PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void S_MOD 2
            CALLHLL "system" "Error" string DeletePage)",
                                                  250, cursor);
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService", "IbisInputEngine")";
    program.tables = "globals { int x, int y, int told, int key, int read }";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("ready"))) << game.Output();
    window = FindWindow(xdotool, env, display, "GridGame");
    ASSERT_FALSE(window.empty());
}

// The last place the script told it reads the cursor at ("1: x, y").
std::string LastCursorTold(const std::string& output)
{
    const std::size_t at = output.rfind("\ncursor ");
    return at == std::string::npos ? std::string() : output.substr(at + 8, output.find('\n', at + 1) - at - 8);
}

// What the host does to the pointer that moves it none on the window, or
// not where SDL looks, made by the X server itself (XTEST, a second client's
// grab, the window configured from outside, full screen asked of the window
// manager or made by the game itself), each followed by a rest and a click,
// at frames of a quarter second: the script reads the cursor where the host
// has it before the click, and the click is told once, there, on the button
// under it (and by the layer), never at a stale place or on the button the
// pointer was over before. Full screen, there and back, leaves the host's
// pointer where it rests. Clicks each followed by a leave within a few
// milliseconds, read by the game together with it, are told on their buttons
// at their places.
void RealWindow::ClickAfterEachHostSequence()
{
    hosttest::CX11Input input(screen.Display());
    ASSERT_TRUE(input.IsOpen());
    hosttest::CGameProcess game;
    std::string window;
    ASSERT_NO_FATAL_FAILURE(StartButtonGridGame(game, display, window, xdotool, env));
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
    ASSERT_EQ(width, 1920);
    // Where no window manager runs, the window is given the focus by hand.
    input.Focus(window);

    const auto waitFor = [](const std::function<bool()>& done, int ms) {
        for (int waited = 0; waited < ms && !done(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    // Four frames at least.
    const auto rest = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1200)); };
    const auto clickTold = [&](int x, int y) {
        return "click on part " + std::to_string(ButtonAt(x, y)) + " at " + std::to_string(x) + ", " +
               std::to_string(y);
    };
    // The pointer rests at the window's place, read by the script.
    const auto restAt = [&](int x, int y) {
        input.MoveTo(window, x, y);
        const std::string read = "1: " + std::to_string(x) + ", " + std::to_string(y);
        EXPECT_TRUE(waitFor([&] { return LastCursorTold(game.Output()) == read; }, 20000)) << game.Output();
    };
    const auto waitForSize = [&](int expectedWidth, int expectedHeight) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(waitFor([&] { return input.GetGeometry(window, x, y, w, h) && w == expectedWidth &&
                                         h == expectedHeight; }, 60000))
            << w << " x " << h;
    };
    // A place on the screen off the window, on its wider side.
    const auto leave = [&] {
        ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
        const bool toTheLeft = left > screen.Width() - (left + width);
        input.MoveTo(toTheLeft ? left / 2 : (left + width + screen.Width()) / 2, top + 60);
    };
    const auto clickAndLeave = [&](int backX, int backY) {
        restAt(215, 215);
        const std::size_t before = Occurrences(game.Output(), hosttest::Notice(clickTold(215, 215)));
        input.Click(1);
        leave();
        EXPECT_TRUE(waitFor([&] { return Occurrences(game.Output(), hosttest::Notice(clickTold(215, 215))) > before; },
                            30000))
            << game.Output();
        rest();
        input.MoveTo(window, backX, backY);
        rest();
    };
    // Each click on a button of its own, the pointer leaving the window
    // the milliseconds given after the button was let go: told once on the
    // button, at the click's place, and by the layer there.
    const auto clicksEachLeft = [&](int gapMs, int row) {
        for (int click = 0; click < 10; ++click) {
            const int x = click * 100 + 15 + gapMs;
            const int y = row * 50 + 25;
            const std::size_t from = game.Output().size();
            input.MoveTo(window, x, y);
            input.Click(1);
            if (gapMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            leave();
            const auto tellings = [&] {
                const std::string told = game.Output().substr(from);
                return std::make_pair(Occurrences(told, hosttest::Notice(clickTold(x, y))),
                                      Occurrences(told, hosttest::Notice("click on part 0 at " + std::to_string(x) +
                                                                         ", " + std::to_string(y))));
            };
            EXPECT_TRUE(waitFor([&] { return tellings() == std::make_pair<std::size_t, std::size_t>(1, 1); }, 5000))
                << "click " << click << " " << gapMs << " ms before the leave\n" << game.Output().substr(from);
        }
    };
    // Full screen and back by the key, the host's pointer where it was on
    // the screen all along.
    const auto fullScreenThereAndBack = [&] {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(input.GetPointer(x, y));
        const auto expectStill = [&](const char* when) {
            int nowX = 0;
            int nowY = 0;
            EXPECT_TRUE(input.GetPointer(nowX, nowY));
            EXPECT_EQ(std::make_pair(nowX, nowY), std::make_pair(x, y)) << when;
        };
        input.Key("F11");
        waitForSize(screen.Width(), screen.Height());
        rest();
        expectStill("in full screen");
        input.Key("F11");
        waitForSize(1920, 1080);
        rest();
        expectStill("back from full screen");
    };
    const auto grabAndMove = [&] {
        restAt(465, 215);
        ASSERT_TRUE(input.GrabPointer());
        input.MoveTo(window, 215, 265);
        input.UngrabPointer();
        rest();
    };
    const struct {
        const char* name;
        std::function<void()> sequence;
    } cases[] = {
        {"a click and a quick leave, back to the same pixel", [&] { clickAndLeave(215, 215); }},
        {"a click and a quick leave, back elsewhere", [&] { clickAndLeave(465, 215); }},
        {"clicks each followed by a leave 0, 2 and 5 ms later",
         [&] {
             const std::size_t from = game.Output().size();
             for (const int gapMs : {0, 2, 5})
                 clicksEachLeft(gapMs, gapMs == 0 ? 7 : gapMs == 2 ? 8 : 9);
             rest();
             // No click told twice, nor elsewhere.
             EXPECT_EQ(Occurrences(game.Output().substr(from), "\nclick on part "), 60u);
             input.MoveTo(window, 215, 215);
             rest();
         }},
        {"full screen and back, the pointer resting on a button",
         [&] {
             restAt(215, 215);
             fullScreenThereAndBack();
         }},
        {"another program's grab, the pointer moved during it", grabAndMove},
        {"another program's grab, then full screen and back twice",
         [&] {
             grabAndMove();
             fullScreenThereAndBack();
             fullScreenThereAndBack();
         }},
        {"the window moved under a still pointer",
         [&] {
             restAt(215, 215);
             ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
             input.MoveResize(window, left - 100, top - 50, 1920, 1080);
             rest();
         }},
        {"the window moved under a still pointer, which then went where it was on the window",
         [&] {
             restAt(215, 215);
             ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
             input.MoveResize(window, left + 100, top + 50, 1920, 1080);
             rest();
             input.MoveTo(window, 215, 215);
             rest();
         }},
        {"the window moved and sized under a still pointer",
         [&] {
             restAt(215, 215);
             ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
             input.MoveResize(window, left - 50, top - 20, 960, 540);
             rest();
         }},
    };
    for (const auto& [name, sequence] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(sequence());
        // Where the host has the pointer, in the view's pixels (the client
        // area has the view's shape).
        int x = 0;
        int y = 0;
        ASSERT_TRUE(input.GetPointer(window, x, y));
        ASSERT_TRUE(input.GetGeometry(window, left, top, width, height));
        x = x * 1920 / width;
        y = y * 1080 / height;
        ASSERT_TRUE(x >= 0 && x < kGridColumns * 100 && y >= 0 && y < kGridRows * 50) << x << ", " << y;
        const std::string read = "1: " + std::to_string(x) + ", " + std::to_string(y);
        EXPECT_TRUE(waitFor([&] { return LastCursorTold(game.Output()) == read; }, 10000))
            << "read " << LastCursorTold(game.Output()) << " for " << read;
        const std::size_t from = game.Output().size();
        input.Click(1);
        EXPECT_TRUE(waitFor([&] { return game.Output().find(clickTold(x, y), from) != std::string::npos; }, 30000))
            << game.Output().substr(from);
        rest();
        std::vector<std::string> clicks;
        const std::string told = game.Output().substr(from);
        for (std::size_t at = told.find("\nclick on part "); at != std::string::npos;
             at = told.find("\nclick on part ", at + 1))
            clicks.push_back(told.substr(at + 1, told.find('\n', at + 1) - at - 1));
        std::sort(clicks.begin(), clicks.end());
        EXPECT_EQ(clicks, (std::vector<std::string>{"click on part 0 at " + std::to_string(x) + ", " + std::to_string(y),
                                                    clickTold(x, y)}));
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

TEST_F(RealWindow, AClickAfterWhatTheHostDidToThePointerIsToldWhereTheHostHasIt)
{
    ClickAfterEachHostSequence();
}

TEST_F(OpenboxWindow, AClickAfterWhatTheHostDidToThePointerIsToldWhereTheHostHasIt)
{
    ClickAfterEachHostSequence();
}

// A game that draws a frame in a quarter of a second: a scroll bar (part
// 20, at (200, 100), length 256 with buttons of 24, total 100 and visible
// 10: a thumb of 20 over a travel of 188, a range of 90) and a text box
// (part 30, 400 x 40 at (400, 100), holding "abcdefghij"). Each frame tells
// every left button press ("pressed") and release ("released at" the bar's
// position) the parts report, and each change of the box's text. The
// player drags the thumb 160 pixels down in eight quick moves and lets go
// at once, and then drags across the whole text and types a letter: a move
// ends no pump, so the frame that takes the release takes those moves with
// it, and the drags end where the button was let go all the same: the
// thumb at 76 of the range (160 / 188 of it, within a pixel's worth), the
// letter in place of the selected text.
TEST_F(RealWindow, QuickDragsAtSlowFramesEndWhereTheButtonWasLetGo)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("DragGame");
    testsupport::SScriptProgram program;
    program.code = R"(
        main:
            CALLHLL "PartsEngine" "SuspendPartsInput" void
            PUSH 20 PUSH 2 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
            PUSH 20 F_PUSH 200.0 F_PUSH 100.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 20 PUSH 10 CALLHLL "PartsEngine" "SetVScrollbarVisibleAmount" void
            PUSH 30 PUSH 400 PUSH 40 CALLHLL "PartsEngine" "SetTextBoxSize" void
            PUSH 30 F_PUSH 400.0 F_PUSH 100.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 30 S_PUSH "abcdefghij" CALLHLL "PartsEngine" "SetTextBoxText" void
            S_PUSH "ready" CALLHLL "system" "Error" string DeletePage
        frame:
            PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
        messages:
            CALLHLL "PartsEngine" "GetMessageType" void
            PUSH -1 EQUALE
            JUMP_IF_NONZERO messages_read
            CALLHLL "PartsEngine" "GetMessagePartsNumber" void PUSH 0 EQUALE
            JUMP_IF_NONZERO next_message
            CALLHLL "PartsEngine" "GetMessageType" void PUSH 22 EQUALE
            JUMP_IF_ZERO key
            S_PUSH "text %s" PUSH 30 CALLHLL "PartsEngine" "GetTextBoxText" void S_MOD 4
            CALLHLL "system" "Error" string DeletePage
        key:
            PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void PUSH 1 EQUALE
            JUMP_IF_ZERO next_message
            CALLHLL "PartsEngine" "GetMessageType" void PUSH 15 EQUALE
            JUMP_IF_ZERO release
            S_PUSH "pressed" CALLHLL "system" "Error" string DeletePage
        release:
            CALLHLL "PartsEngine" "GetMessageType" void PUSH 18 EQUALE
            JUMP_IF_ZERO next_message
            S_PUSH "released at %d" PUSH 20 CALLHLL "PartsEngine" "GetVScrollbarScrollPosition" void S_MOD 2
            CALLHLL "system" "Error" string DeletePage
        next_message:
            CALLHLL "PartsEngine" "PopPartsMessage" void
            JUMP messages
        messages_read:
            CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
            CALLHLL "SystemService" "DrawFrame" void POP
            PUSH 250 CALLHLL "system" "Sleep" void
            CALLHLL "system" "Peek" void
            JUMP frame
    )";
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("ready"))) << game.Output();
    const std::string window = FindWindow(xdotool, env, display, "DragGame");
    ASSERT_FALSE(window.empty());
    const auto waitFor = [&](const std::string& text, std::size_t count) {
        for (int waited = 0; waited < 60000 && Occurrences(game.Output(), text) < count; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Occurrences(game.Output(), text) >= count;
    };
    // Pressed where a frame sees it, then eight moves 15 ms apart and the
    // release, all within one frame.
    const auto drag = [&](int fromX, int fromY, int stepX, int stepY, std::size_t count) {
        WaitForProcess(SpawnQuietly(
            {env, display, xdotool, "mousemove", "--window", window, std::to_string(fromX), std::to_string(fromY)}));
        WaitForProcess(SpawnQuietly({env, display, xdotool, "mousedown", "1"}));
        EXPECT_TRUE(waitFor(hosttest::Notice("pressed"), count)) << game.Output();
        std::vector<std::string> moves = {env, display, xdotool};
        for (int step = 1; step <= 8; ++step) {
            const std::vector<std::string> move = {"mousemove", "--window", window, std::to_string(fromX + stepX * step),
                                                   std::to_string(fromY + stepY * step), "sleep", "0.015"};
            moves.insert(moves.end(), move.begin(), move.end());
        }
        moves.insert(moves.end(), {"mouseup", "1"});
        WaitForProcess(SpawnQuietly(moves));
        EXPECT_TRUE(waitFor("released at ", count)) << game.Output();
    };
    // On the thumb (x 212, y 134 of 124 to 144), 160 pixels down.
    drag(212, 134, 0, 20, 1);
    // From the box's left edge across it, past the text's end.
    drag(403, 120, 45, 0, 2);
    WaitForProcess(SpawnQuietly({env, display, xdotool, "type", "x"}));
    const bool typed = waitFor(hosttest::Notice("text x"), 1);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.Output();
    const std::size_t released = told.find("released at ");
    ASSERT_NE(released, std::string::npos) << told;
    const int position = std::atoi(told.c_str() + released + 12);
    EXPECT_LE(std::abs(position - 76), 1) << told;
    EXPECT_TRUE(typed) << "the letter in place of the selected text\n" << told;
}

// Part number 10 at (1700, 900), clickable, where no log window lies over
// the game's (it has 640 x 480 pixels at a corner or in the middle of the
// screen); then the log window opens with its title; every frame tells the
// clicks the parts report.
bool WriteLoggingClickGame(hosttest::CGameProcess& game, const std::string& name, const std::string& logTitle)
{
    game.WriteStartIni(name);
    if (!WritePlainCGs(game, {{"plate", 0, 255}}))
        return false;
    const std::string code = ClickReportingScript(R"(
            CALLHLL "PartsEngine" "SuspendPartsInput" void
            PUSH 10 S_PUSH "plate" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
            PUSH 10 F_PUSH 1700.0 F_PUSH 900.0 CALLHLL "PartsEngine" "SetPartsPos" void
            PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
            S_PUSH ")" + logTitle + R"(" CALLHLL "CrayfishLogViewer" "SetTitle" void
            CALLHLL "CrayfishLogViewer" "Open" void POP
            S_PUSH "log open %d" CALLHLL "CrayfishLogViewer" "IsOpen" void S_MOD 2 CALLHLL "system" "Error" string DeletePage)",
                                                R"(
            S_PUSH "clicked %d" CALLHLL "PartsEngine" "GetMessagePartsNumber" void S_MOD 2
            CALLHLL "system" "Error" string DeletePage)");
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService", "CrayfishLogViewer")";
    game.WriteScript(testsupport::ScriptProgram(program));
    return true;
}

// No window manager runs: the log window the game opens after its own
// leaves it the keyboard, with no click and no focusing by hand, so that
// Alt+F4 closes the game and not its log.
TEST_F(RealWindow, TheGameKeepsTheKeyboardWhenItsLogWindowOpens)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(WriteLoggingClickGame(game, "KeyboardGame", "KeyboardLog"));
    // The close question cannot be shown (its program, zenity, is out of
    // reach): the close goes ahead.
    ASSERT_TRUE(StartWithoutPrograms(game, display, {"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("log open 1"))) << game.Output() << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "KeyboardGame");
    ASSERT_FALSE(FindWindow(xdotool, env, display, "KeyboardLog").empty());
    ASSERT_FALSE(window.empty());
    std::string focused = FocusedWindow(xdotool, env, display);
    for (int wait = 0; wait < 50 && focused != window; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        focused = FocusedWindow(xdotool, env, display);
    }
    EXPECT_EQ(focused, window) << "the focus went elsewhere (to the log window)";
    WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "--clearmodifiers", "alt+F4"}));
    const bool ended = game.Ended(20000);
    if (!ended)
        game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_TRUE(ended) << "Alt+F4 reached the game\n" << game.Output();
}

// No window manager runs: a click on the game's window while another (its
// log window, focused by hand) has the keyboard activates the window and
// reaches the game.
TEST_F(RealWindow, AClickReachesTheGameWhileItsLogWindowHasTheFocus)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(WriteLoggingClickGame(game, "FocusGame", "FocusLog"));
    ASSERT_TRUE(game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("log open 1"))) << game.Output() << game.ErrorOutput();

    const std::string window = FindWindow(xdotool, env, display, "FocusGame");
    const std::string log = FindWindow(xdotool, env, display, "FocusLog");
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(log.empty());
    WaitForProcess(SpawnQuietly({env, display, xdotool, "windowfocus", "--sync", log}));
    ASSERT_EQ(FocusedWindow(xdotool, env, display), log);
    // One click, as a player's: move there, press and let go (the pointer
    // put over the window's point, the click the server's own).
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, "1750", "925"}));
    WaitForProcess(SpawnQuietly({env, display, xdotool, "click", "1"}));
    const bool told = game.WaitForOutput(hosttest::Notice("clicked 10"), 30000);
    EXPECT_EQ(FocusedWindow(xdotool, env, display), window)
        << "the click gave the game's window the focus";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_TRUE(told) << game.Output() << game.ErrorOutput();
}

// The same with the sample: its log window opens after the game's; clicks
// on its button ("PartsEngine" part 7, which the sample tells where it
// stands), a menu button, the name field and the message window while its
// frames run are told among its facts, each as the layer's own report and
// then as the part's under the cursor. Enter in the name field tells the
// name, once: the field's losing the focus to the next click does not tell
// it again.
TEST_F(RealWindow, AClickOnTheSampleReachesItWhileItsLogWindowIsOpen)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(game.Start({"-C=1"}, PlaceSample(game, MEREL_SAMPLE_GAME_DEBUG, screen)));
    const std::string place = "the button is at (";
    ASSERT_TRUE(game.WaitForOutput(place)) << game.Output();
    int x = -1;
    int y = -1;
    const std::string output = game.Output();
    ASSERT_EQ(std::sscanf(output.c_str() + output.find(place) + place.size(), "%d, %d", &x, &y), 2) << output;
    const std::string window = FindWindow(xdotool, env, display, "MerelSample");
    ASSERT_FALSE(window.empty());
    // Its frames, which read the clicks, follow this fact.
    ASSERT_TRUE(game.WaitForOutput("the 3-D layer's arm model has ")) << game.Output();
    // The parts at their places in the scene: the button, menu button 2
    // (part 31 at 136, 360), the name field (13 at 240, 280) and the
    // message window (12 at 600, 780). Each click waits until the layer has
    // told the one before.
    const struct {
        int part, x, y;
    } clicks[] = {{7, x + 20, y + 10}, {31, 166, 380}, {13, 300, 295}, {12, 700, 1000}};
    const auto layerClick = [](int x, int y) {
        return "\nthe layer takes a click at x " + std::to_string(x) + ", y " + std::to_string(y) + ",";
    };
    const std::string named = "\nthe name entered: ";
    for (const auto& click : clicks) {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, std::to_string(click.x),
                                     std::to_string(click.y)}));
        WaitForProcess(SpawnQuietly({env, display, xdotool, "click", "1"}));
        if (!game.WaitForOutput(layerClick(click.x, click.y), 30000))
            break;
        if (click.part == 13) {
            WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "Return"}));
            if (!game.WaitForOutput(named, 30000))
                break;
        }
    }
    EXPECT_EQ(game.Wait(), 0);
    const std::string told = game.Output();
    EXPECT_EQ(Occurrences(told, named), 1u) << told;
    for (const auto& click : clicks) {
        const std::size_t layerAt = told.find(layerClick(click.x, click.y));
        EXPECT_NE(layerAt, std::string::npos) << click.part << "\n" << told;
        const std::string part = "\na click on part " + std::to_string(click.part) + ",";
        EXPECT_NE(told.find(part, layerAt == std::string::npos ? 0 : layerAt), std::string::npos)
            << click.part << " after the layer's report\n" << told;
    }
    EXPECT_EQ(told.find("a click on part 0,"), std::string::npos) << told;
}

// The sample's facts list: its text left of its scroll bar, 23 lines of 24
// pixels from (616, 16). Below it the 3-D layer's viewport, where the arm
// turns a step every frame of the player's scene.
constexpr int kFactsLeft = 616;
constexpr int kFactsTop = 16;
constexpr int kFactsTextRight = 1894;
constexpr int kFactsLines = 23;
constexpr int kFactsLine = 24;
constexpr int kArm[4] = {1640, 600, 1910, 1060};

bool SameRows(const hosttest::SBitmap& a, int ay, const hosttest::SBitmap& b, int by, int rows, int left, int right)
{
    const std::size_t bytes = std::size_t(right - left) * 4;
    for (int row = 0; row < rows; ++row)
        if (std::memcmp(a.Pixel(left, ay + row), b.Pixel(left, by + row), bytes) != 0)
            return false;
    return true;
}

// How many lines the facts moved down from one capture to the other: the
// shift at which at least 15 of the later capture's lines show the earlier
// one's (the line under the pointer is highlighted in each); -1 when no
// shift of up to 8 lines does.
int FactsMovedDown(const hosttest::SBitmap& before, const hosttest::SBitmap& after)
{
    int best = -1;
    int bestSame = 14;
    for (int shift = 0; shift < kFactsLines; ++shift) {
        int same = 0;
        for (int line = shift; line < kFactsLines; ++line)
            same += SameRows(after, kFactsTop + line * kFactsLine, before, kFactsTop + (line - shift) * kFactsLine,
                             kFactsLine, kFactsLeft, kFactsTextRight);
        if (same > bestSame) {
            best = shift;
            bestSame = same;
        }
    }
    return best;
}

// The player's sample, its scene over and its frames running: one wheel
// notch over its facts list moves them three lines, once. The game clears
// the wheel's notches once a frame: left standing, they moved the list
// again every frame, to its first facts within a second.
TEST_F(RealWindow, OneWheelNotchOverTheSamplesFactsMovesThemThreeLinesOnce)
{
    hosttest::CGameProcess game;
    ASSERT_TRUE(game.Start({}, PlaceSample(game, MEREL_SAMPLE_GAME, screen)));
    const std::string window = FindWindow(xdotool, env, display, "MerelSample");
    ASSERT_FALSE(window.empty());
    WaitForProcess(SpawnQuietly({env, display, xdotool, "mousemove", "--window", window, "1200", "300"}));
    const std::string shot = game.Folder().HostPath("shot.xwd");
    hosttest::SBitmap last;
    const auto capture = [&] {
        if (WaitForProcess(SpawnQuietly({xwd, "-display", screen.Display(), "-id", window, "-silent", "-out", shot})) !=
            0)
            return false;
        const hosttest::SBitmap next = ReadXwd(shot);
        if (next.width < kArm[2] || next.height < kArm[3])
            return false;
        const bool turned = last.width == 0 ||
                            !SameRows(last, kArm[1], next, kArm[1], kArm[3] - kArm[1], kArm[0], kArm[2]);
        last = next;
        return turned;
    };
    // Until the arm has turned `steps` times, the frames running; false
    // when it stands still for two minutes.
    const auto waitForFrames = [&](int steps) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (int turned = 0; turned < steps;) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            turned += capture() ? 1 : 0;
        }
        return true;
    };
    // The frame saved mid-scene; after it the scene's arm goes, and comes
    // back turning in the frames that follow the scene.
    for (int wait = 0; wait < 1800 && hosttest::FindBitmapFile(game.Folder().HostPath("home"), "SampleFrame.bmp")
                                              .width == 0;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitForFrames(5)) << game.ErrorOutput();
    const hosttest::SBitmap before = last;
    hosttest::KeepAsPng(before, "SampleFactsBeforeTheWheel");

    WaitForProcess(SpawnQuietly({env, display, xdotool, "click", "4"}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (FactsMovedDown(before, last) == 0 && std::chrono::steady_clock::now() < end)
        capture();
    ASSERT_TRUE(waitForFrames(4)) << game.ErrorOutput();
    hosttest::KeepAsPng(last, "SampleFactsAfterTheWheel");
    EXPECT_EQ(FactsMovedDown(before, last), 3);
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

// The rectangle (left, top, right, bottom; right and bottom past the edge)
// of a capture's pixels of a plain CG's pure red or pure blue; all 0 when
// none is there.
struct SBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
SBox FindColour(const hosttest::SBitmap& shot, bool red)
{
    SBox box{shot.width, shot.height, 0, 0};
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.Pixel(x, y);
            if ((red ? p[0] : p[2]) < 200 || (red ? p[2] : p[0]) > 40 || p[1] > 40)
                continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    return box.right > 0 ? box : SBox{};
}

// Within a pixel or two of the scaled edges (the scaling filters them).
bool CloseTo(const SBox& found, const SBox& expected)
{
    return std::abs(found.left - expected.left) <= 2 && std::abs(found.top - expected.top) <= 2 &&
           std::abs(found.right - expected.right) <= 2 && std::abs(found.bottom - expected.bottom) <= 2;
}

std::ostream& operator<<(std::ostream& out, const SBox& box)
{
    return out << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
}

// The size of the window as its server has it (xdotool's geometry); 0 x 0
// when it could not be read.
std::pair<int, int> WindowSizeOf(const std::string& xdotool, const std::string& env, const std::string& display,
                                 const std::string& window)
{
    const std::string told = hosttest::OutputOf({env, display, xdotool, "getwindowgeometry", "--shell", window});
    const auto value = [&told](const std::string& name) {
        const std::size_t at = told.find(name + "=");
        return at == std::string::npos ? 0 : std::atoi(told.c_str() + at + name.size() + 1);
    };
    return {value("WIDTH"), value("HEIGHT")};
}

// Whether the window setting the game of the name wrote at its end says
// full screen; none when it could not be read.
std::optional<bool> SavedFullScreenOf(hosttest::CGameProcess& game, const std::string& name)
{
    testsupport::CSaveFolder save(game.Folder().EnginePath("home\\Documents\\MerelSoft\\" + name + "\\SaveData"));
    mainwindow::CWindowSetting written;
    if (!written.Load())
        return std::nullopt;
    return written.fullScreen;
}

// The game of the full-screen tests: the blue badge, part 10, near the
// view's top left corner and the red part 11 near its bottom right one; each
// click on a part is told with its number and a count ("click 1 on part
// 10"; the layer's own report, from part 0, is left out). A click on part
// 11 makes the script sleep three seconds, between "sleeps" and "slept",
// without pumping the window's messages.
class CScreenGame {
public:
    static constexpr int kViewWidth = 1920;
    static constexpr int kViewHeight = 1080;

    CScreenGame(const std::string& xwd, const std::string& xdotool, const std::string& env,
                const CVirtualScreen& screen)
        : m_xwd(xwd), m_xdotool(xdotool), m_env(env), m_screen(screen), m_display("DISPLAY=" + screen.Display())
    {
    }

    // Started and shown at the view's size, both parts found in the first
    // capture (kept as "<name>_0").
    bool Start(const std::string& name)
    {
        m_name = name;
        game.WriteStartIni(name);
        if (!WritePlainCGs(game, {{"badge", 0, 255}, {"corner", 255, 0}}))
            return false;
        const std::string code = ClickReportingScript(BadgeAndCornerSetup(),
                                                      R"(
                CALLHLL "PartsEngine" "GetMessagePartsNumber" void
                JUMP_IF_ZERO next_message
                PUSHGLOBALPAGE PUSH 0 INC
                S_PUSH "click %d on part %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2
                CALLHLL "PartsEngine" "GetMessagePartsNumber" void S_MOD 2
                CALLHLL "system" "Error" string DeletePage
                CALLHLL "PartsEngine" "GetMessagePartsNumber" void PUSH 11 EQUALE
                JUMP_IF_ZERO next_message
                S_PUSH "sleeps" CALLHLL "system" "Error" string DeletePage
                PUSH 3000 CALLHLL "system" "Sleep" void
                S_PUSH "slept" CALLHLL "system" "Error" string DeletePage)");
        testsupport::SScriptProgram program;
        program.code = code;
        program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
        program.tables = "globals { int clicks }";
        game.WriteScript(testsupport::ScriptProgram(program));
        if (!game.Start({"-C=1"}, {m_display, "SDL_VIDEODRIVER=x11"}) ||
            !game.WaitForOutput(hosttest::Notice("ready"))) {
            ADD_FAILURE() << game.Output();
            return false;
        }
        window = FindWindow(m_xdotool, m_env, m_display, name);
        if (window.empty())
            return false;
        const hosttest::SBitmap before = CaptureWhen(kViewWidth, kViewHeight, [](const hosttest::SBitmap& shot) {
            return FindColour(shot, false).right > 0 && FindColour(shot, true).right > 0;
        });
        hosttest::KeepAsPng(before, m_name + "_0");
        m_badge = FindColour(before, false);
        m_corner = FindColour(before, true);
        EXPECT_EQ(before.width, kViewWidth);
        EXPECT_EQ(before.height, kViewHeight);
        return m_badge.right > 0 && m_corner.right > 0;
    }

    // The key pressed (focusing the window first where asked: no window
    // manager gives it the focus).
    void Press(const std::string& key, bool focus = false) const
    {
        if (focus)
            WaitForProcess(SpawnQuietly({m_env, m_display, m_xdotool, "windowfocus", window}));
        WaitForProcess(SpawnQuietly({m_env, m_display, m_xdotool, "key", "--clearmodifiers", key}));
    }

    // The window shows the scene whole at a client area of the size: the
    // view's 16:9 at the largest size it fits, centred (kept as
    // "<name>_<step>"); then a click on the badge there is told as the
    // badge's, the click-th.
    void ExpectWholeSceneAt(int width, int height, const std::string& step, int click)
    {
        ExpectWholeSceneShownAt(width, height, step);
        ClickPart(10, width, height);
        EXPECT_TRUE(game.WaitForOutput(hosttest::Notice("click " + std::to_string(click) + " on part 10"), 30000))
            << game.Output();
    }

    // The same without the click, once the window shows it; false when it
    // did not within a minute.
    bool ExpectWholeSceneShownAt(int width, int height, const std::string& step)
    {
        const SBox badge = Scaled(m_badge, width, height);
        const SBox corner = Scaled(m_corner, width, height);
        const hosttest::SBitmap shot = CaptureWhen(width, height, [&](const hosttest::SBitmap& taken) {
            return CloseTo(FindColour(taken, false), badge) && CloseTo(FindColour(taken, true), corner);
        });
        hosttest::KeepAsPng(shot, m_name + "_" + step);
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        EXPECT_TRUE(CloseTo(FindColour(shot, false), badge)) << FindColour(shot, false) << " for " << badge;
        EXPECT_TRUE(CloseTo(FindColour(shot, true), corner))
            << FindColour(shot, true) << " for " << corner << "\n"
            << game.Output();
        return shot.width == width && shot.height == height && CloseTo(FindColour(shot, false), badge) &&
               CloseTo(FindColour(shot, true), corner);
    }

    // Where the part (10 or 11) is drawn in the scene shown whole at a
    // client area of the size.
    SBox PartAt(int part, int width, int height) const { return Scaled(part == 10 ? m_badge : m_corner, width, height); }

    // A click on the part there (after one on part 11 the script sleeps).
    void ClickPart(int part, int width, int height) const
    {
        const SBox at = PartAt(part, width, height);
        WaitForProcess(SpawnQuietly({m_env, m_display, m_xdotool, "mousemove", "--window", window,
                                     std::to_string((at.left + at.right) / 2),
                                     std::to_string((at.top + at.bottom) / 2)}));
        WaitForProcess(SpawnQuietly({m_env, m_display, m_xdotool, "click", "1"}));
    }

    // The window's size as its server has it.
    std::pair<int, int> WindowSize() const { return WindowSizeOf(m_xdotool, m_env, m_display, window); }

    std::optional<bool> SavedFullScreen() { return SavedFullScreenOf(game, m_name); }

    // Polls the output until the text is in it the times; false when it is
    // not within 30 s.
    bool WaitForTimesTold(const std::string& text, std::size_t times) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            const std::string output = game.Output();
            std::size_t told = 0;
            for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
                ++told;
            if (told >= times)
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
    }

    hosttest::CGameProcess game;
    std::string window;

private:
    // The capture once it has the size and passes the check; the last one
    // taken when that does not come within a minute (a sanitized game on a
    // busy machine takes seconds a frame at the screen's size, and rebuilds its
    // picture for each size the window manager gives it).
    hosttest::SBitmap CaptureWhen(int width, int height, const std::function<bool(const hosttest::SBitmap&)>& ok)
    {
        return hosttest::CaptureWindowWhen(m_xwd, m_screen.Display(), window, game.Folder().HostPath("shot.xwd"), width,
                                           height, ok);
    }

    static SBox Scaled(const SBox& box, int width, int height)
    {
        const std::array<int, 4> shown = hosttest::ShownInClient({box.left, box.top, box.right, box.bottom},
                                                                 kViewWidth, kViewHeight, width, height);
        return SBox{shown[0], shown[1], shown[2], shown[3]};
    }

    std::string m_xwd;
    std::string m_xdotool;
    std::string m_env;
    const CVirtualScreen& m_screen;
    std::string m_display;
    std::string m_name;
    SBox m_badge;
    SBox m_corner;
};

// No window manager runs, so no one answers a request for full screen: the
// window is placed over the screen instead. After each of four presses of
// the key, by turns full screen and back, the scene is drawn whole in the
// client area, and a click on the badge drawn there reaches the badge.
TEST_F(RealWindow, FullScreenKeysKeepTheSceneWholeAndClicksOnItsParts)
{
    for (const char* key : {"F11", "alt+Return"}) {
        SCOPED_TRACE(key);
        CScreenGame screenGame(xwd, xdotool, env, screen);
        ASSERT_TRUE(screenGame.Start(std::string("FullScreen_") + (key[0] == 'F' ? "F11" : "AltEnter")));
        for (int press = 1; press <= 4; ++press) {
            SCOPED_TRACE(press);
            screenGame.Press(key);
            // Full screen after the odd presses, the window at its size
            // again after the even ones.
            screenGame.ExpectWholeSceneAt(press % 2 ? CVirtualScreen::kWidth : CScreenGame::kViewWidth,
                                          press % 2 ? CVirtualScreen::kHeight : CScreenGame::kViewHeight,
                                          std::to_string(press), press);
        }
        screenGame.game.Signal(SIGTERM);
        EXPECT_EQ(screenGame.game.Wait(), 0);
    }
}

// "フルスクリーンへの切り替えに失敗しました", as the switch "C" prints the box.
const std::string kFullScreenFailed = hosttest::Notice(
    "\x83\x74\x83\x8B\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93\x82\xD6\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x82\xC9"
    "\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD");

// A window manager of the test's own, which answers a request for full
// screen 300 ms late, as a busy or compositing one does: no failure is told,
// and once it answers the window covers the screen with the scene whole and
// scaled, and clicks reach the parts; leaving gives the scene back at the
// window's size.
TEST_F(ManagedWindow, FullScreenGrantedLateShowsTheWholeSceneScaled)
{
    hosttest::CWindowManager manager(screen, {"--delay", "300"});
    ASSERT_TRUE(manager.IsRunning());
    CScreenGame screenGame(xwd, xdotool, env, screen);
    ASSERT_TRUE(screenGame.Start("LateGrant"));
    screenGame.Press("F11");
    screenGame.ExpectWholeSceneAt(CVirtualScreen::kWidth, CVirtualScreen::kHeight, "1", 1);
    screenGame.Press("F11");
    screenGame.ExpectWholeSceneAt(CScreenGame::kViewWidth, CScreenGame::kViewHeight, "2", 2);
    screenGame.game.Signal(SIGTERM);
    EXPECT_EQ(screenGame.game.Wait(), 0);
    EXPECT_EQ(screenGame.game.Output().find(kFullScreenFailed), std::string::npos) << screenGame.game.Output();
}

// A window manager that never grants full screen: once the wait for its
// answer is over, the failure is told and the window stays windowed at its
// size, the scene whole in it.
TEST_F(ManagedWindow, FullScreenRefusedLeavesTheWindowAtItsSize)
{
    hosttest::CWindowManager manager(screen, {"--refuse"});
    ASSERT_TRUE(manager.IsRunning());
    CScreenGame screenGame(xwd, xdotool, env, screen);
    ASSERT_TRUE(screenGame.Start("Refused"));
    screenGame.Press("F11");
    EXPECT_TRUE(screenGame.game.WaitForOutput(kFullScreenFailed, 30000)) << screenGame.game.Output();
    screenGame.ExpectWholeSceneAt(CScreenGame::kViewWidth, CScreenGame::kViewHeight, "1", 1);
    screenGame.game.Signal(SIGTERM);
    EXPECT_EQ(screenGame.game.Wait(), 0);
}

// The window manager ends while the game is in full screen, giving the
// window its windowed size back: the scene follows, and from then on the
// keys work as where none ever ran, the first covering the screen again
// and the next giving the window back its size.
TEST_F(ManagedWindow, FullScreenKeysWorkAfterTheWindowManagerEnded)
{
    hosttest::CWindowManager manager(screen, {});
    ASSERT_TRUE(manager.IsRunning());
    CScreenGame screenGame(xwd, xdotool, env, screen);
    ASSERT_TRUE(screenGame.Start("ManagerGone"));
    screenGame.Press("F11");
    screenGame.ExpectWholeSceneAt(CVirtualScreen::kWidth, CVirtualScreen::kHeight, "1", 1);
    manager.Stop();
    screenGame.ExpectWholeSceneAt(CScreenGame::kViewWidth, CScreenGame::kViewHeight, "2", 2);
    screenGame.Press("F11", true);
    screenGame.ExpectWholeSceneAt(CVirtualScreen::kWidth, CVirtualScreen::kHeight, "3", 3);
    screenGame.Press("F11", true);
    screenGame.ExpectWholeSceneAt(CScreenGame::kViewWidth, CScreenGame::kViewHeight, "4", 4);
    screenGame.game.Signal(SIGTERM);
    EXPECT_EQ(screenGame.game.Wait(), 0);
}

// A window manager that grants full screen 1.5 s after it was asked, when
// the game has given up waiting and shows the failure in its box (SDL's
// own): the grant raises the game's window, and the box, whose owner that
// window is, stays above it, so the pointer over the box is over the box
// and its OK can be clicked.
TEST_F(ManagedWindow, TheFailureBoxStaysAboveTheWindowThatALateGrantRaises)
{
    if (FindProgram("xwininfo").empty())
        GTEST_SKIP() << "xwininfo is not installed (scripts/install-deps.sh installs it)";
    hosttest::CWindowManager manager(screen, {"--delay", "1500"});
    ASSERT_TRUE(manager.IsRunning());
    hosttest::CGameProcess game;
    game.WriteStartIni("BoxOverGrant");
    game.WriteScript(PumpingScript());
    ASSERT_TRUE(StartWithoutPrograms(game, display));
    ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: run")) << game.ErrorOutput();
    const std::string window = FindWindow(xdotool, env, display, "BoxOverGrant");
    ASSERT_FALSE(window.empty());
    // The key again where the game did not take it (the window not yet
    // shown, say): a box comes a second after a press that is taken.
    PressUntil(window, "F11", [&game] {
        for (int waited = 0; waited < 8000; waited += 100) {
            if (!ChildrenOf(game.GetProcessId()).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    });
    const std::vector<pid_t> boxProcesses = WaitForShownBox(game);
    if (CannotShowBoxes(game))
        GTEST_SKIP() << "this X server has no fonts for SDL's boxes";
    ASSERT_FALSE(boxProcesses.empty()) << game.ErrorOutput();
    // The grant, and the manager's answer to the game's way back to
    // windowed, both come within 2.5 s of the press.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The screen's windows as xwininfo lists them, the topmost first:
    //   0x800003 "BoxOverGrant": ()  422x153+1389+669  +1389+669
    std::istringstream listed(
        hosttest::OutputOf({FindProgram("xwininfo"), "-display", screen.Display(), "-root", "-children"}));
    std::string box;
    int x = 0, y = 0, width = 0, height = 0;
    for (std::string line; box.empty() && std::getline(listed, line);) {
        char id[32] = {};
        if (line.find("\"BoxOverGrant\"") != std::string::npos && std::sscanf(line.c_str(), " %31s", id) == 1 &&
            std::to_string(std::strtoul(id, nullptr, 16)) != window) {
            box = std::to_string(std::strtoul(id, nullptr, 16));
            std::sscanf(line.c_str() + line.rfind(")") + 1, " %dx%d+%d+%d", &width, &height, &x, &y);
        }
    }
    ASSERT_FALSE(box.empty()) << "no box window";
    WaitForProcess(SpawnQuietly(
        {env, display, xdotool, "mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2)}));
    const std::string under = hosttest::OutputOf({env, display, xdotool, "getmouselocation", "--shell"});
    const std::size_t at = under.find("WINDOW=");
    EXPECT_EQ(at == std::string::npos ? std::string() : under.substr(at + 7, under.find('\n', at) - at - 7), box)
        << "the game's window is " << window;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.ErrorOutput();
}

// The player drags the window's corner while the game is busy (its script
// sleeps, taking no messages): a hundred sizes come. Once the game takes its
// messages again it rebuilds its picture for the last size alone: a click
// on the badge where the last size shows it, sent at once, is taken as the
// badge's (a rebuild for each size took longer than the wait, and a click
// taken before the next frame was mapped as if the view were not scaled),
// and the scene is whole at that size with its bars.
TEST_F(RealWindow, SizesThatCameWhileTheGameWasBusyCostOneRebuild)
{
    CScreenGame screenGame(xwd, xdotool, env, screen);
    ASSERT_TRUE(screenGame.Start("SizeBurst"));
    screenGame.ClickPart(11, CScreenGame::kViewWidth, CScreenGame::kViewHeight);
    ASSERT_TRUE(screenGame.game.WaitForOutput(hosttest::Notice("sleeps"), 30000)) << screenGame.game.Output();
    // One program sends them all, as a drag does: the last is 1700 x 800.
    std::vector<std::string> sizes{env, display, xdotool};
    for (int step = 1; step <= 100; ++step)
        sizes.insert(sizes.end(), {"windowsize", screenGame.window, std::to_string(1000 + 7 * step),
                                   std::to_string(500 + 3 * step)});
    ASSERT_EQ(WaitForProcess(SpawnQuietly(sizes)), 0);
    ASSERT_EQ(screenGame.game.Output().find(hosttest::Notice("slept")), std::string::npos)
        << "the sizes came after the sleep";
    ASSERT_TRUE(screenGame.game.WaitForOutput(hosttest::Notice("slept"))) << screenGame.game.Output();
    // The click comes after the sizes: the game takes it once it has taken
    // them, where the badge is at the last size.
    screenGame.ClickPart(10, 1700, 800);
    EXPECT_TRUE(screenGame.game.WaitForOutput(hosttest::Notice("click 2 on part 10"), 30000))
        << "a rebuild for each size, or the click mapped for another size\n"
        << screenGame.game.Output();
    EXPECT_TRUE(screenGame.ExpectWholeSceneShownAt(1700, 800, "last"));
    screenGame.game.Signal(SIGTERM);
    EXPECT_EQ(screenGame.game.Wait(), 0);
}

// Five presses of F11 within a second while the window manager is late:
// one that answers each request 300 ms after it came, and one held still
// (as a busy machine holds it) until the presses are over, which then
// answers them all at once. Requests and answers cross, and sizes come for
// requests the game has already taken back. Once the answers are in, the
// window covers the screen (five presses from windowed), the scene is shown
// whole and scaled in it, with bars above and below it on this taller
// screen, a click on the badge reaches the badge, no failure is told, and
// the setting the game writes at its end says full screen.
TEST_F(ManagedWindowOnATallerScreen, FiveQuickFullScreenKeysEndWithTheWindowTheSceneAndClicksAgreeing)
{
    struct SCase {
        const char* name;
        std::vector<std::string> options;
        bool held;
    };
    for (const SCase& manner : {SCase{"FiveKeysLate", {"--delay", "300"}, false}, SCase{"FiveKeysHeld", {}, true}}) {
        SCOPED_TRACE(manner.name);
        hosttest::CWindowManager manager(screen, manner.options);
        ASSERT_TRUE(manager.IsRunning());
        CScreenGame screenGame(xwd, xdotool, env, screen);
        ASSERT_TRUE(screenGame.Start(manner.name));
        manager.Hold(manner.held);
        WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "--clearmodifiers", "--delay", "150", "F11", "F11",
                                     "F11", "F11", "F11"}));
        manager.Hold(false);
        screenGame.ExpectWholeSceneAt(screen.Width(), screen.Height(), "1", 1);
        EXPECT_EQ(screenGame.WindowSize(), std::make_pair(screen.Width(), screen.Height()));
        screenGame.game.Signal(SIGTERM);
        EXPECT_EQ(screenGame.game.Wait(), 0);
        EXPECT_EQ(screenGame.game.Output().find(kFullScreenFailed), std::string::npos) << screenGame.game.Output();
        EXPECT_EQ(screenGame.SavedFullScreen(), std::optional<bool>(true));
    }
}

// The window already covers this screen at its size: a window manager that
// never grants full screen still refuses it, though the window has the size
// asked. The failure is told, the setting says windowed, and the next press
// asks again (and is refused again).
TEST_F(ManagedWindowOnAViewSizedScreen, ARefusalIsToldThoughTheWindowAlreadyHasTheScreensSize)
{
    hosttest::CWindowManager manager(screen, {"--refuse"});
    ASSERT_TRUE(manager.IsRunning());
    CScreenGame screenGame(xwd, xdotool, env, screen);
    ASSERT_TRUE(screenGame.Start("RefusedOnItsSize"));
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        screenGame.Press("F11");
        EXPECT_TRUE(screenGame.WaitForTimesTold(kFullScreenFailed, press)) << screenGame.game.Output();
        screenGame.ExpectWholeSceneAt(CScreenGame::kViewWidth, CScreenGame::kViewHeight, std::to_string(press), press);
    }
    screenGame.game.Signal(SIGTERM);
    EXPECT_EQ(screenGame.game.Wait(), 0);
    EXPECT_EQ(screenGame.SavedFullScreen(), std::optional<bool>(false));
}

// Quick presses of F11 under openbox, then the system's request to end, in
// ten games. The presses come in up to three goes: some answered at once,
// some while openbox is held still (as a busy machine holds it) and let go
// after them, and, in every other game, one more that openbox, held again,
// has not answered when the game ends (a request into full screen or out
// of it, by turns). The window ends as the answered presses say, however
// openbox's answers and the requests crossed, and the setting each game
// writes at its end says what its window was then: full screen only where
// it covered the screen.
TEST_F(OpenboxWindow, TheSavedFullScreenStateIsTheWindowsAtTheEnd)
{
    hosttest::CX11Input input(screen.Display());
    ASSERT_TRUE(input.IsOpen());
    struct SRound {
        int answered;
        int held;
        bool unanswered;
    };
    const SRound rounds[] = {{1, 0, false}, {2, 0, true}, {3, 0, false}, {1, 0, true}, {1, 2, false},
                             {1, 2, true},  {2, 2, false}, {1, 1, true}, {0, 1, false}, {2, 1, true}};
    for (std::size_t round = 0; round < std::size(rounds); ++round) {
        const auto [answered, held, unanswered] = rounds[round];
        SCOPED_TRACE(std::to_string(answered) + " presses answered, " + std::to_string(held) + " held" +
                     (unanswered ? ", one unanswered" : ""));
        const std::string name = "QuickKeys" + std::to_string(round);
        hosttest::CGameProcess game;
        game.WriteStartIni(name);
        game.WriteScript(PumpingScript());
        ASSERT_TRUE(game.Start({}, {display, "SDL_VIDEODRIVER=x11"}));
        ASSERT_TRUE(game.WaitForErrorOutput("mainsystem: run")) << game.ErrorOutput();
        const std::string window = FindWindow(xdotool, env, display, name);
        ASSERT_FALSE(window.empty());
        const auto covers = [&] {
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            return input.GetGeometry(window, x, y, width, height) &&
                   (width == screen.Width() && height == screen.Height());
        };
        // The game takes each press in its turn: the window is as they
        // leave it once it has stayed so for a second.
        const auto settle = [&](bool fullScreen) {
            int still = 0;
            for (int waited = 0; waited < 60000 && still < 1000; waited += 50) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                still = covers() == fullScreen ? still + 50 : 0;
            }
            ASSERT_EQ(covers(), fullScreen);
        };
        // Each press the game takes asks the window manager: the presses
        // made, once all are asked.
        const auto press = [&](int presses) {
            const int asked = input.CountFullScreenRequests() + presses;
            std::vector<std::string> keys{env, display, xdotool, "key", "--delay", "150"};
            keys.insert(keys.end(), static_cast<std::size_t>(presses), "F11");
            if (presses > 0)
                WaitForProcess(SpawnQuietly(keys));
            for (int waited = 0; waited < 30000 && input.CountFullScreenRequests() < asked; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_EQ(input.CountFullScreenRequests(), asked);
        };
        ASSERT_NO_FATAL_FAILURE(press(answered));
        ASSERT_NO_FATAL_FAILURE(settle(answered % 2 == 1));
        manager->Hold(true);
        ASSERT_NO_FATAL_FAILURE(press(held));
        manager->Hold(false);
        const bool fullScreen = (answered + held) % 2 == 1;
        ASSERT_NO_FATAL_FAILURE(settle(fullScreen));
        if (unanswered) {
            manager->Hold(true);
            ASSERT_NO_FATAL_FAILURE(press(1));
        }
        const bool atTheEnd = covers();
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0);
        manager->Hold(false);
        EXPECT_EQ(atTheEnd, fullScreen);
        EXPECT_EQ(SavedFullScreenOf(game, name), std::optional<bool>(atTheEnd));
    }
}

} // namespace
