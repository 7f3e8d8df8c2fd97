#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"

#include "host/ProgramEntry.h"
#include "host/mainwindow/WindowSetting.h"
#include "tests/support/BlockedChild.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <fstream>

namespace {

using hosttest::CGameProcess;
using hosttest::LinesStartingWith;
using hosttest::OutOfRangeGlobalScript;

// A script that ends its main function at once: the machine reports that
// and keeps the window's messages flowing until the window is closed.
std::string IdleScript()
{
    testsupport::SScriptProgram program;
    program.code = "main: RETURN";
    return testsupport::ScriptProgram(program);
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProgramEntry, StartsAndShutsDownInOrderAndSigtermCloses)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(IdleScript());
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run"));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::vector<std::string> expected = {
        "mainsystem: start-up",         "mainsystem: start ini read",         "mainsystem: main window created",
        "mainsystem: components creating", "mainsystem: components created", "mainsystem: machine created",
        "mainsystem: machine initialising", "mainsystem: external definitions", "mainsystem: machine ready",
        "mainsystem: start-up done",    "mainsystem: run",                    "mainsystem: machine released",
        "mainsystem: shutdown",         "mainsystem: components destroyed",  "mainsystem: shutdown done",
    };
    EXPECT_EQ(LinesStartingWith(game.Output(), "mainsystem: "), expected) << game.Output();
    // The saves went below the documents folder, in the game's own folder.
    EXPECT_TRUE(std::filesystem::is_directory(game.Folder().HostPath("home/Documents/MerelSoft/Game/SaveData")));
    EXPECT_TRUE(std::filesystem::is_directory(game.Folder().HostPath("home/Documents/MerelSoft/Game/Screenshot")));
}

// A start-up that fails at the machine (the code file is missing) goes down
// in the same order, each step once: the machine first, as after a run.
TEST(ProgramEntry, AFailedStartUpShutsDownOnceInOrder)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    EXPECT_EQ(game.Run({"-C=1"}), host::kExitStartFailed);
    const std::vector<std::string> expected = {
        "mainsystem: start-up",         "mainsystem: start ini read",         "mainsystem: main window created",
        "mainsystem: components creating", "mainsystem: components created", "mainsystem: machine created",
        "mainsystem: machine initialising", "mainsystem: machine released",  "mainsystem: shutdown",
        "mainsystem: components destroyed", "mainsystem: shutdown done",
    };
    EXPECT_EQ(LinesStartingWith(game.Output(), "mainsystem: "), expected) << game.Output();
}

// Starts the game on the environment and expects the start-up to end at
// once: status 1 and the one line telling why, the game's shutdown logged
// once.
void ExpectTheStartUpToEndWith(const std::vector<std::string>& environment, const std::string& why)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(IdleScript());
    ASSERT_TRUE(game.Start({}, environment));
    const std::string reason = "merel: start-up failed: the main window could not be created: " + why;
    const bool told = game.WaitForErrorOutput(reason + "\n", 5000);
    if (!told)
        game.Signal(SIGKILL);
    EXPECT_EQ(game.Wait(), host::kExitStartFailed) << game.ErrorOutput();
    EXPECT_TRUE(told) << game.ErrorOutput();
    EXPECT_EQ(LinesStartingWith(game.ErrorOutput(), "merel: "), std::vector<std::string>{reason})
        << game.ErrorOutput();
    EXPECT_EQ(LinesStartingWith(game.ErrorOutput(), "mainsystem: shutdown"),
              (std::vector<std::string>{"mainsystem: shutdown", "mainsystem: shutdown done"}))
        << game.ErrorOutput();
}

