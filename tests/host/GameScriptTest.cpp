#include "tests/host/GameProcess.h"

#include "host/ProgramEntry.h"
#include "tests/host/VirtualScreen.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <thread>
#include <unistd.h>

namespace {

using hosttest::CGameProcess;
using hosttest::LinesStartingWith;

std::string Program(std::string_view code)
{
    testsupport::SScriptProgram program;
    program.code = code;
    return testsupport::ScriptProgram(program);
}

using hosttest::Notice;

std::size_t CountLines(const std::string& text, const std::string& line)
{
    return LinesStartingWith(text, line).size();
}

TEST(GameScript, NoticesInOrderThenTheGameEnds)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(Program(R"(
        main:
            S_PUSH "first" CALLHLL "system" "Error" string DeletePage
            S_PUSH "second" CALLHLL "system" "Error" string DeletePage
            S_PUSH "third" CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )"));
    EXPECT_EQ(game.Run({"-C=1"}), 0);
    const std::string output = game.Output();
    const std::size_t first = output.find(Notice("first"));
    const std::size_t second = output.find(Notice("second"));
    const std::size_t third = output.find(Notice("third"));
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(second, std::string::npos) << output;
    ASSERT_NE(third, std::string::npos) << output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(output.find("mainsystem: shutdown done"), std::string::npos);
}

TEST(GameScript, WithoutAnEndItPumpsUntilClosed)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(Program(R"(
        main:
            S_PUSH "looping" CALLHLL "system" "Error" string DeletePage
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )"));
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput(Notice("looping")));
    // Still running a while later.
    EXPECT_FALSE(game.WaitForOutput("mainsystem: shutdown", 300));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    EXPECT_NE(game.Output().find("mainsystem: shutdown done"), std::string::npos);
}

// A script that never pumps never sees the close; the second request ends
// the process at once.
TEST(GameScript, AnEndlessLoopEndsAtTheSecondSigterm)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(Program(R"(
        main:
            S_PUSH "looping" CALLHLL "system" "Error" string DeletePage
        loop:
            JUMP loop
    )"));
    ASSERT_TRUE(game.Start({"-C=1"}));
    ASSERT_TRUE(game.WaitForOutput(Notice("looping")));
    game.Signal(SIGTERM);
    EXPECT_FALSE(game.WaitForOutput("mainsystem: shutdown", 300)) << "the first only asks";
    // Two requests that arrive while the program waits for the processor are
    // one pending signal, so on a busy machine the second is sent again until
    // the first has been taken.
    for (int tries = 0; tries < 20; ++tries) {
        game.Signal(SIGTERM);
        if (game.Ended(500))
            break;
    }
    EXPECT_EQ(game.Wait(10000), -1);
    EXPECT_EQ(game.EndSignal(), SIGTERM);
}

TEST(GameScript, ReloadBuildsEverythingAgainAndPluginsGetTheNewSupplier)
{
    CGameProcess game;
    game.WriteStartIni("Game", "LoadDLL = { \"Plugin.dll\" }\n");
    // Every run lets the messages through once, then asks for a reload.
    game.WriteScript(Program(R"(
        main:
            CALLHLL "system" "Peek" void
            CALLHLL "system" "Reset" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )"));
    std::filesystem::create_directory(game.GameHostPath("DLL"));
    std::filesystem::copy_file(MEREL_FIXTURE_PLUGIN, game.GameHostPath("DLL/Plugin.so"));
    const std::string log = game.Folder().HostPath("plugin.log");
    ASSERT_TRUE(game.Start({"-C=1"}, {"MEREL_PLUGIN_LOG=" + log}));
    bool reloaded = false;
    for (int i = 0; i < 300 && !reloaded; ++i) {
        reloaded = game.WaitForOutput("mainsystem: reload", 100) &&
                   CountLines(game.Output(), "mainsystem: components created") >= 2;
        // Once the reload is seen the wait above returns at once: give the
        // second creation its time.
        if (!reloaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(reloaded) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);

    // creation, destruction, creation, ..., destruction
    std::vector<std::string> steps;
    for (const std::string& line : LinesStartingWith(game.Output(), "mainsystem: components ")) {
        if (line != "mainsystem: components creating")
            steps.push_back(line);
    }
    ASSERT_GE(steps.size(), 4u);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], i % 2 == 0 ? "mainsystem: components created" : "mainsystem: components destroyed") << i;
    EXPECT_EQ(steps.size() % 2, 0u) << "the last creation was destroyed too";

    std::ifstream in(log);
    std::vector<std::string> suppliers;
    for (std::string line; std::getline(in, line);)
        suppliers.push_back(line);
    EXPECT_EQ(suppliers.size(), steps.size() / 2);
    for (const std::string& line : suppliers)
        EXPECT_NE(line.find("decompressor yes"), std::string::npos) << line;
}

