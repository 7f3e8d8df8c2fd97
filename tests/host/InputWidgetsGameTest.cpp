// A script of the real program makes a text box, a read-only multi-line
// text box, a spin box and a list box through their library functions,
// draws them and reads their colours and values back.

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

// The call's answer of the S_MOD kind printed as "<label> <answer>".
std::string PrintAs(const std::string& label, const std::string& format, const std::string& call, int kind)
{
    return " S_PUSH \"" + label + " " + format + "\"" + call + " S_MOD " + std::to_string(kind) +
           " CALLHLL \"system\" \"Error\" string DeletePage\n";
}

TEST(InputWidgetsGame, TextSpinAndListBoxesShowTheirColoursAndAnswerTheirValues)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("InputWidgetsGame");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot }";
    std::string code = "main:\n";
    // A text box (200 x 30) at (100, 100) holding "abc" on green.
    code += PartsCall("SetTextBoxBackgroundColor", "PUSH 10 PUSH 10 PUSH 200 PUSH 30") +
            PartsCall("SetTextBoxText", "PUSH 10 S_PUSH \"abc\"") + PlacePart(10, 100, 100);
    // A read-only multi-line box (256 x 256) at (400, 100) on red.
    code += PartsCall("SetMultiTextBoxReadOnly", "PUSH 11 PUSH 1") +
            PartsCall("SetMultiTextBoxReadOnlyBackgroundColor", "PUSH 11 PUSH 200 PUSH 10 PUSH 30") + PlacePart(11, 400, 100);
    // A spin box (200 x 30) at 1.5 on blue at (100, 400).
    code += PartsCall("SetSpinBoxBackColor", "PUSH 12 PUSH 30 PUSH 10 PUSH 200") +
            PartsCall("SetSpinBoxDecimalPlaces", "PUSH 12 PUSH 1") + PartsCall("SetSpinBoxValue", "PUSH 12 F_PUSH 1.5") +
            PlacePart(12, 100, 400);
    // A list box (200 x 150, lines of 16) of three items at (400, 400),
    // the second selected.
    for (const char* item : {"one", "two", "three"})
        code += PartsCall("AddListBoxItem", std::string("PUSH 13 S_PUSH \"") + item + "\"");
    code += PartsCall("SetListBoxSelectedIndex", "PUSH 13 PUSH 1") + PlacePart(13, 400, 400);
    code += hosttest::DrawFrames(3);
    code += Print("captured", R"( PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void)");
    code += PrintAs("text", "%s", R"( PUSH 10 CALLHLL "PartsEngine" "GetTextBoxText" void)", 4) +
            PrintAs("value", "%f", R"( PUSH 12 CALLHLL "PartsEngine" "GetSpinBoxValue" void)", 3) +
            Print("selected", R"( PUSH 13 CALLHLL "PartsEngine" "GetListBoxSelectedIndex" void)");
    // Inside each frame, clear of the text and the bars.
    code += PrintPixel("text box", 280, 115) + PrintPixel("multi-line box", 500, 250) +
            PrintPixel("spin box", 250, 415) + PrintPixel("list box", 500, 500) +
            PrintPixel("selected line", 560, 424);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"captured 1", "text abc", "value 1.500000", "selected 1"})
        EXPECT_NE(output.find(hosttest::Notice(line)), std::string::npos) << line << "\n" << output;
    ExpectColour(output, "text box", SRgb{10, 200, 30});
    ExpectColour(output, "multi-line box", SRgb{200, 10, 30});
    ExpectColour(output, "spin box", SRgb{30, 10, 200});
    ExpectColour(output, "list box", SRgb{255, 255, 255});
    // The selection's red at 200 of 255 over the white body.
    ExpectColour(output, "selected line", SRgb{255, 133, 133}, 3);
}

} // namespace