// A display asked for that cannot be opened, no server running on it, ends
// the start-up at once and is named, as a player starts the game with no
// driver forced (where SDL would go on to a driver that shows nothing) or
// with the driver of that display forced. DISPLAY naming none is told as
// such; wayland's display is looked for in an empty runtime folder.
TEST(ProgramEntry, ADisplayThatCannotBeOpenedEndsTheStartUpNamed)
{
    // Far beyond the numbers servers pick (the lowest free one).
    const std::string number = "4093";
    if (std::filesystem::exists("/tmp/.X11-unix/X" + number))
        GTEST_SKIP() << "a server runs on display :" << number;
    testsupport::CTempFolder runtime;
    runtime.MakeHostFolder("run");
    const std::string display = "DISPLAY=:" + number;
    const std::string noWayland = "XDG_RUNTIME_DIR=" + runtime.HostPath("run");
    const struct {
        std::vector<std::string> environment;
        std::string why;
    } cases[] = {
        {{display, "SDL_VIDEODRIVER="}, "the display \":" + number + "\" could not be opened"},
        {{display, "SDL_VIDEODRIVER=x11"}, "the display \":" + number + "\" could not be opened"},
        {{"DISPLAY=", "SDL_VIDEODRIVER=x11"}, "no display could be opened: DISPLAY names none"},
        {{"WAYLAND_DISPLAY=", noWayland, "SDL_VIDEODRIVER=wayland"}, "the display \"wayland-0\" could not be opened"},
        {{"WAYLAND_DISPLAY=elsewhere", noWayland, "SDL_VIDEODRIVER=wayland"},
         "the display \"elsewhere\" could not be opened"},
    };
    for (const auto& [environment, why] : cases) {
        SCOPED_TRACE(environment.back());
        ExpectTheStartUpToEndWith(environment, why);
    }
}

// A video driver forced that cannot start, on a display that is fine (a
// server of the test's own), is told as the driver, with SDL's reason: not
// as the display.
TEST(ProgramEntry, AForcedVideoDriverThatCannotStartIsToldAsTheDriver)
{
    if (hosttest::FindProgram("Xvfb").empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    hosttest::CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());
    ExpectTheStartUpToEndWith(
        {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=nonsense"},
        "the video driver \"nonsense\" that SDL_VIDEODRIVER asks for could not be started: nonsense not available");
}

// Saves killed half-way leave temporaries beside files that may never be
// saved again (a screenshot's name, a file of the save folder's
// sub-folders): the next start removes those of writers that are gone.
TEST(ProgramEntry, TheStartRemovesTemporariesOfDeadWriters)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(IdleScript());
    testsupport::CBlockedChild live;
    ASSERT_TRUE(live.IsStarted());
    const std::string root = "home/Documents/MerelSoft/Game/";
    game.Folder().MakeHostFolder(root + "Screenshot");
    game.Folder().MakeHostFolder(root + "SaveData/Extra");
    const std::string dead = std::to_string(testsupport::ImpossibleProcessId());
    const std::string gone[] = {root + "Screenshot/.Shot0001.bmp." + dead + "-0-0.tmp",
                                root + "SaveData/Extra/.Data.vs." + dead + "-2-0.tmp"};
    const std::string kept = root + "SaveData/.Data.vs." + std::to_string(live.Id()) + "-0-0.tmp";
    for (const std::string& name : gone)
        game.Folder().WriteHostFile(name, "half");
    game.Folder().WriteHostFile(kept, "half");
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run"));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    for (const std::string& name : gone)
        EXPECT_FALSE(std::filesystem::exists(game.Folder().HostPath(name))) << name;
    EXPECT_TRUE(std::filesystem::exists(game.Folder().HostPath(kept)));
}

// The terminal closing ends the game as SIGTERM does: in order, its window
// setting saved.
TEST(ProgramEntry, HangUpClosesInOrderAsSigtermDoes)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        CGameProcess game;
        game.WriteStartIni("Game");
        game.WriteScript(IdleScript());
        ASSERT_TRUE(game.Start({"-C=1"}));
        ASSERT_TRUE(game.WaitForOutput("mainsystem: run"));
        game.Signal(signal);
        EXPECT_EQ(game.Wait(), 0);
        EXPECT_NE(game.Output().find("mainsystem: shutdown done"), std::string::npos) << game.Output();
        EXPECT_TRUE(std::filesystem::is_regular_file(
            game.Folder().HostPath("home/Documents/MerelSoft/Game/SaveData/WindowSetting.sav")));
    }
}

