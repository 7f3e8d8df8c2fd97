// A script of the real program makes CG buttons, two check boxes of a
// radio-button box and a plain scroll bar through the widget functions, and
// reads the frame back in pixels.

#include "platform/TextCodec.h"
#include "tests/host/FrameScript.h"
#include "tests/host/GameArchive.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hosttest::ExpectColour;
using hosttest::PartsCall;
using hosttest::PlacePart;
using hosttest::Print;
using hosttest::PrintPixel;
using hosttest::SRgb;

constexpr SRgb kButtonNormal{220, 60, 60};
constexpr SRgb kButtonOn{60, 220, 60};
constexpr SRgb kButtonDown{60, 60, 220};
constexpr SRgb kBoxNormal{230, 200, 40};
constexpr SRgb kBoxChecked{40, 200, 230};
// The plain bar's looks: a grey 200 track under a grey 150 thumb.
constexpr SRgb kTrack{200, 200, 200};
constexpr SRgb kThumb{150, 150, 150};

TEST(WidgetGame, ButtonsCheckBoxesOfARadioButtonBoxAndAScrollBarShowAsTheScriptSetThem)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("WidgetGame");
    const auto png = [](const char* utf8, const SRgb& colour, int width, int height) {
        return std::pair{platform::Utf8ToCp932(utf8) + ".png", hosttest::SolidPng(colour, width, height)};
    };
    hosttest::PackArchive(game, "codeCG.obk",
                          {png("b／通常", kButtonNormal, 40, 30), png("b／オン", kButtonOn, 40, 30),
                           png("b／ダウン", kButtonDown, 40, 30), png("c／通常", kBoxNormal, 20, 20),
                           png("c／チェック／通常", kBoxChecked, 20, 20)});

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot }";
    std::string code = "main:\n";
    // Buttons 1 to 3 at x 100, 200, 300.
    for (int i = 1; i <= 3; ++i)
        code += PartsCall("SetButtonCGName", "PUSH " + std::to_string(i) + " S_PUSH \"b\"") + PlacePart(i, 100 * i, 100);
    // Check boxes 101 and 102 in the radio-button box 100, checked in turn.
    for (const int box : {101, 102}) {
        code += PartsCall("SetCheckBoxCGName", "PUSH " + std::to_string(box) + " S_PUSH \"c\"") +
                PlacePart(box, 100 * (box - 100), 200) + PartsCall("AddRadioButtonBoxCheckBox", "PUSH 100 PUSH " + std::to_string(box));
    }
    code += PartsCall("SetCheckBoxCheckState", "PUSH 101 PUSH 1") + PartsCall("SetCheckBoxCheckState", "PUSH 102 PUSH 1");
    // A plain vertical bar (24 x 256) at (500, 100) scrolled to its end.
    code += PartsCall("SetVScrollbarTotalScrollAmount", "PUSH 200 PUSH 100") +
            PartsCall("SetVScrollbarVisibleAmount", "PUSH 200 PUSH 20") +
            PartsCall("SetVScrollbarScrollPosition", "PUSH 200 PUSH 80") + PlacePart(200, 500, 100);
    code += hosttest::DrawFrames(3);
    code += Print("captured", R"( PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void)");
    code += Print("checked 101", R"( PUSH 101 CALLHLL "PartsEngine" "GetCheckBoxCheckState" void)") +
            Print("checked 102", R"( PUSH 102 CALLHLL "PartsEngine" "GetCheckBoxCheckState" void)") +
            Print("position", R"( PUSH 200 CALLHLL "PartsEngine" "GetVScrollbarScrollPosition" void)");
    for (int i = 1; i <= 3; ++i)
        code += PrintPixel("button " + std::to_string(i), 100 * i + 20, 115);
    code += PrintPixel("box 101", 110, 210) + PrintPixel("box 102", 210, 210);
    // The track runs from y 124 to 332, its lower fifth from 290.4; the
    // thumb, 41 long, ends where the track does.
    code += PrintPixel("track", 512, 224) + PrintPixel("above the lower fifth", 512, 288) +
            PrintPixel("thumb", 512, 311);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"captured 1", "checked 101 0", "checked 102 1", "position 80"})
        EXPECT_NE(output.find(hosttest::Notice(line)), std::string::npos) << line << "\n" << output;
    for (int i = 1; i <= 3; ++i)
        ExpectColour(output, "button " + std::to_string(i), kButtonNormal);
    ExpectColour(output, "box 101", kBoxNormal);
    ExpectColour(output, "box 102", kBoxChecked);
    ExpectColour(output, "track", kTrack, 3);
    ExpectColour(output, "above the lower fifth", kTrack, 3);
    ExpectColour(output, "thumb", kThumb, 3);
}

} // namespace
