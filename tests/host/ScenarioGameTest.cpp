/*
 * Runs the real program on a small scenario and reads back, from what it prints, which lines it
 * loaded. One script serves every test: it loads the function "first", prints the kind and text of
 * each line, and exits. The tests differ in where "first" comes from: the packed archive alone, or
 * an archive with a text copy under DebugData beside it. The archive is written in each case, so a
 * copy has to win over it to be seen.
 */
#include "tests/host/GameProcess.h"

#include "adventure/advengine/ADVEngineTexts.h"
#include "foundation/formatter/FormatString.h"
#include "platform/HostPath.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptProgram.h"
#include "tools/scenario/ScenarioWriter.h"

#include <gtest/gtest.h>

namespace {

using hosttest::CGameProcess;
using hosttest::Notice;
namespace texts = advengine::texts;

// The game loads the scenario function "first" and tells each line's kind
// and text, then ends.
std::string WalkProgram()
{
    testsupport::SScriptProgram program;
    // Local 0 is the line index, checked against GetLineCount before each pass, so a function
    // without lines prints nothing. The format takes the kind first and the text second, with
    // S_MOD 2 for the number and S_MOD 4 for the string. Should Exit return, control falls into
    // pump, which keeps calling Peek instead of running off the end of main.
    program.code = R"(
        main:
            S_PUSH "first" CALLHLL "ADVEngine" "LoadScenarioFunction" void POP
            PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
        walk:
            PUSHLOCALPAGE PUSH 0 REF CALLHLL "ADVEngine" "GetLineCount" void LT
            JUMP_IF_ZERO walked
            S_PUSH "line %d %s"
            PUSHLOCALPAGE PUSH 0 REF CALLHLL "ADVEngine" "GetLineKind" void S_MOD 2
            PUSHLOCALPAGE PUSH 0 REF CALLHLL "ADVEngine" "GetLineText" void S_MOD 4
            CALLHLL "system" "Error" string DeletePage
            PUSHLOCALPAGE PUSH 0 INC
            JUMP walk
        walked:
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    program.libraries = R"("system", "ADVEngine")";
    program.mainLocals = "int i";
    return testsupport::ScriptProgram(program);
}

// A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// the test as well.
void WriteArchive(const CGameProcess& game)
{
    std::vector<scenariotool::SCompiledFunction> functions;
    scenariotool::Bytes archive;
    std::string error;
    ASSERT_TRUE(scenariotool::CompileText("void first() { 'packed' { Go(1); } }\n", functions, error)) << error;
    ASSERT_TRUE(scenariotool::PackScenarioArchive(functions, archive, error)) << error;
    game.WriteGameFile("codeSF.obk", std::string(archive.begin(), archive.end()));
}

TEST(ScenarioGame, TheGameWalksTheLinesOfItsScenarioArchive)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScript(WalkProgram());
    ASSERT_NO_FATAL_FAILURE(WriteArchive(game));
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    // The one source line comes back as separate lines, the braces being lines of their own. Each
    // is searched for alone, so their order is not checked.
    for (const char* line : {"line 2 'packed'", "line 4 {", "line 1 Go(1);", "line 5 }"})
        EXPECT_NE(game.Output().find(Notice(line)), std::string::npos) << line << "\n" << game.Output();
}

TEST(ScenarioGame, InDebugModeAnEditedCopyComesFirst)
{
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(WalkProgram());
    ASSERT_NO_FATAL_FAILURE(WriteArchive(game));
    game.Folder().MakeHostFolder("game/DebugData/01_First/SF");
    game.WriteGameFile("DebugData/01_First/SF/first.txt", "void first() { 'edited' }\n");
    EXPECT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    EXPECT_NE(game.Output().find(Notice("line 2 'edited'")), std::string::npos) << game.Output();
    // The copy replaces the packed function rather than adding to it.
    EXPECT_EQ(game.Output().find("packed"), std::string::npos) << game.Output();
}

TEST(ScenarioGame, ASyntaxErrorInTheCopyShowsItsBoxAndOpensTheEditor)
{
    testsupport::CFakeDesktopOpener editor("scenario-editor");
    CGameProcess game;
    game.WriteStartIni("Game");
    game.WriteScriptWithDebug(WalkProgram());
    ASSERT_NO_FATAL_FAILURE(WriteArchive(game));
    game.Folder().MakeHostFolder("game/DebugData/01_First/SF");
    // The call "Go 1;" on the third line lacks its opening bracket, hence the kCallNoOpen text in
    // the box and the "/l", "3" given to the editor.
    game.WriteGameFile("DebugData/01_First/SF/first.txt", "void first() {\n 'a'\n  Go 1;\n}\n");
    EXPECT_EQ(game.Run({"-C=1"}, {"MEREL_SCENARIO_EDITOR=" + editor.Folder() + "/scenario-editor"}), 0)
        << game.Output();
    // The box shows the path in the engine's form, with backslashes, while the editor is handed
    // the host's path to the same file.
    const std::string path = platform::ToEnginePath(game.GameHostPath()) + "\\DebugData\\01_First\\SF\\first.txt";
    const std::string box = FormatString(texts::kBoxHeader, path.c_str()) + FormatString(texts::kBoxFunction, "first") +
                            FormatString(texts::kBoxError, texts::kCallNoOpen) + texts::kBoxFooter;
    EXPECT_NE(game.Output().find(Notice(box, "ShowMessage")), std::string::npos) << game.Output();
    const auto runs = editor.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"/l", "3", "/cl", "3",
                                                 game.GameHostPath("DebugData/01_First/SF/first.txt")}));
}

} // namespace
