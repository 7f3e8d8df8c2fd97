// 3-D layers drawn by the real program in a real window (an X server of the
// test's own): six layers side by side, each showing the sample's arm with
// one effect (none, shadows with the map's picture, ambient occlusion, depth
// of field at either mode, blurring and not). A new window size, and full
// screen and back, rebuild the device; the window shows what a game started
// at that size shows, layer for layer, each picture kept as a PNG.

#include "tests/host/GameProcess.h"
#include "tests/host/VirtualScreen.h"
#include "tests/host/WindowCapture.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::CVirtualScreen;
using hosttest::FindProgram;
using hosttest::SpawnQuietly;
using hosttest::WaitForProcess;

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
// The window's size after the player drags it.
constexpr int kSmallWidth = 1200;
constexpr int kSmallHeight = 700;
// The sample's layer (270 x 460), six in a row.
constexpr int kLayerWidth = 270;
constexpr int kLayerHeight = 460;
constexpr int kLayerTop = 300;

// The left of layer i's viewport in the view.
int LayerLeft(std::size_t i)
{
    return 30 + 310 * int(i);
}

struct SEffect {
    const char* name;
    // VuzaEngine calls on the layer (its number in global 0, the arm's
    // instance in global 1), each "<function> <arguments>".
    std::vector<std::string> calls;
};

// The nine occlusion values of the probe games.
std::vector<std::string> OcclusionCalls()
{
    std::vector<std::string> calls{"SetSettingsW7 PUSH 1"};
    const char* nine[9] = {"0.5", "0.75", "1.0", "6.0", "3.0", "0.2", "0.6", "0.0", "3.0"};
    for (int i = 0; i < 9; ++i)
        calls.push_back("SetNineValue PUSH " + std::to_string(i) + " F_PUSH " + nine[i]);
    return calls;
}

std::vector<std::string> DepthOfFieldCalls(int mode, const char* focus, const char* third)
{
    return {"SetSettingsMapValue PUSH 2 PUSH " + std::to_string(mode), "SetLayerFlag PUSH 1",
            std::string("SetLayerValue1 F_PUSH ") + focus, "SetLayerValue2 F_PUSH 1.0",
            std::string("SetLayerValue3 F_PUSH ") + third};
}

const std::vector<SEffect>& Effects()
{
    static const std::vector<SEffect> effects{
        {"none", {}},
        {"shadows",
         {"SetShadowSwitch PUSH 1", "SetInstanceSphereShadow PUSHGLOBALPAGE PUSH 1 REF PUSH 1",
          "SetSettingsArrayValue PUSH 4 PUSH 1"}},
        {"occlusion", OcclusionCalls()},
        {"depth of field 1 blurring nothing", DepthOfFieldCalls(1, "2.2", "0.0")},
        {"depth of field 1", DepthOfFieldCalls(1, "10.0", "60.0")},
        {"depth of field 2", DepthOfFieldCalls(2, "10.0", "60.0")},
    };
    return effects;
}

std::string Vuza(const std::string& call)
{
    const std::size_t space = call.find(' ');
    const std::string arguments = space == std::string::npos ? "" : call.substr(space);
    return " PUSHGLOBALPAGE PUSH 0 REF" + arguments + " CALLHLL \"VuzaEngine\" \"" + call.substr(0, space) +
           "\" void POP\n";
}

// One frame of the game, its window's messages taken.
constexpr char kFrame[] = R"( PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
 CALLHLL "ZudodoModelEngine" "UpdateModels" void POP
 CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
 CALLHLL "SystemService" "DrawFrame" void POP
 CALLHLL "system" "Peek" void
)";