// The pixels of the rectangle that pass the test.
template <class Test>
int CountPixels(const hosttest::SBitmap& frame, int left, int top, int right, int bottom, const Test& test)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += test(frame.Pixel(x, y));
    return n;
}

// The story's line in the message window at (600, 780): its text area
// starts at (640, 820).
constexpr int kStoryLine[4] = {640, 820, 1150, 850};

// The facts' list box at (616, 16): 1294 x 552, its lines' text from
// x = 624 up to its scroll bar at x = 1894.
constexpr int kFacts[4] = {616, 16, 1910, 568};
constexpr int kFactsTextEnd = 1894;

// The saved frame shows the backdrop part six times its size, covering the
// view to its edges, and, above it at alpha 192, the badge, the full gauge
// below them, the Flat behind the badge, the menu's CG buttons, both
// options, the widgets and the lists activity below it, none covering
// another, the story's line with its key-wait mark, the list of facts
// at the top right and the 3-D layer's model at the lower right.
void ExpectSampleFrame(const hosttest::SBitmap& frame)
{
    ASSERT_EQ(frame.width, 1920);
    ASSERT_EQ(frame.height, 1080);
    const struct {
        int x, y;
        int r, g, b;
    } points[] = {
        {10, 10, 30, 60, 120},      // the backdrop
        {60, 1000, 60, 110, 170},   // its lower band, below the settings form
        {1900, 585, 30, 60, 120},   // far right, between the facts and the 3-D layer
        {1900, 1060, 60, 110, 170}, // the far corner
        // the badge's amber, 192 of 255 over the backdrop
        {50, 40, (250 * 192 + 30 * 63) / 255, (200 * 192 + 60 * 63) / 255, (40 * 192 + 120 * 63) / 255},
        // the gauge, filled by the last frame: 92 of its 160 columns along
        // its gradation
        {100, 250, 60 + 195 * 92 / 159, 200 - 40 * 92 / 159, 60},
        // the Flat's disc, cyan on its last frame
        {112, 88, 60, 200, 230},
        // the title activity in front of the Flat's ring: its root's CG
        // title, and its logo (the night CG) moved beside it
        {150, 100, 40, 120, 230},
        {222, 100, 13, 40, 115},
        // the teal bodies of the first and the last menu button
        {30, 370, 40, 90, 110},
        {290, 370, 40, 90, 110},
    };
    for (const auto& p : points) {
        const std::uint8_t* pixel = frame.Pixel(p.x, p.y);
        EXPECT_NEAR(pixel[0], p.r, 2) << p.x << ", " << p.y;
        EXPECT_NEAR(pixel[1], p.g, 2) << p.x << ", " << p.y;
        EXPECT_NEAR(pixel[2], p.b, 2) << p.x << ", " << p.y;
    }
    // The message window's plain grey body at (600, 780) with its white
    // text near the top left, and the button's grey body at (8, 280) with
    // its black label in the middle.
    const auto count = [&](int left, int top, int right, int bottom, const auto& test) {
        return CountPixels(frame, left, top, right, bottom, test);
    };
    const auto grey = [](const std::uint8_t* p) {
        return p[0] > 170 && p[0] < 230 && p[0] == p[1] && p[1] == p[2];
    };
    const auto whiteInk = [](const std::uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    const auto blackInk = [](const std::uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; };
    // The facts told so far are listed in white on their dark panel, each
    // whole: no line's text reaches the end of its room before the box's
    // scroll bar.
    const auto lightInk = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    EXPECT_GT(count(kFacts[0] + 8, kFacts[1] + 4, kFacts[0] + 400, kFacts[1] + 52, lightInk), 200)
        << "the facts' first lines";
    EXPECT_EQ(count(kFactsTextEnd - 40, kFacts[1], kFactsTextEnd, kFacts[3], lightInk), 0) << "a fact cut short";
    EXPECT_GT(count(1300, 900, 1600, 1020, grey), 300 * 120 * 9 / 10) << "the window's body";
    EXPECT_GT(count(kStoryLine[0], kStoryLine[1], kStoryLine[2], kStoryLine[3], whiteInk), 60)
        << "the story's last line, not read before";
    // The key-wait mark after it, at the window's lower right: white or
    // amber as its loop runs.
    const std::uint8_t* mark = frame.Pixel(1588, 996);
    EXPECT_TRUE(mark[0] > 240 && mark[1] > 190 && mark[2] > 50)
        << int(mark[0]) << ", " << int(mark[1]) << ", " << int(mark[2]);
    EXPECT_GT(count(12, 284, 200, 306, grey), 188 * 22 / 2) << "the button's body";
    EXPECT_GT(count(60, 284, 150, 306, blackInk), 20) << "the button's label";
    // The name field beside it: white in its grey frame.
    EXPECT_GT(count(244, 284, 436, 306, whiteInk), 188 * 22 * 9 / 10) << "the name field";
    // A list's lines are white, the chosen one in the selection's red
    // (255, 100, 100 at 200 of 255 over white).
    const auto selectionRed = [](const std::uint8_t* p) {
        return p[0] > 240 && p[1] > 110 && p[1] < 160 && p[2] > 110 && p[2] < 160;
    };
    // Below them the lists activity at (8, 570): its chapters' list with the
    // second chosen, the amber panel with faded sides beside it, and the
    // settings form at (8, 690), whose layout box stacks from (20, 722)
    // down its green band (60 high), the save slots, the combo box (24
    // high) and the spin box's white field, on the client area's blue grey.
    EXPECT_GT(count(12, 572, 160, 580, whiteInk), 100) << "the first chapter";
    EXPECT_GT(count(12, 588, 160, 596, selectionRed), 100) << "the chosen chapter";
    const auto near = [](const std::uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
    };
    EXPECT_GT(count(540, 600, 600, 640, [&](const std::uint8_t* p) { return near(p, 240, 200, 80); }), 60 * 40 * 9 / 10)
        << "the panel";
    EXPECT_GT(count(40, 730, 260, 760, [&](const std::uint8_t* p) { return near(p, 90, 160, 90); }), 220 * 30 * 9 / 10)
        << "the form's content";
    EXPECT_GT(count(24, 786, 212, 802, whiteInk), 100) << "the first save slot";
    EXPECT_GT(count(24, 810, 212, 826, selectionRed), 100) << "the chosen save slot";
    EXPECT_GT(count(24, 882, 100, 904, whiteInk), 100) << "the volume spin box";
    EXPECT_GT(count(300, 818, 380, 858, [&](const std::uint8_t* p) { return near(p, 200, 210, 230); }), 80 * 40 * 9 / 10)
        << "the form's client area beside them";
    // Of the two options at (8, 412) and (8, 440), both labelled in white,
    // the second shows the check mark.
    EXPECT_GT(count(24, 412, 110, 428, lightInk), 30) << "the option fast text";
    EXPECT_GT(count(24, 440, 110, 456, lightInk), 30) << "the option slow text";
    EXPECT_GT(count(8, 440, 24, 456, blackInk), count(8, 412, 24, 428, blackInk) + 5) << "the checked option";
    // The 3-D layer's viewport at (1640, 600), 270 x 460, beside the message
    // window: the arm model's three boxes, unlit, each face its part's
    // vertex colour shaded by side, turned and swaying. Where the sway has
    // taken the upper parts depends on the clock; every part shows in its
    // own colours all the same, and nothing of the model outside the
    // viewport.
    const auto shades = [](int r, int g, int b) {
        std::vector<std::array<int, 3>> out;
        for (const int k : {100, 70, 85, 55})
            out.push_back({r * k / 100, g * k / 100, b * k / 100});
        out.push_back({r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2});
        out.push_back({r / 3, g / 3, b / 3});
        return out;
    };
    const struct {
        const char* part;
        std::vector<std::array<int, 3>> colours;
        int least;
    } armParts[] = {{"the arm's base", shades(0xE0, 0xA0, 0x20), 3000},
                    {"its middle", shades(0x20, 0xB0, 0xC0), 2000},
                    {"its top", shades(0xD0, 0x30, 0x90), 1000}};
    for (const auto& part : armParts) {
        const auto inPart = [&](const std::uint8_t* p) {
            return std::any_of(part.colours.begin(), part.colours.end(),
                               [&](const std::array<int, 3>& c) { return near(p, c[0], c[1], c[2]); });
        };
        EXPECT_GT(count(1640, 600, 1910, 1060, inPart), part.least) << part.part;
        EXPECT_EQ(count(1640, 540, 1910, 600, inPart) + count(1626, 600, 1640, 1060, inPart), 0) << part.part;
    }
    // No pixel of the view's border is left black.
    const auto lit = [&](int x, int y) {
        const std::uint8_t* pixel = frame.Pixel(x, y);
        return pixel[0] + pixel[1] + pixel[2] != 0;
    };
    for (int y = 0; y < frame.height; ++y)
        for (const int x : {0, frame.width - 1})
            ASSERT_TRUE(lit(x, y)) << x << ", " << y;
    for (int x = 0; x < frame.width; ++x)
        for (const int y : {0, frame.height - 1})
            ASSERT_TRUE(lit(x, y)) << x << ", " << y;
}

// The sample's game folder in a test's own folder, and an environment that
// keeps its single-instance lock apart from a sample that may be running
// beside the tests.
std::vector<std::string> PlaceSampleGame(CGameProcess& game, const char* folder)
{
    std::filesystem::remove_all(game.GameHostPath());
    std::filesystem::copy(folder, game.GameHostPath(), std::filesystem::copy_options::recursive);
    const std::string runtime = game.Folder().HostPath("run");
    std::filesystem::create_directory(runtime);
    return {"XDG_RUNTIME_DIR=" + runtime};
}

// A fact the sample told through the log: a line of its own on standard
// output under "C".
std::string Told(const std::string& text)
{
    return "\n" + text + "\n";
}

// The areas of the sample's scene, as its log tells them ("area <name>:
// left, top, width x height"): each inside the 1920 x 1080 view and none
// overlapping another; the badge and the title in front of the Flat are
// the Flat's own.
void ExpectSceneAreas(const std::string& output)
{
    struct SArea {
        std::string name;
        int left = 0, top = 0, width = 0, height = 0;
        int Right() const { return left + width; }
        int Bottom() const { return top + height; }
    };
    std::vector<SArea> areas;
    for (const std::string& line : LinesStartingWith(output, "area ")) {
        SArea area;
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        area.name = line.substr(5, colon - 5);
        ASSERT_EQ(std::sscanf(line.c_str() + colon + 2, "%d, %d, %d x %d", &area.left, &area.top, &area.width,
                              &area.height),
                  4)
            << line;
        areas.push_back(area);
    }
    std::vector<std::string> names;
    for (const SArea& area : areas)
        names.push_back(area.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "the facts", "the message window", "the movie", "the Flat", "the title text", "the score",
                         "the gauge", "the button", "the volume bar", "the name field", "menu button 1",
                         "menu button 2", "menu button 3", "the option fast text", "the option slow text",
                         "the chapters", "the difficulty", "the panel", "the settings form", "the 3-D layer"}));
    for (const SArea& area : areas) {
        EXPECT_GT(area.width, 0) << area.name;
        EXPECT_GT(area.height, 0) << area.name;
        EXPECT_TRUE(area.left >= 0 && area.top >= 0 && area.Right() <= 1920 && area.Bottom() <= 1080) << area.name;
    }
    if (!areas.empty()) {
        const SArea& facts = areas[0];
        EXPECT_TRUE(facts.left == kFacts[0] && facts.top == kFacts[1] && facts.Right() == kFacts[2] &&
                    facts.Bottom() == kFacts[3])
            << facts.left << ", " << facts.top << ", " << facts.width << " x " << facts.height;
    }
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const SArea& a = areas[i];
            const SArea& b = areas[j];
            EXPECT_TRUE(a.Right() <= b.left || b.Right() <= a.left || a.Bottom() <= b.top || b.Bottom() <= a.top)
                << a.name << " and " << b.name << " overlap";
        }
}