// The host cuts names at '/' as at '\\', so such a save folder is a tree
// that must be made whole for the saves at close to land in it.
TEST(ProgramEntry, SlashInTheSaveFolderMakesNestedFolders)
{
    CGameProcess game;
    game.WriteStartIni("Game", "SaveFolder = \"a/b\"\n");
    game.WriteScript(IdleScript());
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run"));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    // "の保存に失敗しました"
    EXPECT_EQ(game.Output().find("\x82\xcc\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94\x73"), std::string::npos) << game.Output();
    const std::string folder = game.Folder().HostPath("home/Documents/MerelSoft/Game/a/b/");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "CommonSystemData.sav"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "WindowSetting.sav"));
}

// Also when the runtime folder for the lock is missing: the lock then lives
// in the user's folder in /tmp.
TEST(ProgramEntry, SecondInstanceIsTurnedAway)
{
    for (const bool runtimeMissing : {false, true}) {
        SCOPED_TRACE(runtimeMissing ? "runtime folder missing" : "runtime folder as set");
        CGameProcess first;
        std::vector<std::string> environment;
        if (runtimeMissing)
            environment.push_back("XDG_RUNTIME_DIR=" + first.Folder().HostPath("missing"));
        first.WriteStartIni("Game");
        first.WriteScript(IdleScript());
        ASSERT_TRUE(first.Start({"-C=1"}, environment));
        ASSERT_TRUE(first.WaitForOutput("mainsystem: run")) << first.Output();

        // The same folder and BootName, started again.
        CGameProcess second;
        std::filesystem::remove_all(second.GameHostPath());
        std::filesystem::copy(first.GameHostPath(), second.GameHostPath(), std::filesystem::copy_options::recursive);
        EXPECT_EQ(second.Run({"-C=1"}, environment), host::kExitStartFailed);
        // "『Game』は、\n既に起動しています"
        EXPECT_NE(second.Output().find("\x81\x77Game\x81\x78\x82\xcd\x81\x41\n\x8a\xf9\x82\xc9\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82"
                                       "\xa2\x82\xdc\x82\xb7"),
                  std::string::npos)
            << second.Output();
        EXPECT_EQ(second.Output().find("mainsystem: main window created"), std::string::npos);

        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(), 0);
        // Once the first has gone, a new one starts.
        ASSERT_TRUE(second.Start({"-C=1"}, environment));
        EXPECT_TRUE(second.WaitForOutput("mainsystem: run"));
        second.Signal(SIGTERM);
        EXPECT_EQ(second.Wait(), 0);
    }
}

TEST(ProgramEntry, PatchHookTakesOverTheStart)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(IdleScript());
    CopyFile(MEREL_FIXTURE_EXITPATCH, game.GameHostPath("MerelRunPatch.so"));
    EXPECT_EQ(game.Run({"-C=1"}), 37);
    EXPECT_TRUE(LinesStartingWith(game.Output(), "mainsystem: ").empty()) << game.Output();
}

TEST(ProgramEntry, FolderNamedLikeThePatchHookIsIgnored)
{
    CGameProcess game;
    std::filesystem::create_directory(game.GameHostPath("MerelRunPatch.so"));
    // Without a start ini the start-up ends at the ini, with its message.
    EXPECT_EQ(game.Run({"-C=1"}), host::kExitStartFailed);
    EXPECT_NE(game.Output().find("MerelStart.ini"), std::string::npos) << game.Output();
    EXPECT_EQ(game.Output().find("mainsystem: main window created"), std::string::npos);
}