// Pumps until the file "go" is in the game folder, then makes the layers,
// waits for the arms, and draws frames for ever, telling "ready" after the
// third.
std::string LayersProgram()
{
    std::string code = R"(main:
wait_go:
 CALLHLL "system" "Peek" void
 PUSH 20 CALLHLL "system" "Sleep" void
 S_PUSH "go" CALLHLL "FileOperation" "ExistFile" void JUMP_IF_ZERO wait_go
)";
    for (std::size_t i = 0; i < Effects().size(); ++i) {
        const std::string part = std::to_string(60 + i);
        code += " PUSH " + part + " PUSH 1 CALLHLL \"PartsEngine\" \"CreateParts3DLayer\" void POP\n";
        code += " PUSHGLOBALPAGE PUSH 0 PUSH " + part +
                " PUSH 1 CALLHLL \"PartsEngine\" \"GetParts3DLayerNumber\" void ASSIGN POP\n";
        code += Vuza("SetViewport PUSH " + std::to_string(LayerLeft(i)) + " PUSH " +
                     std::to_string(kLayerTop) + " PUSH " + std::to_string(kLayerWidth) + " PUSH " +
                     std::to_string(kLayerHeight));
        code += Vuza("SetCameraProjection F_PUSH 270.0 F_PUSH 460.0 F_PUSH 0.1 F_PUSH 100.0 F_PUSH 40.0");
        code += Vuza("SetCameraPosition F_PUSH 0.0 F_PUSH 1.1 F_PUSH -2.1");
        code += Vuza("SetCameraAngleX F_PUSH -14.0");
        code += Vuza("SetLayerDrawMode PUSH 2");
        code += " PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF CALLHLL \"VuzaEngine\" \"CreateInstance\" void "
                "ASSIGN POP\n";
        code += Vuza("SetInstanceKind PUSHGLOBALPAGE PUSH 1 REF PUSH 2");
        code += Vuza("LoadInstance PUSHGLOBALPAGE PUSH 1 REF S_PUSH \"arm\"");
        for (const std::string& call : Effects()[i].calls)
            code += Vuza(call);
        // Frames until the layer has built the arm's views.
        const std::string settle = "settle_" + std::to_string(i);
        code += settle + ":\n" + kFrame + " PUSHGLOBALPAGE PUSH 0 REF CALLHLL \"VuzaEngine\" \"IsLayerLoading\" void " +
                "JUMP_IF_ZERO " + settle + "_done\n JUMP " + settle + "\n" + settle + "_done:\n";
    }
    code += "frames:\n" + std::string(kFrame) + R"( PUSHGLOBALPAGE PUSH 2 INC
 PUSHGLOBALPAGE PUSH 2 REF PUSH 3 EQUALE JUMP_IF_ZERO frames
 S_PUSH "ready" CALLHLL "system" "Error" string DeletePage
 JUMP frames
)";
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService", "FileOperation" { bool ExistFile(string name) })";
    program.tables = "globals { int layer, int instance, int frames }";
    program.code = code;
    return testsupport::ScriptProgram(program);
}

class Engine3DLayerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (FindProgram("Xvfb").empty() || xdotool.empty() || xwd.empty() || env.empty())
            GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed (scripts/install-deps.sh installs them)";
        ASSERT_TRUE(screen.IsRunning());
    }

    // The game with the sample's 3-D archive, started; its window.
    std::string Start(hosttest::CGameProcess& game, const std::string& name, bool go)
    {
        game.WriteStartIni(name);
        std::ifstream archive(std::string(MEREL_SAMPLE_GAME) + "/code3D.obk", std::ios::binary);
        game.WriteGameFile("code3D.obk", std::string(std::istreambuf_iterator<char>(archive), {}));
        game.WriteScript(LayersProgram());
        if (go)
            game.WriteGameFile("go", "");
        if (!game.Start({"-C=1"}, {display, "SDL_VIDEODRIVER=x11"}))
            return {};
        return hosttest::FindWindow(xdotool, env, display, name);
    }

    // The window's picture once it has the size and two captures in a row
    // agree, or it passes the check.
    hosttest::SBitmap Capture(hosttest::CGameProcess& game, const std::string& window, int width, int height,
                              const std::function<bool(const hosttest::SBitmap&)>& ok = {})
    {
        hosttest::SBitmap last;
        return hosttest::CaptureWindowWhen(xwd, screen.Display(), window, game.Folder().HostPath("shot.xwd"), width,
                                           height, [&](const hosttest::SBitmap& shot) {
                                               const bool settled = ok ? ok(shot) : shot.rgba == last.rgba;
                                               last = shot;
                                               return settled;
                                           });
    }

    void Resize(const std::string& window, int width, int height) const
    {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "windowsize", window, std::to_string(width),
                                     std::to_string(height)}));
    }

    // No window manager gives the window the focus: it is given by hand.
    void Press(const std::string& window, const std::string& key) const
    {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "windowfocus", window}));
        WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "--clearmodifiers", key}));
    }

    const std::string xdotool = FindProgram("xdotool");
    const std::string xwd = FindProgram("xwd");
    const std::string env = FindProgram("env");
    CVirtualScreen screen;
    const std::string display = "DISPLAY=" + screen.Display();
};

// Where layer i lies in a window of the size that shows the view whole:
// left, top, right, bottom.
std::array<int, 4> LayerBox(std::size_t i, int width, int height)
{
    const int x = LayerLeft(i);
    return hosttest::ShownInClient({x, kLayerTop, x + kLayerWidth, kLayerTop + kLayerHeight}, kViewWidth, kViewHeight,
                                   width, height);
}

