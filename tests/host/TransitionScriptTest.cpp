// A script runs screen transitions of each kind of flat effect through the
// sprite engine's library, in the real program.

#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hosttest::Notice;

// For each type the generated script calls begin, step and end in that order, before the next type
// starts, so no two transitions overlap.
TEST(TransitionScript, EachFlatEffectBeginsStepsToTheEndAndEnds)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("Transitions");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "RiriduriSpriteEngine" {
        int FrameUpdate(), float GetFPS(), bool BeginTransition(int), bool StepTransition(float),
        bool EndTransition() })";
    // Each call's answer is shown as a notice: "<type> begin 1", "<type>
    // step 1", "<type> end 1".
    std::string code = "main:\n CALLHLL \"RiriduriSpriteEngine\" \"FrameUpdate\" void POP\n";
    // Six types with three calls each make eighteen notices to look for.
    const int types[] = {7, 14, 20, 43, 45, 57};
    for (int type : types) {
        const std::string t = std::to_string(type);
        // For type 7 this pushes "7 begin %d" and then the argument 7. The format goes first so
        // that the call's answer lands above it, ready for S_MOD.
        code += " S_PUSH \"" + t + " begin %d\" PUSH " + t +
                " CALLHLL \"RiriduriSpriteEngine\" \"BeginTransition\" void"
                " S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
        code += " S_PUSH \"" + t + " step %d\" F_PUSH 1.0 CALLHLL \"RiriduriSpriteEngine\" \"StepTransition\" void"
                " S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
        code += " S_PUSH \"" + t + " end %d\" CALLHLL \"RiriduriSpriteEngine\" \"EndTransition\" void"
                " S_MOD 2 CALLHLL \"system\" \"Error\" string DeletePage\n";
    }
    // The exit code 0 is what the check on Run expects. The pump loop keeps the script from
    // running past its last instruction if Exit returns.
    code += " PUSH 0 CALLHLL \"system\" \"Exit\" void\npump:\n CALLHLL \"system\" \"Peek\" void\n JUMP pump\n";
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    // A failed run stops the test here, before eighteen missing notices are reported.
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (int type : types)
        for (const char* step : {" begin 1", " step 1", " end 1"})
            EXPECT_NE(output.find(Notice(std::to_string(type) + step)), std::string::npos)
                << "type " << type << step << "\n" << output;
}

} // namespace
