// A script of the real program shows a message window, a panel fading at
// its top and a form through the widget functions, reads the frame back in
// pixels, then closes the form.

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
using hosttest::PrintedNumber;
using hosttest::PrintPixel;
using hosttest::SRgb;

// Its green of 30 is far below the 160 that CountBright asks for, so the picture itself never
// counts as ink.
constexpr SRgb kWindow{20, 30, 110};

// Counts the pixels of the captured frame in global 0 whose green exceeds
// 160 within [x0, x1) x [y0, y1) (locals y, x, count) and prints
// "<label> %d" (its jump labels the label's words joined by "_").
std::string CountBright(const std::string& label, int x0, int y0, int x1, int y1)
{
    const auto n = [](int v) { return std::to_string(v); };
    // Both counts live in one script, so each needs jump labels of its own: "ink inside" gives
    // ink_inside_rows, ink_inside_columns and so on.
    std::string jump = label;
    for (char& c : jump)
        c = c == ' ' ? '_' : c;
    // Two nested loops over locals 0 (y) and 1 (x), with the count in local 2 set to zero first
    // because a second use finds the old one there. The pixel is read at y * GetViewWidth + x;
    // shifting it right by 8 and masking with 255 leaves its green, so white text gives 255 and is
    // counted. The upper bounds are compared with LT, so x1 and y1 themselves are left out.
    return " PUSHLOCALPAGE PUSH 2 PUSH 0 ASSIGN POP PUSHLOCALPAGE PUSH 0 PUSH " + n(y0) + " ASSIGN POP\n" + jump +
           "_rows: PUSHLOCALPAGE PUSH 0 REF PUSH " + n(y1) + " LT JUMP_IF_ZERO " + jump + "_done\n" +
           " PUSHLOCALPAGE PUSH 1 PUSH " + n(x0) + " ASSIGN POP\n" + jump + "_columns: PUSHLOCALPAGE PUSH 1 REF PUSH " +
           n(x1) + " LT JUMP_IF_ZERO " + jump + "_next\n" +
           " PUSHGLOBALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF CALLHLL \"SystemService\" \"GetViewWidth\" void MUL "
           "PUSHLOCALPAGE PUSH 1 REF PLUS REF PUSH 8 RSHIFT PUSH 255 AND PUSH 160 GT JUMP_IF_ZERO " +
           jump + "_dark\n PUSHLOCALPAGE PUSH 2 INC\n" + jump + "_dark: PUSHLOCALPAGE PUSH 1 INC JUMP " + jump +
           "_columns\n" + jump + "_next: PUSHLOCALPAGE PUSH 0 INC JUMP " + jump + "_rows\n" + jump +
           "_done: S_PUSH \"" + label + " %d\" PUSHLOCALPAGE PUSH 2 REF S_MOD 2 CALLHLL \"system\" \"Error\" string "
           "DeletePage\n";
}

// Takes the frame into global 0, where CountBright reads it, and prints the call's result after
// the label. A later capture replaces the earlier one, so whatever is read from a frame must be
// printed before the next is taken.
std::string CaptureFrame(const std::string& label)
{
    return Print(label, R"( PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void)");
}