// In debug mode the sample tells its facts through the log and ends after
// its scene.
TEST(GameScript, TheSampleGameRuns)
{
    CGameProcess game;
    const std::vector<std::string> environment = PlaceSampleGame(game, MEREL_SAMPLE_GAME_DEBUG);
    EXPECT_EQ(game.Run({"-C=1"}, environment), 0);
    const std::string output = game.Output();
    EXPECT_NE(output.find(Told("debug mode: true")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("6 x 7 = 42")), std::string::npos) << output;
    for (const char* line : {"scenario line 1, a message: 'Welcome to merel.'",
                             "scenario line 2, an if: if (IsDebugMode() == 1)", "scenario line 3, a block's start: {",
                             "scenario line 4, a call: Notice(debug mode, 1);", "scenario line 5, a block's end: }",
                             "scenario line 6, a call: Notice(ready, 2);"})
        EXPECT_NE(output.find(Told(line)), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find(Told("the log window is open: 1")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the message log holds 2 entries, the last: the theme has played")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(Told("1 + 2 + ... + 10 = 55")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("run number 1 of this game")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the story's first line was read before: 0")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("back from the resume image: the sum is still 55")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("merel runs the sample game")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("a full-width character at size 24 with bold 1 is 26 pixels wide")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(Told("the font pack's A at size 20 is 10 pixels wide")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("drew 45 frames")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the options checked: 0 and 1; the volume bar stands at 60")), std::string::npos)
        << output;
    EXPECT_NE(output.find(Told("the player's choices: name merel, save slot 2, text speed normal, volume 60")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(Told("the message window shows its text whole: 1; the button is at (8, 280)")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("frame rate of the last second: "), std::string::npos) << output;
    EXPECT_NE(output.find("saved as SampleFrame.bmp in the save folder"), std::string::npos) << output;
    const hosttest::SBitmap frame = hosttest::FindBitmapFile(game.Folder().HostPath("home"), "SampleFrame.bmp");
    ASSERT_GT(frame.width, 0) << "no SampleFrame.bmp";
    ExpectSampleFrame(frame);
    ExpectSceneAreas(output);
    EXPECT_NE(output.find(Told("the Flat sample plays at 30 frames a second, ends at frame 11 and stands on frame 11")),
              std::string::npos)
        << output;
    hosttest::KeepAsPng(frame, "SampleFrame");
    for (const char* line : {"the title activity is loaded: 1", "the Flat stops at its script key end on frame 11",
                             "the title activity is removed: 1"})
        EXPECT_NE(output.find(Told(line)), std::string::npos) << line << "\n" << output;
    for (const char* line : {"the parts state is saved into an array: 1", "its parts deleted, the badge exists: 0",
                             "the parts state is loaded from the array: 1",
                             "the frames before the save and after the load match: 1 (0 pixels differ)"})
        EXPECT_NE(output.find(Told(line)), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find("the opening movie played to "), std::string::npos) << output;
    EXPECT_NE(output.find(" of its 2000 ms"), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the theme is 2000 ms long")), std::string::npos) << output;
    EXPECT_NE(output.find("the theme has played to "), std::string::npos) << output;
    EXPECT_NE(output.find(Told("after its fade the theme plays: 0")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("group volumes: master 100, music 60, effects 90")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the CG title is 64 x 48 pixels")), std::string::npos) << output;
    EXPECT_NE(output.find(Told("the difference CG night is found: 1, 64 x 48 pixels of 32 bits")),
              std::string::npos)
        << output;
    // Each text of the log is a line of its own: none is followed by an
    // empty line.
    EXPECT_EQ(output.find("\n\n"), std::string::npos) << output;

    // The run counter was kept in the save folder.
    EXPECT_EQ(game.Run({"-C=1"}, environment), 0);
    EXPECT_NE(game.Output().find(Told("run number 2 of this game")), std::string::npos) << game.Output();
    // Message skip kept the lines read: the first run's lines are drawn in
    // the script's pale blue now.
    EXPECT_NE(game.Output().find(Told("the story's first line was read before: 1")), std::string::npos)
        << game.Output();
    const hosttest::SBitmap again = hosttest::FindBitmapFile(game.Folder().HostPath("home"), "SampleFrame.bmp");
    ASSERT_GT(again.width, 0) << "no SampleFrame.bmp";
    hosttest::KeepAsPng(again, "SampleFrameRead");
    const auto paleBlue = [](const std::uint8_t* p) {
        return p[0] > 130 && p[0] < 170 && p[1] > 180 && p[1] < 220 && p[2] > 240;
    };
    const auto white = [](const std::uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    EXPECT_GT(CountPixels(again, kStoryLine[0], kStoryLine[1], kStoryLine[2], kStoryLine[3], paleBlue), 60);
    EXPECT_LT(CountPixels(again, kStoryLine[0], kStoryLine[1], kStoryLine[2], kStoryLine[3], white), 10);
}

// Without debug mode the sample is a player's: no box and no log line
// interrupts it, and after its scene it keeps running until its window is
// closed (here by SIGTERM, which closes the window as the close button does).
TEST(GameScript, ThePlainSampleStaysUntilItsWindowIsClosed)
{
    CGameProcess game;
    const std::vector<std::string> environment = PlaceSampleGame(game, MEREL_SAMPLE_GAME);
    ASSERT_TRUE(game.Start({"-C=1"}, environment));
    // Its frame is saved mid-scene; a few seconds later the scene is over.
    for (int wait = 0; wait < 1200 && hosttest::FindBitmapFile(game.Folder().HostPath("home"), "SampleFrame.bmp")
                                              .width == 0;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(game.WaitForOutput("mainsystem: shutdown", 5000)) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    const std::string output = game.Output();
    EXPECT_NE(output.find("mainsystem: shutdown done"), std::string::npos) << output;
    EXPECT_EQ(output.find("usernotice::Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("6 x 7 = 42"), std::string::npos) << "the log is written in debug mode only";
}

// The sample's script run headless with its build step passed over (a
// stand-in cmake and dependency check beside the build's merel), on the
// debug game folder without its code: merel's start-up fails, and the line
// that tells why reaches the terminal as well as the debugger's log.
TEST(GameScript, TheHeadlessSampleScriptShowsWhyTheStartFailed)
{
    testsupport::CTempFolder tree;
    for (const char* folder : {"scripts", "stand-ins", "build/release/bin", "build/release/samples/game-debug", "home",
                               "run"})
        tree.MakeHostFolder(folder);
    std::filesystem::copy_file(MEREL_RUN_SAMPLE_SCRIPT, tree.HostPath("scripts/run-sample.sh"));
    tree.WriteHostFile("scripts/install-deps.sh", "#!/bin/sh\nexit 0\n");
    tree.WriteHostFile("stand-ins/cmake", "#!/bin/sh\nexit 0\n");
    for (const char* stub : {"scripts/install-deps.sh", "stand-ins/cmake"})
        std::filesystem::permissions(tree.HostPath(stub), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    const char* tools = std::getenv("MEREL_TOOLS");
    std::filesystem::create_symlink(std::filesystem::absolute(std::string(tools ? tools : "bin") + "/merel"),
                                    tree.HostPath("build/release/bin/merel"));
    std::filesystem::copy_file(std::string(MEREL_SAMPLE_GAME_DEBUG) + "/MerelStart.ini",
                               tree.HostPath("build/release/samples/game-debug/MerelStart.ini"));

    // No display, and the saves and the single-instance lock in the test's
    // own folder.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!variable.starts_with("DISPLAY=") && !variable.starts_with("WAYLAND_DISPLAY=") &&
            !variable.starts_with("PATH="))
            variables.push_back(variable);
    }
    const char* path = std::getenv("PATH");
    variables.push_back("PATH=" + tree.HostPath("stand-ins") + ":" + (path ? path : "/usr/bin:/bin"));
    for (const char* name : {"HOME=home", "XDG_DOCUMENTS_DIR=home/Documents", "XDG_DATA_HOME=home/data",
                             "XDG_RUNTIME_DIR=run"}) {
        const std::string setting = name;
        const std::size_t equals = setting.find('=');
        variables.push_back(setting.substr(0, equals + 1) + tree.HostPath(setting.substr(equals + 1)));
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string bash = hosttest::FindProgram("bash");
    ASSERT_FALSE(bash.empty());
    const std::string script = tree.HostPath("scripts/run-sample.sh");
    char* argv[] = {const_cast<char*>(bash.c_str()), const_cast<char*>(script.c_str()), nullptr};
    const std::string out = tree.HostPath("terminal-out.txt");
    const std::string err = tree.HostPath("terminal-err.txt");
    const int status = testsupport::RunInChildProcess([&] {
        const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFile < 0 || errFile < 0 || ::dup2(outFile, STDOUT_FILENO) < 0 || ::dup2(errFile, STDERR_FILENO) < 0)
            return 126;
        ::execve(bash.c_str(), argv, envp.data());
        return 127;
    });
    EXPECT_EQ(status, host::kExitStartFailed);
    const std::string terminal = tree.ReadHostFile("terminal-err.txt");
    const std::vector<std::string> reasons = LinesStartingWith(terminal, "merel: start-up failed: ");
    EXPECT_EQ(reasons.size(), 1u) << terminal;
    const std::string log = tree.ReadHostFile("build/release/samples/debug.log");
    for (const std::string& reason : reasons)
        EXPECT_NE(log.find(reason), std::string::npos) << "the debugger's log keeps it too\n" << log;
    // Standard output: the log's lines under -C=1, none followed by an
    // empty one.
    const std::string output = tree.ReadHostFile("terminal-out.txt");
    EXPECT_FALSE(output.empty());
    EXPECT_EQ(output.find("\n\n"), std::string::npos) << output;
}

} // namespace

namespace {

// Game name and save folder become folder names under the save root, the DLL
// folder and the code name places in the game folder; none may lead out.
TEST(GameScript, IniFolderNamesCannotLeaveTheirFolder)
{
    const struct {
        const char* gameName;
        const char* more;
    } cases[] = {
        {"Game", "SaveFolder = \"..\\\\..\\\\..\\\\escape\"\n"},
        {"..\\\\..\\\\escape", ""},
        {"Game", "SaveFolder = \"/tmp/escape\"\n"},
        {"Game", "DLL = \"..\\..\\escape\"\n"},
        {"Game", "DLL = \"/tmp\"\n"},
        {"Game", "CodeName = \"..\\..\\..\\etc\\passwd\"\n"},
        {"Game", "CodeName = \"../escape/code.ain\"\n"},
        {"Game", "CodeName = \"C:\\code.ain\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        CGameProcess game;
        game.WriteStartIni(c.gameName, c.more);
        game.WriteScript(Program("main: PUSH 0 CALLHLL \"system\" \"Exit\" void"));
        game.Run({"-C=1"});
        // "が不正です"
        EXPECT_NE(game.Output().find("\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7"), std::string::npos) << game.Output();
        EXPECT_EQ(game.Output().find("mainsystem: run"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(game.Folder().HostPath("escape")));
        EXPECT_FALSE(std::filesystem::exists(game.Folder().HostPath("home/escape")));
    }
}

// Resume images named by the script: copies, saves and deletes that would
// reach outside the save folder fail; a sub-folder inside it still works.
TEST(GameScript, ScriptSaveNamesStayInsideTheSaveFolder)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.Folder().MakeHostFolder("home/Documents/MerelSoft/Game/SaveData/sub");
    game.Folder().WriteHostFile("home/Documents/MerelSoft/Game/victim.rsm", "keep");
    game.Folder().WriteHostFile("victim.rsm", "keep");
    const std::string rooted = game.Folder().EnginePath("victim.rsm");
    std::string escaped;
    for (const char c : rooted)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    testsupport::SScriptProgram program;
    program.tables = "globals { int unused }";
    // Each call's answer is shown as "<name> <answer>".
    std::string code = "main:\n";
    const auto call = [&](const std::string& name, const std::string& pushes, const std::string& function) {
        code += "S_PUSH \"" + name + " %d\" " + pushes + " CALLHLL \"system\" \"" + function +
                "\" void S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
    };
    // The save call answers through the variable it is given.
    const auto save = [&](const std::string& name, const std::string& file) {
        code += "S_PUSH \"key\" S_PUSH \"" + file + "\" PUSHGLOBALPAGE PUSH 0 CALLHLL \"system\" \"ResumeSave\" void POP\n";
        code += "S_PUSH \"" + name + " %d\" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL \"system\" \"Error\" string "
                "DeletePage\n";
    };
    const std::string memory = "S_PUSH \"<memory>x\"";
    save("saved", "<memory>x");
    call("copy-up", "S_PUSH \"..\\\\victim.rsm\" " + memory, "CopyResume");
    call("copy-rooted", "S_PUSH \"" + escaped + "\" " + memory, "CopyResume");
    call("copy-sub", "S_PUSH \"sub\\\\kept.rsm\" " + memory, "CopyResume");
    call("delete-up", "S_PUSH \"..\\\\victim.rsm\"", "DeleteResume");
    call("delete-rooted", "S_PUSH \"" + escaped + "\"", "DeleteResume");
    save("save-up", "..\\\\..\\\\escape.rsm");
    code += "PUSH 0 CALLHLL \"system\" \"Exit\" void\n";
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    EXPECT_EQ(game.Run({"-C=1"}), 0);
    const std::string output = game.Output();
    for (const char* shown : {"saved 1", "copy-up 0", "copy-rooted 0", "copy-sub 1", "delete-up 0", "delete-rooted 0",
                              "save-up 0"})
        EXPECT_NE(output.find(Notice(shown)), std::string::npos) << shown << "\n" << output;
    EXPECT_EQ(game.Folder().ReadHostFile("home/Documents/MerelSoft/Game/victim.rsm"), "keep");
    EXPECT_EQ(game.Folder().ReadHostFile("victim.rsm"), "keep");
    EXPECT_FALSE(std::filesystem::exists(game.Folder().HostPath("home/Documents/MerelSoft/escape.rsm")));
    EXPECT_TRUE(std::filesystem::is_regular_file(game.Folder().HostPath("home/Documents/MerelSoft/Game/SaveData/sub/kept.rsm")));
}

// Inside the game folder both work as before.
TEST(GameScript, CodeAndDLLFoldersInsideTheGameFolder)
{
    CGameProcess game;
    game.WriteStartIni("Game", "CodeName = \"sub\\main.ain\"\nDLL = \"sub\\plugins\"\n");
    game.WriteScript(Program(R"(
        main:
            S_PUSH "from sub" CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
    )"));
    std::filesystem::create_directories(game.GameHostPath("sub"));
    std::filesystem::rename(game.GameHostPath("code.ain"), game.GameHostPath("sub/main.ain"));
    EXPECT_EQ(game.Run({"-C=1"}), 0);
    EXPECT_NE(game.Output().find(Notice("from sub")), std::string::npos) << game.Output();
}

} // namespace

namespace {

TEST(GameScript, DataAndPlatformLibrariesAreBoundInTheGame)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    testsupport::SScriptProgram program;
    program.libraries = "\"system\", \"CommonSystemData\", \"Clipboard\"";
    program.code = R"(
        main:
            S_PUSH "score" PUSH 5 CALLHLL "CommonSystemData" "SetInt" void POP
            S_PUSH "bound" CALLHLL "Clipboard" "SetText" void
            CALLHLL "Clipboard" "GetText" void CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
    )";
    game.WriteScript(testsupport::ScriptProgram(program));
    EXPECT_EQ(game.Run({"-C=1"}), 0);
    EXPECT_NE(game.Output().find(Notice("bound")), std::string::npos) << game.Output();
}

} // namespace