TEST(ProgramEntry, PluginReceivesTheSupplier)
{
    CGameProcess game;
    game.WriteStartIni("Game", "LoadDLL = { \"Plugin.dll\" }\n");
    game.WriteScript(IdleScript());
    std::filesystem::create_directory(game.GameHostPath("DLL"));
    CopyFile(MEREL_FIXTURE_PLUGIN, game.GameHostPath("DLL/Plugin.so"));
    const std::string log = game.Folder().HostPath("plugin.log");
    ASSERT_TRUE(game.Start({"-C=1"}, {"MEREL_PLUGIN_LOG=" + log}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run"));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_EQ(LinesStartingWith(ReadHostFile(log), "supplier ").size(), 1u);
    EXPECT_NE(ReadHostFile(log).find("main system yes decompressor yes"), std::string::npos) << ReadHostFile(log);
}

TEST(ProgramEntry, MissingOrEscapingPluginEndsTheStart)
{
    for (const char* name : {"Missing.dll", "..\\Plugin.dll"}) {
        SCOPED_TRACE(name);
        CGameProcess game;
        game.WriteStartIni("Game", std::string("LoadDLL = { \"") + name + "\" }\n");
        game.WriteScript(IdleScript());
        CopyFile(MEREL_FIXTURE_PLUGIN, game.Folder().HostPath("Plugin.so"));
        EXPECT_EQ(game.Run({"-C=1"}), host::kExitStartFailed);
        // "コンポーネントの初期化に失敗しました"
        EXPECT_NE(game.Output().find("\x83\x52\x83\x93\x83\x7c\x81\x5b\x83\x6c\x83\x93\x83\x67\x82\xcc\x8f\x89\x8a\xfa\x89\xbb"),
                  std::string::npos)
            << game.Output();
        EXPECT_EQ(game.Output().find("mainsystem: run"), std::string::npos);
    }
}

TEST(ProgramEntry, MalformedCommandLineAppliesNoSwitch)
{
    CGameProcess game;
    // Without a start ini nothing runs; with "-C" spoilt by "-X" nothing
    // reaches standard output either.
    EXPECT_EQ(game.Run({"-C=1", "-X"}), host::kExitStartFailed);
    EXPECT_EQ(game.Output(), "");
}

TEST(ProgramEntry, FullScreenAtStartWhenTheLastRunEndedThere)
{
    for (const bool wasFullScreen : {false, true}) {
        CGameProcess game;
        game.WriteStartIni("Game");
        testsupport::SScriptProgram program;
        program.code = "main: PUSH 0 CALLHLL \"system\" \"Exit\" void";
        game.WriteScript(testsupport::ScriptProgram(program));
        game.Folder().MakeHostFolder("home/Documents/MerelSoft/Game/SaveData");
        testsupport::CSaveFolder save(game.Folder().EnginePath("home\\Documents\\MerelSoft\\Game\\SaveData"));
        // Small enough for any screen, so that only the saved state can make it full screen.
        mainwindow::CWindowSetting stored;
        stored.SetScale(0.25f);
        stored.fullScreen = wasFullScreen;
        ASSERT_TRUE(stored.Save());

        EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
        // Written again at the orderly end, with the state the run ended in.
        mainwindow::CWindowSetting written;
        ASSERT_TRUE(written.Load());
        EXPECT_EQ(written.fullScreen, wasFullScreen);
        EXPECT_FLOAT_EQ(written.GetScale(), 0.25f);
    }
}

// With no display nobody can close the window that would let the player
// read the report: the program ends in order once the script has stopped,
// with the report printed and a status that says the run went wrong.
TEST(ProgramEntry, AScriptStoppedByAnErrorEndsAHeadlessRun)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(OutOfRangeGlobalScript());
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run")) << game.Output();
    ASSERT_TRUE(game.Ended(10000)) << "still running 10 s after the run began\n" << game.Output();
    EXPECT_EQ(game.Wait(), host::kExitScriptError);
    const std::string output = game.Output();
    const std::size_t report = output.find(".============== CVMErrorDialog::Open");
    EXPECT_NE(report, std::string::npos) << output;
    EXPECT_LT(report, output.find("mainsystem: shutdown done")) << output;
    EXPECT_TRUE(std::filesystem::is_regular_file(
        game.Folder().HostPath("home/Documents/MerelSoft/Game/SaveData/WindowSetting.sav")))
        << "ended in order";
    EXPECT_EQ(game.ExitReason().rfind("merel: the script stopped on an error: ", 0), 0u) << game.ErrorOutput();
}

// Every way the program ends has its status, and every status but 0 its one
// line on standard error.
TEST(ProgramEntry, ExitStatusesTellHowTheProgramEnded)
{
    testsupport::SScriptProgram exits;
    exits.code = "main: PUSH 0 CALLHLL \"system\" \"Exit\" void";
    const std::string exitScript = testsupport::ScriptProgram(exits);
    struct SCase {
        const char* name;
        std::function<void(CGameProcess&)> make;
        int status;
        const char* reason; // the line on standard error; empty for none
    };
    const SCase cases[] = {
        {"normal end", [&](CGameProcess& game) {
             game.WriteStartIni("Game");
             game.WriteScript(exitScript);
         },
         0, ""},
        {"no start ini", [&](CGameProcess& game) { game.WriteScript(exitScript); }, host::kExitStartFailed,
         "merel: start-up failed: the start ini \"MerelStart.ini\" could not be read"},
        {"damaged debug information", [&](CGameProcess& game) {
             game.WriteStartIni("Game");
             game.WriteScript(exitScript);
             game.WriteGameFile("code.DebugA", "not debug information at all");
         },
         host::kExitStartFailed, "merel: start-up failed: the debug information \"code.DebugA\" is damaged"},
        {"missing code file", [&](CGameProcess& game) { game.WriteStartIni("Game"); }, host::kExitStartFailed,
         "merel: start-up failed: the code file \"code.ain\" is missing"},
        {"damaged code file", [&](CGameProcess& game) {
             game.WriteStartIni("Game");
             game.WriteGameFile("code.ain", "not a compiled script");
         },
         host::kExitStartFailed, "merel: start-up failed: the code file \"code.ain\" is damaged"},
        {"script stopped by an error", [&](CGameProcess& game) {
             game.WriteStartIni("Game");
             game.WriteScript(OutOfRangeGlobalScript());
         },
         host::kExitScriptError, "merel: the script stopped on an error: "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGameProcess game;
        c.make(game);
        EXPECT_EQ(game.Run({"-C=1"}), c.status) << game.Output();
        if (*c.reason == '\0')
            EXPECT_EQ(game.ExitReason(), "") << game.ErrorOutput();
        else
            EXPECT_EQ(game.ExitReason().rfind(c.reason, 0), 0u) << game.ExitReason() << "\n" << game.ErrorOutput();
    }

    // A second instance of a running game.
    CGameProcess first;
    first.WriteStartIni("Game");
    first.WriteScript(IdleScript());
    ASSERT_TRUE(first.Start({"-C=1"}));
    ASSERT_TRUE(first.WaitForOutput("mainsystem: run")) << first.Output();
    CGameProcess second;
    std::filesystem::remove_all(second.GameHostPath());
    std::filesystem::copy(first.GameHostPath(), second.GameHostPath(), std::filesystem::copy_options::recursive);
    EXPECT_EQ(second.Run({"-C=1"}), host::kExitStartFailed);
    EXPECT_EQ(second.ExitReason(), "merel: start-up failed: the game \"Game\" is already running") << second.ErrorOutput();
    // The window closed by the system: a normal end.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(first.ExitReason(), "");
}

} // namespace
