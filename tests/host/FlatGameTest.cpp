// A script of the real program shows a Flat from the game's Flat archive
// in a plain part, stopped, seeks its second frame and reads the frame's
// pixels back.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"
#include "tests/host/TwoColourFlat.h"

#include "tests/support/ScriptProgram.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using hosttest::Notice;
using hosttest::kSecondFlatColour;
using hosttest::PrintedNumber;

TEST(FlatGame, AStoppedFlatSoughtToItsSecondFrameShowsIt)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("FlatGame");
    flattool::Bytes flat = hosttest::TwoColourFlat();
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage({{"two", {flat.begin(), flat.end()}}}, {}, archive, error)) << error;
    game.WriteGameFile("codeFlat.obk", std::string(archive.begin(), archive.end()));

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot }";
    // The part stands at the origin: the Flat covers the view's top left
    // 64 x 64 pixels.
    std::string code = R"(main:
 S_PUSH "loaded %d" PUSH 20 S_PUSH "two" PUSH 1 CALLHLL "PartsEngine" "LoadPartsFlatStopped" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    // The first step of a Flat just shown only shows its first frame.
    code += hosttest::DrawFrames(1);
    code += R"( S_PUSH "sought %d" PUSH 20 PUSH 1 PUSH 1 CALLHLL "PartsEngine" "SeekPartsFlatFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::DrawFrames(3);
    code += R"( S_PUSH "frame %d" PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "stopped %d" PUSH 20 PUSH 1 CALLHLL "PartsEngine" "IsPartsFlatStopped" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "captured %d" PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void
 S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::PrintPixel("inside", 32, 32) + hosttest::PrintPixel("outside", 80, 32);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"loaded 1", "sought 1", "frame 1", "stopped 1", "captured 1"})
        EXPECT_NE(output.find(Notice(line)), std::string::npos) << line << "\n" << output;
    const std::int64_t pixel = PrintedNumber(output, "inside");
    const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16 & 0xFF);
    EXPECT_NEAR(r, kSecondFlatColour.r, 2) << output;
    EXPECT_NEAR(g, kSecondFlatColour.g, 2);
    EXPECT_NEAR(b, kSecondFlatColour.b, 2);
    EXPECT_EQ(PrintedNumber(output, "outside") & 0xFFFFFF, 0) << output;
}

} // namespace
