// Debug mode as a game sees it: on with a valid "code.DebugA" beside the
// script, off without one, and start-up ended by one that does not fit.
#include "tests/host/GameProcess.h"

#include "host/ProgramEntry.h"

#include "tests/support/AinFixture.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

namespace {

using hosttest::CGameProcess;
using hosttest::Notice;

// Prints whether debug mode is on and what an EX text naming the tool's
// constant "::LIMIT" reads, then ends.
std::string Program()
{
    testsupport::SScriptProgram program;
    program.libraries = "\"system\", \"EXWriter\"";
    // Global 0 is the EX handle and global 1 receives the text. LIMIT stands in the constants
    // table, and the EX text can name it only when the game has the debug file.
    program.tables = "globals { int handle, string text }\nconstants { int LIMIT = 12 }";
    // Each step prints a line of its own, so a test can tell how far the script came. LoadText's
    // result is printed as "constant 0" or "constant 1", and GetText then fills global 1 for the
    // last line. With debug information "limit = ::LIMIT" comes back as "limit = 12".
    program.code = R"(
        main:
            S_PUSH "debug %b" CALLHLL "system" "IsDebugMode" void S_MOD 48
            CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 0 CALLHLL "EXWriter" "Create" void ASSIGN POP
            S_PUSH "constant %d" PUSHGLOBALPAGE PUSH 0 REF S_PUSH "limit = ::LIMIT"
            CALLHLL "EXWriter" "LoadText" void S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 1 REF CALLHLL "EXWriter" "GetText" void POP
            S_PUSH "text %s" PUSHGLOBALPAGE PUSH 1 REF PAGE_COPY S_MOD 4
            CALLHLL "system" "Error" string DeletePage
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    return testsupport::ScriptProgram(program);
}

// Both games run the same script and differ only in whether its debug file is written beside it.
// Without the file the script still ends with exit code 0, but the text with "::LIMIT" does not
// load.
TEST(DebugModeGame, OffWithoutTheFileAndOnWithIt)
{
    CGameProcess plain;
    plain.WriteStartIni("Game");
    plain.WriteScript(Program());
    EXPECT_EQ(plain.Run({"-C=1"}), 0);
    EXPECT_NE(plain.Output().find(Notice("debug false")), std::string::npos) << plain.Output();
    EXPECT_NE(plain.Output().find(Notice("constant 0")), std::string::npos) << plain.Output();

    CGameProcess debug;
    debug.WriteStartIni("Game");
    debug.WriteScriptWithDebug(Program());
    EXPECT_EQ(debug.Run({"-C=1"}), 0);
    const std::string output = debug.Output();
    EXPECT_NE(output.find(Notice("debug true")), std::string::npos) << output;
    EXPECT_NE(output.find(Notice("constant 1")), std::string::npos) << output;
    // Searched for without Notice, so only the start of the line counts and whatever GetText gives
    // after the 12 does not matter.
    EXPECT_NE(output.find("text limit = 12"), std::string::npos) << output;
    EXPECT_NE(output.find("mainsystem: shutdown done"), std::string::npos);
}

// Covers two failures: a well-formed file that belongs to another script, and a file that cannot
// be read. Both must end with kExitStartFailed before the script prints its first line, "debug
// ...".
TEST(DebugModeGame, AFileThatDoesNotFitEndsStartUp)
{
    // "VMの初期化に失敗しました"
    const std::string vmFailed = "VM\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
    CGameProcess other;
    other.WriteStartIni("Game");
    other.WriteScript(Program());
    // A script of one function more than the game's.
    testsupport::SScriptProgram more;
    const std::string code = "main: RETURN\n" + std::string(testsupport::kFibCode);
    more.code = code;
    more.functions = testsupport::kFibFunction;
    // Assembling yields the code and its debug information together. Only the debug half is
    // written, so the game's own code meets information that describes the extra function too.
    const testsupport::SAssembledScript fewer = testsupport::AssembleAinWithDebug(testsupport::ScriptProgram(more));
    other.WriteGameFile("code.DebugA", std::string(fewer.debug.begin(), fewer.debug.end()));
    EXPECT_EQ(other.Run({"-C=1"}), host::kExitStartFailed);
    EXPECT_NE(other.Output().find(Notice(vmFailed)), std::string::npos) << other.Output();
    EXPECT_EQ(other.ExitReason(), "merel: start-up failed: the debug information does not match the code file");
    // The script's first line begins with "debug ", so its absence shows that no script code ran.
    EXPECT_EQ(other.Output().find("debug "), std::string::npos);

    CGameProcess damaged;
    damaged.WriteStartIni("Game");
    damaged.WriteScript(Program());
    // Only five bytes, so here reading the file fails, before there is anything to compare with
    // the code.
    damaged.WriteGameFile("code.DebugA", "JDBG\x07");
    EXPECT_EQ(damaged.Run({"-C=1"}), host::kExitStartFailed);
    // The literals below are split after some escapes because a hex escape takes in every hex
    // digit that follows: written together, \x83 and the letter f would be read as one escape.
    const std::string output = damaged.Output();
    // "デバッグ情報ファイル【 ... 】の読み込みに失敗しました"
    EXPECT_NE(output.find("\x83" "f\x83o\x83" "b\x83O\x8F\xEE\x95\xF1\x83t\x83@\x83" "C\x83\x8B\x81y "), std::string::npos)
        << output;
    // The message is checked in two pieces, up to the opening bracket and from the file name on,
    // so the folder printed between them can be any.
    EXPECT_NE(output.find("code.DebugA \x81z\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s"),
              std::string::npos);
    EXPECT_EQ(output.find("debug "), std::string::npos);
}

} // namespace
