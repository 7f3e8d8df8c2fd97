// A script of the real program loads an activity from the game's activity
// archive, moves one of its parts found by name, shows a stopped Flat beside
// it and removes the activity again, reading the frames back in pixels.

#include "platform/TextCodec.h"
#include "tests/host/FrameScript.h"
#include "tests/host/GameArchive.h"
#include "tests/host/GameProcess.h"
#include "tests/host/TwoColourFlat.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using hosttest::ExpectColour;
using hosttest::PackArchive;
using hosttest::Print;
using hosttest::PrintedNumber;
using hosttest::SRgb;

constexpr SRgb kBack{200, 40, 30};
constexpr SRgb kLogo{40, 200, 60};

std::string T(const std::string& utf8)
{
    return platform::Utf8ToCp932(utf8);
}

// A plain part's node at the depth, shown at (x, y) whole and unchanged in
// colour (keys a file leaves out read as 0), and showing the CG in its
// normal state.
std::string CGNode(int depth, const std::string& name, const std::string& cg, int x, int y)
{
    std::string prefix;
    for (int i = 0; i < depth; ++i)
        prefix += "*\t";
    const std::string inner = prefix + "*\t";
    return prefix + "\"" + T(name) + "\"\r\n" + inner + T("座標 = [") + std::to_string(x) + ".0, " +
           std::to_string(y) + ".0, 0]\r\n" + inner + T("原点座標モード = 1\r\n") + inner + T("表示 = 1\r\n") + inner + T("アルファ = 255\r\n") + inner +
           T("乗算色 = [255, 255, 255]\r\n") + inner + T("拡大縮小 = [1.0, 1.0]\r\n") + inner + T("種類別情報\r\n") + inner +
           T("*\tパーツタイプ = \"低レベルパーツ\"\r\n") + inner + T("*\t通常状態\r\n") + inner +
           T("*\t*\tパーツタイプ = \"ＣＧパーツ\"\r\n") + inner + T("*\t*\tＣＧ名 = \"") + cg + "\"\r\n";
}

// The root at (100, 100) showing "back" (40 x 40), and below it "ロゴ"
// showing "logo" (20 x 20) where its parent is.
std::string TitleActivity()
{
    const std::string inner = "*\t*\t";
    return T("パーツバージョン = 40\r\nバージョン = 6\r\nアクティビティ\r\n") +
           CGNode(1, "ルートパーツ", "back", 100, 100) + inner + T("子パーツリスト = [\"ロゴ\", ]\r\n") + inner +
           T("子パーツ\r\n") + CGNode(3, "ロゴ", "logo", 0, 0);
}

TEST(ActivityGame, AnActivitysPartsShowBesideAFlatUntilTheActivityIsRemoved)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("ActivityGame");
    const std::string title = TitleActivity();
    PackArchive(game, "codeCG.obk",
         {{"back.png", hosttest::SolidPng(kBack, 40, 40)}, {"logo.png", hosttest::SolidPng(kLogo, 20, 20)}});
    PackArchive(game, "codePact.obk", {{"title.pact", {title.begin(), title.end()}}});
    PackArchive(game, "codeFlat.obk", {{"two", hosttest::TwoColourFlat()}});

    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
    program.tables = "globals { array<int> shot, array<int> values, int logo }";
    // "ロゴ" moves 60 pixels right of its parent; the Flat covers the view's
    // top left 64 x 64 pixels.
    const std::string logo = T("ロゴ");
    std::string code = "main:\n" +
                       Print("activity", R"( S_PUSH "title" S_PUSH "title" PUSH 1 CALLHLL "PartsEngine" "LoadActivity" void)") +
                       " PUSHGLOBALPAGE PUSH 2 S_PUSH \"title\" S_PUSH \"" + logo +
                       "\" CALLHLL \"PartsEngine\" \"GetActivityPartsNumber\" void ASSIGN POP\n" +
                       Print("logo number", " PUSHGLOBALPAGE PUSH 2 REF") +
                       R"( PUSHGLOBALPAGE PUSH 2 REF F_PUSH 60.0 F_PUSH 0.0 CALLHLL "PartsEngine" "SetPartsPos" void
)" + Print("flat loaded", R"( PUSH 50 S_PUSH "two" PUSH 1 CALLHLL "PartsEngine" "LoadPartsFlatStopped" void)");
    code += hosttest::DrawFrames(1);
    code += Print("sought", R"( PUSH 50 PUSH 1 PUSH 1 CALLHLL "PartsEngine" "SeekPartsFlatFrame" void)");
    code += hosttest::DrawFrames(3);
    const std::string capture = R"( PUSHGLOBALPAGE PUSH 0 REF CALLHLL "SystemService" "CaptureFrame" void)";
    code += Print("captured", capture);
    code += hosttest::PrintPixel("shown back", 110, 110) + hosttest::PrintPixel("shown logo", 170, 110) +
            hosttest::PrintPixel("shown flat", 32, 32);
    code += Print("activity removed", R"( S_PUSH "title" PUSHGLOBALPAGE PUSH 1 REF CALLHLL "PartsEngine" "RemoveActivity" void)");
    code += Print("left", R"( S_PUSH "title" CALLHLL "PartsEngine" "ExistsActivity" void)");
    code += hosttest::DrawFrames(1);
    code += Print("captured again", capture);
    code += hosttest::PrintPixel("removed back", 110, 110) + hosttest::PrintPixel("removed logo", 170, 110) +
            hosttest::PrintPixel("removed flat", 32, 32);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"activity 1", "flat loaded 1", "sought 1", "captured 1", "activity removed 1", "left 0",
                             "captured again 1"})
        EXPECT_NE(output.find(hosttest::Notice(line)), std::string::npos) << line << "\n" << output;
    EXPECT_GT(PrintedNumber(output, "logo number"), 0);
    ExpectColour(output, "shown back", kBack);
    ExpectColour(output, "shown logo", kLogo);
    ExpectColour(output, "shown flat", hosttest::kSecondFlatColour);
    EXPECT_EQ(PrintedNumber(output, "removed back") & 0xFFFFFF, 0) << output;
    EXPECT_EQ(PrintedNumber(output, "removed logo") & 0xFFFFFF, 0);
    ExpectColour(output, "removed flat", hosttest::kSecondFlatColour);
}

} // namespace