// Builds the whole script as text, runs the game once and judges only what it printed.
TEST(WindowPanelFormGame, AMessageWindowAFadingPanelAndAFormShowAndTheClosedFormGoes)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("WindowPanelFormGame");
    hosttest::PackArchive(game, "codeCG.obk", {{"w.png", hosttest::SolidPng(kWindow, 400, 100)}});

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot }";
    // The order matters: CountBright addresses these by number, y as 0, x as 1 and count as 2.
    program.mainLocals = "int y, int x, int count";
    // Window 100 at (0, 0): its text area (10, 10, 380, 80) in white.
    std::string code = "main:\n";
    // The text area is given as a place and a size, so it ends at x 390 and y 90; the white of the
    // font is what makes its ink countable.
    code += PartsCall("SetMessageWindowCG", "PUSH 100 S_PUSH \"w\"") +
            PartsCall("SetMessageWindowTextArea", "PUSH 100 PUSH 10 PUSH 10 PUSH 380 PUSH 80") +
            PartsCall("SetMessageWindowFont",
                 "PUSH 100 PUSH 0 PUSH 32 PUSH 255 PUSH 255 PUSH 255 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0 F_PUSH 0.0") +
            PartsCall("SetMessageWindowMessage", "PUSH 100 S_PUSH \"HHHH MMMM\" PUSH 1 S_PUSH \"m\" PUSH 1 PUSH 0") +
            PartsCall("ShowMessageWindowTextAll", "PUSH 100") + PlacePart(100, 0, 0);
    // Panel 200, 50 x 50 of opaque red at (450, 20), fading over its top
    // ten rows.
    code += PartsCall("SetPanelSize", "PUSH 200 PUSH 50 PUSH 50") +
            PartsCall("SetPanelColor", "PUSH 200 PUSH 255 PUSH 0 PUSH 0 PUSH 255") +
            PartsCall("SetPanelAlphaGradation1", "PUSH 200 PUSH 10") + PlacePart(200, 450, 20);
    // Form 300, 200 x 150 at (100, 200), its client area green.
    code += PartsCall("SetFormSize", "PUSH 300 PUSH 200 PUSH 150") +
            PartsCall("SetFormClientColor", "PUSH 300 PUSH 0 PUSH 255 PUSH 0") + PlacePart(300, 100, 200);
    // The parts are set up first and frames drawn before the capture, so that the picture holds
    // them.
    code += hosttest::DrawFrames(3) + CaptureFrame("captured");
    // The same count over the text area and over the whole 400 x 100 window: equal numbers mean no
    // bright pixel lies in the margin. The panel and the form stand outside both rectangles.
    code += CountBright("ink inside", 10, 10, 390, 90) + CountBright("ink in the window", 0, 0, 400, 100);
    // The panel's rows start at y 20, so y 25 is five rows into the ten-row fade and y 45 is well
    // below it. The corner at (620, 460) is clear of all three parts and gives the bare
    // background.
    code += PrintPixel("window picture", 5, 50) + PrintPixel("panel centre", 475, 45) + PrintPixel("panel top", 475, 20) +
            PrintPixel("panel fade", 475, 25) +
            PrintPixel("client area", 200, 300) + PrintPixel("empty corner", 620, 460);
    // The same point (200, 300) that lay in the form's client area is read again from a fresh
    // capture after the close.
    code += PartsCall("CloseForm", "PUSH 300") + hosttest::DrawFrames(2) + CaptureFrame("closed captured") +
            PrintPixel("closed form's area", 200, 300) + Print("form shown", R"( PUSH 300 CALLHLL "PartsEngine" "IsPartsShow" void)");
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    // A failed run ends the test here, since the checks below would only report missing output.
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"captured 1", "closed captured 1", "form shown 0"})
        EXPECT_NE(output.find(hosttest::Notice(line)), std::string::npos) << line << "\n" << output;

    EXPECT_GT(PrintedNumber(output, "ink inside"), 50) << "the message in white";
    EXPECT_EQ(PrintedNumber(output, "ink in the window"), PrintedNumber(output, "ink inside"))
        << "no ink outside the text area";
    ExpectColour(output, "window picture", kWindow, 3);
    ExpectColour(output, "panel centre", {255, 0, 0}, 3);
    // Fainter toward the top over the fade's ten rows.
    const std::int64_t fade = PrintedNumber(output, "panel fade") & 0xFF;
    // Half of 255 is about 128; the wide bounds only rule out a fade that is missing or complete
    // at this row.
    EXPECT_GT(fade, 40) << "half way up the fade";
    EXPECT_LT(fade, 220) << "half way up the fade";
    EXPECT_LT(PrintedNumber(output, "panel top") & 0xFF, fade) << "the top row";
    ExpectColour(output, "client area", {0, 255, 0}, 3);
    const std::int64_t corner = PrintedNumber(output, "empty corner");
    // A printed pixel has red in its lowest byte, then green, then blue. Comparing with the corner
    // at tolerance 0 spares the test from knowing the background's colour.
    ExpectColour(output, "closed form's area",
                 {int(corner & 0xFF), int(corner >> 8 & 0xFF), int(corner >> 16 & 0xFF)}, 0);
}

} // namespace
