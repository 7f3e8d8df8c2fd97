/*
 * Plays one small script program twice in a game process and checks that the message log comes
 * back from the save file in its old order. The script chooses its branch by a global counter:
 * zero means log, save and count up, anything else means load and list. The script reports through
 * the system library's Error call, and the test looks for those notices in the process output. The
 * second run depends on the file the first one wrote, so the order of the runs matters.
 */
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

namespace {

using hosttest::Notice;

// The first run logs three entries and keeps the log's image in a global
// save (a global goes into its group's file under its second name); the
// second run loads it back and tells the lines.
TEST(ADVLogListGame, TheLogTravelsInTheScriptsSaveData)
{
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "ZuroraraADVLogList")";
    // The code below reaches the globals by position: 0 is runs, 1 image, 2 count and 3 entry.
    // Reordering them breaks the script. Only the first two belong to the saved group, so entry
    // starts from zero in the second run.
    program.tables = R"(
        objgroups { "log" }
        globals { int runs second "runs" group 0, array<int> image second "image" group 0, int count, int entry }
    )";
    // The counter is raised before GroupSave, so the file holds 1 and the next GroupLoad leads to
    // second_run. SaveLog likewise has to fill the image before the group is written.
    program.code = R"(
        main:
            S_PUSH "advlog" S_PUSH "log.sav" S_PUSH "log" PUSHGLOBALPAGE PUSH 2
            CALLHLL "system" "GroupLoad" void POP
            PUSHGLOBALPAGE PUSH 0 REF
            JUMP_IF_NONZERO second_run
            S_PUSH "It is morning." S_PUSH "Aki" CALLHLL "ZuroraraADVLogList" "AppendLogText" void
            S_PUSH "The bell rings." S_PUSH "" CALLHLL "ZuroraraADVLogList" "AppendLogText" void
            S_PUSH "Let us go." S_PUSH "Ren" CALLHLL "ZuroraraADVLogList" "AppendLogText" void
            CALLHLL "ZuroraraADVLogList" "CommitLogEntry" void
            S_PUSH "saved %d"
            PUSHGLOBALPAGE PUSH 1 REF CALLHLL "ZuroraraADVLogList" "SaveLog" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 0 INC
            S_PUSH "advlog" S_PUSH "log.sav" S_PUSH "log" PUSHGLOBALPAGE PUSH 2
            CALLHLL "system" "GroupSave" void POP
            JUMP done
        second_run:
            S_PUSH "loaded %d"
            PUSHGLOBALPAGE PUSH 1 REF CALLHLL "ZuroraraADVLogList" "LoadLog" void
            S_MOD 2 CALLHLL "system" "Error" string DeletePage
        line_loop:
            PUSHGLOBALPAGE PUSH 3 REF CALLHLL "ZuroraraADVLogList" "GetLogEntryCount" void LT
            JUMP_IF_ZERO done
            S_PUSH "line: %s"
            PUSHGLOBALPAGE PUSH 3 REF PUSH 0 CALLHLL "ZuroraraADVLogList" "GetLogLine" void
            S_MOD 4 CALLHLL "system" "Error" string DeletePage
            PUSHGLOBALPAGE PUSH 3 INC
            JUMP line_loop
        done:
            PUSH 0 CALLHLL "system" "Exit" void
        pump:
            CALLHLL "system" "Peek" void
            JUMP pump
    )";
    hosttest::CGameProcess game;
    game.WriteStartIni("LogListGame");
    game.WriteScript(testsupport::ScriptProgram(program));
    // Zero is the code the script passes to Exit. A failed first run ends the test here, as the
    // second would have nothing to load.
    ASSERT_EQ(game.Run({"-C=1"}), 0);
    ASSERT_NE(game.Output().find(Notice("saved 1")), std::string::npos) << game.Output();
    ASSERT_EQ(game.Run({"-C=1"}), 0);
    const std::string output = game.Output();
    ASSERT_NE(output.find(Notice("loaded 1")), std::string::npos) << output;
    const std::size_t first = output.find(Notice("line: It is morning."));
    const std::size_t second = output.find(Notice("line: The bell rings."));
    const std::size_t third = output.find(Notice("line: Let us go."));
    // A missing line gives npos, the largest value, which could pass as the later one in the order
    // checks below, so each position is checked first.
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(second, std::string::npos) << output;
    ASSERT_NE(third, std::string::npos) << output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

} // namespace
