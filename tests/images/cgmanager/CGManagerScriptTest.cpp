/*
 * Runs a small assembled script whose library calls ask the CG manager about one archived picture
 * and about a name that is in no archive, then compares the machine's globals with a table. The
 * code, the library list and the globals table go together, because the code addresses a global by
 * its position in that table. The order of setup matters: the machine makes the folder, the
 * archive is written there and the manager started, and then the script runs.
 */
#include "images/ImagesLibraries.h"
#include "tests/images/cgmanager/CGManagerFixture.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"

namespace {

using imagetest::Bytes;
using imagetest::CGManagerTest;

TEST_F(CGManagerTest, TheScriptAsksWhetherACGExistsAndWhatItIs)
{
    images::RegisterHLLLibraries();
    testsupport::SScriptProgram program;
    // Each global is addressed by number: a reference to it is pushed first, and ASSIGN stores the
    // call's result there. Globals 6 and 7 get 256 and 512 beforehand so that a write to their low
    // byte alone can be told from a write to the whole value, and 13 gets 77 so that any write by
    // the failing call would show.
    program.code = R"(main:
        PUSHGLOBALPAGE PUSH 0 S_PUSH "face" CALLHLL "CGManager" "CGExists" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 S_PUSH "none" CALLHLL "CGManager" "CGExists" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 6 PUSH 256 ASSIGN POP
        PUSHGLOBALPAGE PUSH 7 PUSH 512 ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 S_PUSH "face" PUSHGLOBALPAGE PUSH 3 PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 5
            PUSHGLOBALPAGE PUSH 6 PUSHGLOBALPAGE PUSH 7 CALLHLL "CGManager" "GetCGInfo" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 13 PUSH 77 ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 S_PUSH "none" PUSHGLOBALPAGE PUSH 13 PUSHGLOBALPAGE PUSH 13 PUSHGLOBALPAGE PUSH 13
            PUSHGLOBALPAGE PUSH 13 PUSHGLOBALPAGE PUSH 13 CALLHLL "CGManager" "GetCGInfo" void ASSIGN POP
        S_PUSH "face" PUSHGLOBALPAGE PUSH 9 PUSHGLOBALPAGE PUSH 10 CALLHLL "CGManager" "GetCGSize" void
        PUSHGLOBALPAGE PUSH 11 S_PUSH "face" CALLHLL "CGManager" "GetCGWidth" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 12 S_PUSH "face" CALLHLL "CGManager" "GetCGHeight" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 14 S_PUSH "none" CALLHLL "CGManager" "GetCGWidth" void ASSIGN POP
        CALLHLL "system" "Peek" void
    )";
    program.libraries = R"("system", "CGManager")";
    // The position is the index used in the code: "exists" is 0, "sizeW" 9, "untouched" 13 and
    // "noWidth" 14.
    program.tables = "globals { bool exists, bool missing, bool info, int width, int height, int bits, bool color, "
                     "bool alpha, bool noInfo, int sizeW, int sizeH, int w, int h, int untouched, int noWidth }";
    testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
    // The machine runs in a start folder of its own, where the archive goes.
    m_gameFolder = &machine.Folder();
    // A picture with alpha and no colour, so the two flags differ and a swap of them would be
    // noticed.
    ISurface* picture = imagetest::Pattern(21, 9, false, true);
    Start({{"face.qnt", cgtool::WriteQNT(picture)}});
    picture->Release();
    ASSERT_TRUE(machine.Initialize());
    EXPECT_TRUE(machine.VM().RunUntilMessagePump());
    // Reports()[0] is evaluated only when the assertion fails, so an empty list is not indexed.
    ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];

    const int expected[] = {1, 0, 1, 21, 9, 32,
                            // the flags land in the low byte: colour 0 over 256, alpha 1 over 512
                            256, 513, 0, 21, 9, 21, 9,
                            // a CG found nowhere writes nothing
                            77, 0};
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(machine.Global(i), expected[i]) << "global " << i;
}

} // namespace