// The pixels of each layer's place that differ between the pictures, by
// effect; empty when they are the same picture.
std::string Differences(const hosttest::SBitmap& shown, const hosttest::SBitmap& expected)
{
    if (shown.width != expected.width || shown.height != expected.height)
        return "a picture of " + std::to_string(shown.width) + " x " + std::to_string(shown.height) + " for " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height);
    std::string told;
    for (std::size_t i = 0; i < Effects().size(); ++i) {
        const std::array<int, 4> box = LayerBox(i, shown.width, shown.height);
        int differing = 0;
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                differing += !std::equal(shown.Pixel(x, y), shown.Pixel(x, y) + 3, expected.Pixel(x, y));
        if (differing > 0)
            told += std::string(Effects()[i].name) + ": " + std::to_string(differing) + " pixels differ; ";
    }
    if (told.empty() && shown.rgba != expected.rgba)
        told = "pixels outside the layers differ";
    return told;
}

// Each layer's place shows the arm: pixels that are not black.
void ExpectArms(const hosttest::SBitmap& shot)
{
    for (std::size_t i = 0; i < Effects().size(); ++i) {
        const std::array<int, 4> box = LayerBox(i, shot.width, shot.height);
        int lit = 0;
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                lit += shot.Pixel(x, y)[0] + shot.Pixel(x, y)[1] + shot.Pixel(x, y)[2] > 0;
        EXPECT_GT(lit, (box[2] - box[0]) * (box[3] - box[1]) / 20) << Effects()[i].name;
    }
}

// A layer with depth of field went black for good at the window's first
// new size, with no line, while the others went on drawing: its quads
// were filled once, and a rebuilt device hands writable buffers back empty.
TEST_F(Engine3DLayerWindow, EveryEffectDrawsAfterANewSizeAndFullScreenAsAGameStartedAtThatSize)
{
    // A game whose window had the smaller size before its layers were made.
    hosttest::CGameProcess fresh;
    const std::string freshWindow = Start(fresh, "FreshLayers", false);
    ASSERT_FALSE(freshWindow.empty()) << fresh.Output() << fresh.ErrorOutput();
    Resize(freshWindow, kSmallWidth, kSmallHeight);
    ASSERT_EQ(Capture(fresh, freshWindow, kSmallWidth, kSmallHeight, [](const hosttest::SBitmap&) { return true; })
                  .width,
              kSmallWidth);
    // Its pump takes the new size within a frame of its wait.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fresh.WriteGameFile("go", "");
    ASSERT_TRUE(fresh.WaitForOutput(hosttest::Notice("ready"), 300000)) << fresh.Output() << fresh.ErrorOutput();
    const hosttest::SBitmap small = Capture(fresh, freshWindow, kSmallWidth, kSmallHeight);
    hosttest::KeepAsPng(small, "engine3d_layers_fresh_small");
    fresh.Signal(SIGTERM);
    EXPECT_EQ(fresh.Wait(), 0);
    ExpectArms(small);

    hosttest::CGameProcess game;
    const std::string window = Start(game, "Layers", true);
    ASSERT_FALSE(window.empty()) << game.Output() << game.ErrorOutput();
    ASSERT_TRUE(game.WaitForOutput(hosttest::Notice("ready"), 300000)) << game.Output();
    const hosttest::SBitmap first = Capture(game, window, kViewWidth, kViewHeight);
    hosttest::KeepAsPng(first, "engine3d_layers_first");
    ExpectArms(first);

    // No window manager runs: full screen places the window over the
    // screen, and back at its size.
    Press(window, "F11");
    hosttest::KeepAsPng(Capture(game, window, screen.Width(), screen.Height()), "engine3d_layers_full_screen");
    Press(window, "F11");
    const auto same = [](const hosttest::SBitmap& expected) {
        return [&expected](const hosttest::SBitmap& shot) { return shot.rgba == expected.rgba; };
    };
    const hosttest::SBitmap back = Capture(game, window, kViewWidth, kViewHeight, same(first));
    hosttest::KeepAsPng(back, "engine3d_layers_after_full_screen");
    EXPECT_EQ(Differences(back, first), "") << "after full screen and back";

    Resize(window, kSmallWidth, kSmallHeight);
    const hosttest::SBitmap resized = Capture(game, window, kSmallWidth, kSmallHeight, same(small));
    hosttest::KeepAsPng(resized, "engine3d_layers_small");
    EXPECT_EQ(Differences(resized, small), "") << "at the new size";
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
}

} // namespace
