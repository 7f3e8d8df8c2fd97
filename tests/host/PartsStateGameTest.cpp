// A script of the real program saves its parts into an int array, deletes
// them and loads the array back: the captured frames before and after hold
// the same pixels. A state saved before anything else loads back too.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosttest::Notice;
using hosttest::PrintedNumber;

// A PNG of one colour, red, green, blue, alpha.
std::vector<std::uint8_t> Plain(int width, int height, std::uint32_t rgba)
{
    auto* surface = new testsupport::CTestSurface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < 4; ++i)
                surface->Pixel(x, y)[i] = static_cast<std::uint8_t>(rgba >> (24 - 8 * i));
    const cgtool::Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return {png.begin(), png.end()};
}

// Three frames of the parts drawn, then the frame captured into the global
// array and the answer printed as "<label> captured %d".
std::string Capture(const std::string& label, int global)
{
    return hosttest::DrawFrames(3) + " S_PUSH \"" + label + " captured %d\" PUSHGLOBALPAGE PUSH " +
           std::to_string(global) +
           " REF CALLHLL \"SystemService\" \"CaptureFrame\" void S_MOD 2 CALLHLL \"system\" \"Error\" string "
           "DeletePage\n";
}

// Counts the pixels in which two captured arrays differ (locals: i, count)
// and prints "<label> %d".
std::string Differences(const std::string& label, int first, int second)
{
    const std::string a = std::to_string(first), b = std::to_string(second);
    return " PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP\n" + label +
           "_loop: PUSHLOCALPAGE PUSH 0 REF CALLHLL \"SystemService\" \"GetViewWidth\" void CALLHLL \"SystemService\" "
           "\"GetViewHeight\" void MUL LT JUMP_IF_ZERO " +
           label + "_done\n PUSHGLOBALPAGE PUSH " + a + " REF PUSHLOCALPAGE PUSH 0 REF REF PUSHGLOBALPAGE PUSH " + b +
           " REF PUSHLOCALPAGE PUSH 0 REF REF NOTE JUMP_IF_ZERO " + label + "_same\n PUSHLOCALPAGE PUSH 1 INC\n" +
           label + "_same: PUSHLOCALPAGE PUSH 0 INC JUMP " + label + "_loop\n" + label + "_done: S_PUSH \"" + label +
           " %d\" PUSHLOCALPAGE PUSH 1 REF S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// Two CG parts, the second overlapping the first at alpha 160.
constexpr char kTwoParts[] = R"(
 PUSH 10 S_PUSH "left" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
 PUSH 10 F_PUSH 40.0 F_PUSH 30.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 11 S_PUSH "right" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
 PUSH 11 F_PUSH 80.0 F_PUSH 50.0 CALLHLL "PartsEngine" "SetPartsPos" void
 PUSH 11 PUSH 5 CALLHLL "PartsEngine" "SetPartsZ" void
 PUSH 11 PUSH 160 CALLHLL "PartsEngine" "SetPartsAlpha" void
)";

// The game of the two CG parts' pictures, its script to come.
void WriteGame(hosttest::CGameProcess& game)
{
    game.WriteStartIni("PartsState");
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(
        {{"left.png", Plain(64, 48, 0xC8281EFF)}, {"right.png", Plain(40, 40, 0x1E50DCFF)}}, {}, archive, error))
        << error;
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));
}

// The answer of a save or load of the array in the global, printed as
// "<label> %d".
std::string StateCall(const std::string& label, const char* function, int global)
{
    return hosttest::Print(label, " PUSHGLOBALPAGE PUSH " + std::to_string(global) +
                                      " REF CALLHLL \"PartsEngine\" \"" + function + "\" void");
}

TEST(PartsStateGame, TheLoadedPartsStateDrawsTheSavedFrame)
{
    hosttest::CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(WriteGame(game));

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> before, array<int> after, array<int> state, array<int> deleted }";
    program.mainLocals = "int i, int count";
    std::string code = std::string("main:") + kTwoParts;
    code += Capture("before", 0);
    code += R"( S_PUSH "saved %d" PUSHGLOBALPAGE PUSH 2 REF CALLHLL "PartsEngine" "SavePartsState" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 PUSH 10 CALLHLL "PartsEngine" "DeleteParts" void
 PUSH 11 CALLHLL "PartsEngine" "DeleteParts" void
)";
    code += Capture("deleted", 3);
    code += R"( S_PUSH "loaded %d" PUSHGLOBALPAGE PUSH 2 REF CALLHLL "PartsEngine" "LoadPartsState" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
busy:
 CALLHLL "PartsEngine" "IsPartsEngineBusy" void
 JUMP_IF_ZERO settled
 PUSH 5 CALLHLL "system" "Sleep" void
 JUMP busy
settled:
)";
    code += Capture("after", 1);
    code += Differences("restored", 0, 1) + Differences("emptied", 0, 3);
    code += hosttest::PrintPixel("left", 50, 40) + hosttest::PrintPixel("outside", 400, 300) + hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"before captured 1", "saved 1", "deleted captured 1", "loaded 1", "after captured 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(PrintedNumber(output, "restored"), 0) << "the loaded parts draw the saved frame pixel for pixel";
    EXPECT_GT(PrintedNumber(output, "emptied"), 64 * 48) << "the parts were gone in between";
    EXPECT_EQ(PrintedNumber(output, "left") & 0xFFFFFF, 0x1E28C8) << "red 200, green 40, blue 30 in memory order";
    EXPECT_NE(PrintedNumber(output, "outside") & 0xFFFFFF, 0x1E28C8);
}

// The state saved by the script's first statement, before any frame, loads
// at once, over parts shown since and after they were deleted, and each
// time the screen is the empty one it was.
TEST(PartsStateGame, AStateSavedBeforeTheFirstFrameLoadsBack)
{
    hosttest::CGameProcess game;
    ASSERT_NO_FATAL_FAILURE(WriteGame(game));

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables =
        "globals { array<int> empty, array<int> shown, array<int> replaced, array<int> state, array<int> deleted }";
    program.mainLocals = "int i, int count";
    std::string code = "main:\n" + StateCall("start saved", "SavePartsState", 3) +
                       StateCall("start loaded", "LoadPartsState", 3) + Capture("empty", 0) + kTwoParts +
                       Capture("with parts", 1) + StateCall("loaded over the parts", "LoadPartsState", 3) +
                       Capture("after loading", 2) + kTwoParts + hosttest::DrawFrames(1) +
                       hosttest::PartsCall("DeleteParts", "PUSH 10") + hosttest::PartsCall("DeleteParts", "PUSH 11") +
                       StateCall("loaded after deleting", "LoadPartsState", 3) + Capture("after deleting", 4);
    code += Differences("shown", 0, 1) + Differences("replaced", 0, 2) + Differences("deleted", 0, 4);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"start saved 1", "start loaded 1", "empty captured 1", "with parts captured 1",
                             "loaded over the parts 1", "after loading captured 1", "loaded after deleting 1",
                             "after deleting captured 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    EXPECT_GT(PrintedNumber(output, "shown"), 64 * 48) << "the parts were shown in between";
    EXPECT_EQ(PrintedNumber(output, "replaced"), 0) << "the loaded state has no parts, as when it was saved";
    EXPECT_EQ(PrintedNumber(output, "deleted"), 0);
}

} // namespace
