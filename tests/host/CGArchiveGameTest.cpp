/*
 * Runs the game as a separate process on one small script and judges it by its exit code and
 * printed lines. The script asks the CG manager for the width of "face", prints it and exits.
 * Three cases differ only in codeCG.obk: a real archive packed on the spot, a file of plain text,
 * and none at all. The width tells whether the CG was found, and the archive notice tells whether
 * a failed load was reported.
 */
#include "tests/host/GameProcess.h"

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "tests/support/ScriptProgram.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

namespace {

using hosttest::CGameProcess;
using hosttest::Notice;

// "CGOBKファイルの読み込みに失敗しました"
const std::string kNoArchive = "CGOBK\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82"
                               "\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// The game shows the width the CG manager gives of "face", then ends.
std::string WidthProgram()
{
    testsupport::SScriptProgram program;
    // The global's page and index go on the stack before the call, so that ASSIGN finds them
    // beneath the result. Control falls from Exit into the pump loop, so the script does not run
    // off its end if Exit returns.
    program.code = R"(
        main:
            PUSHGLOBALPAGE PUSH 0 S_PUSH "face" CALLHLL "CGManager" "GetCGWidth" void ASSIGN POP
            S_PUSH "width " PUSHGLOBALPAGE PUSH 0 CALLHLL "Int" "String" string S_ADD
            CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    program.libraries = R"("system", "CGManager", "Int")";
    program.tables = "globals { int width }";
    return testsupport::ScriptProgram(program);
}

TEST(CGArchiveGame, TheGameReadsItsCGsFromTheArchive)
{
    CreateSurfaceFactory();
    // Width and height differ and neither is 0, so "width 21" can come only from this picture's
    // width.
    ISurface* face = surfacefactory::CreateSurface(21, 9, true, true);
    const std::vector<std::uint8_t> qnt = cgtool::WriteQNT(face);
    face->Release();
    // The QNT bytes are in a vector of their own by now, so the surface and then its factory can
    // go.
    DestroySurfaceFactory();
    std::vector<std::uint8_t> archive;
    std::string error;
    // The entry is "face.qnt" while the script asks for "face": the lookup goes without the
    // extension.
    ASSERT_TRUE(obkpack::BuildOBKImage({{"face.qnt", qnt}}, {}, archive, error)) << error;

    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(WidthProgram());
    game.WriteGameFile("codeCG.obk", std::string(archive.begin(), archive.end()));
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    EXPECT_NE(game.Output().find(Notice("width 21")), std::string::npos) << game.Output();
    EXPECT_EQ(game.Output().find(kNoArchive), std::string::npos);
}

TEST(CGArchiveGame, ADamagedArchiveIsReportedAndTheGameRunsOn)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(WidthProgram());
    game.WriteGameFile("codeCG.obk", "not an archive");
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    EXPECT_NE(game.Output().find(Notice(kNoArchive)), std::string::npos) << game.Output();
    // Width 0 with exit code 0 shows that the script still ran after the failed load.
    EXPECT_NE(game.Output().find(Notice("width 0")), std::string::npos) << game.Output();
}

TEST(CGArchiveGame, AGameWithoutACGArchiveRunsWithoutOne)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(WidthProgram());
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    // A missing archive gives the same width 0 as a damaged one, but no notice.
    EXPECT_EQ(game.Output().find(kNoArchive), std::string::npos);
    EXPECT_NE(game.Output().find(Notice("width 0")), std::string::npos) << game.Output();
}

} // namespace
