// A script of the real program makes a 3-D layer part, places the layer's
// camera, sets its projection and settings, prints what the layer answers,
// saves the parts state, spoils the camera, loads the state back and
// prints again: the two prints are the same. The model engine steps the
// layers every frame meanwhile.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hosttest::Notice;

// Globals: 0 layer, 1-3 x y z, 4-5 screen x y, 6-11 a segment, 12 the state.
std::string PrintLayer(const std::string& label)
{
    // A std::string, so that the literals and numbers below can be appended to it. It pushes the
    // layer's value, with REF.
    const auto layer = std::string(" PUSHGLOBALPAGE PUSH 0 REF");
    // Places to write to, as page and index without REF: refs(1, 3) stands for globals 1, 2 and 3.
    const auto refs = [](int first, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " PUSHGLOBALPAGE PUSH " + std::to_string(first + i);
        return text;
    };
    // Writes one line with a placeholder for each global, %f for type 3 and %d otherwise.
    // print("screen", 4, 2, 2) makes "before screen %d %d" and fills it from globals 4 and 5.
    const auto print = [&](const std::string& what, int first, int count, int type) {
        std::string text = " S_PUSH \"" + label + " " + what;
        for (int i = 0; i < count; ++i)
            text += type == 3 ? " %f" : " %d";
        text += "\"";
        for (int i = 0; i < count; ++i)
            text += " PUSHGLOBALPAGE PUSH " + std::to_string(first + i) + " REF S_MOD " + std::to_string(type);
        return text + " CALLHLL \"system\" \"Error\" string DeletePage\n";
    };
    std::string code;
    // The three axes share globals 1 to 3, so each is printed before the next call overwrites it.
    for (const auto& [name, number] : {std::pair{"GetCameraAxisX", "x"}, std::pair{"GetCameraAxisY", "y"},
                                       std::pair{"GetCameraAxisZ", "z"}}) {
        code += layer + refs(1, 3) + " CALLHLL \"VuzaEngine\" \"" + name + "\" void POP\n";
        code += print(std::string("axis ") + number, 1, 3, 3);
    }
    // The point has the camera's own y and z and lies 50 units away along x, as 1.5 - 50 = -48.5.
    // It is written out here, so moving the camera in the test moves the point within the view.
    code += layer + " F_PUSH -48.5 F_PUSH 2.0 F_PUSH -3.0" + refs(4, 2) +
            " CALLHLL \"VuzaEngine\" \"GetScreenPosition\" void POP\n";
    code += print("screen", 4, 2, 2);
    // Takes the place (100, 50), inside the 640 by 480 viewport, and fills globals 6 to 11 with
    // six floats.
    code += layer + " PUSH 100 PUSH 50" + refs(6, 6) + " CALLHLL \"VuzaEngine\" \"GetScreenSegment\" void POP\n";
    code += print("segment", 6, 6, 3);
    // Three axes, one screen position and one segment: five lines for each label, the number the
    // test expects to find again.
    return code;
}

TEST(Engine3DLayerGame, ALayerComesBackFromThePartsStateAsItWasSaved)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("LayerGame");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService")";
    // The position in this list is the number the script uses: x, y, z are 1 to 3, sx and sy 4 and
    // 5, a to f 6 to 11 and the saved state 12.
    program.tables = "globals { int layer, float x, float y, float z, int sx, int sy, float a, float b, float c, "
                     "float d, float e, float f, array<int> state }";
    // The projection and the viewport both use 640 by 480. The angle of 450 is above 360, so the
    // saved camera also has an angle beyond one full turn.
    std::string code = R"(main:
 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 1.5 F_PUSH 2.0 F_PUSH -3.0 CALLHLL "VuzaEngine" "SetCameraPosition" void POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 450.0 CALLHLL "VuzaEngine" "SetCameraAngleY" void POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH -10.0 CALLHLL "VuzaEngine" "SetCameraAngleX" void POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 640.0 F_PUSH 480.0 F_PUSH 1.0 F_PUSH 100.0 F_PUSH 60.0 CALLHLL "VuzaEngine" "SetCameraProjection" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 0 PUSH 0 PUSH 640 PUSH 480 CALLHLL "VuzaEngine" "SetViewport" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 1 CALLHLL "VuzaEngine" "SetShadowSwitch" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 2 PUSH 1 CALLHLL "VuzaEngine" "SetSettingsMapValue" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 3 F_PUSH 0.5 CALLHLL "VuzaEngine" "SetLightParam" void POP
 S_PUSH "layer %d" PUSHGLOBALPAGE PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += PrintLayer("before");
    code += hosttest::DrawFrames(2);
    // The order matters: the state is saved, then the position and one angle are set to zero, then
    // the state is loaded. Without the zeros in between, the second print would agree even if the
    // load did nothing. The layer's number is fetched again because the load may have given the
    // part another one.
    code += R"( S_PUSH "model %d" CALLHLL "ZudodoModelEngine" "UpdateModels" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
 S_PUSH "saved %d" PUSHGLOBALPAGE PUSH 12 REF CALLHLL "PartsEngine" "SavePartsState" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 0.0 F_PUSH 0.0 F_PUSH 0.0 CALLHLL "VuzaEngine" "SetCameraPosition" void POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 0.0 CALLHLL "VuzaEngine" "SetCameraAngleY" void POP
 S_PUSH "loaded %d" PUSHGLOBALPAGE PUSH 12 REF CALLHLL "PartsEngine" "LoadPartsState" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    code += PrintLayer("after");
    code += hosttest::DrawFrames(2);
    // The second of the two "model" lines. It shows that the model engine still steps after the
    // load.
    code += R"( S_PUSH "model %d" CALLHLL "ZudodoModelEngine" "UpdateModels" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"layer 0", "saved 1", "loaded 1", "before screen"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // A call that left the screen globals at zero would print the same line before and after, and
    // the comparison below would pass. This rules that out.
    EXPECT_EQ(output.find("before screen 0 0"), std::string::npos) << output;
    // Every line printed before the save is printed again after the load.
    EXPECT_EQ(hosttest::ExpectPrintedAgain(output), 5) << output;
    // Counts the places where "model 1" occurs, moving one character on after each match. Both
    // UpdateModels results must be 1, the one before the save and the one after the load; a single
    // "model 0" would leave the count at 1.
    std::size_t models = 0;
    for (std::size_t at = 0; (at = output.find("model 1", at)) != std::string::npos; ++at)
        ++models;
    EXPECT_EQ(models, 2u) << output;
}

// A layer part drawing at mode 2 with shadows and ambient occlusion on
// runs frames; the histogram of its empty scene holds only the clear
// colour's bytes, three for every pixel of the view.
TEST(Engine3DLayerGame, AnEmptyLayersHistogramCountsTheClearColour)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("HistogramGame");
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService")";
    // Here counts is global 1, bin 2 and sum 3. The script sets neither bin nor sum before the
    // loop, which relies on both starting at 0.
    program.tables = "globals { int layer, array<int> counts, int bin, int sum }";
    // The small viewport of 64 by 48 fixes the totals checked at the end, so a change of its size
    // must be made there too.
    std::string code = R"(main:
 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 0 REF F_PUSH 64.0 F_PUSH 48.0 F_PUSH 1.0 F_PUSH 100.0 F_PUSH 45.0 CALLHLL "VuzaEngine" "SetCameraProjection" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 0 PUSH 0 PUSH 64 PUSH 48 CALLHLL "VuzaEngine" "SetViewport" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 1 CALLHLL "VuzaEngine" "SetShadowSwitch" void POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 1 CALLHLL "VuzaEngine" "SetSettingsW7" void POP
 S_PUSH "mode %d" PUSHGLOBALPAGE PUSH 0 REF PUSH 2 CALLHLL "VuzaEngine" "SetLayerDrawMode" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
)";
    // The frames come after the settings and before the histogram, so that there is a drawn
    // picture to count.
    code += hosttest::DrawFrames(3);
    // Adds up the bins 0 to 255 in global 3, then prints bin 0 by itself. GetLayerHistogram has to
    // give the array its 256 entries, as the script never resizes it.
    code += R"( S_PUSH "histogram %d" PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 1 REF CALLHLL "VuzaEngine" "GetLayerHistogram" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
sum_loop:
 PUSHGLOBALPAGE PUSH 2 REF PUSH 256 LT
 JUMP_IF_ZERO sum_done
 PUSHGLOBALPAGE PUSH 3 PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 2 REF REF PLUSA POP
 PUSHGLOBALPAGE PUSH 2 INC
 JUMP sum_loop
sum_done:
 S_PUSH "sum %d" PUSHGLOBALPAGE PUSH 3 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
 S_PUSH "black %d" PUSHGLOBALPAGE PUSH 1 REF PUSH 0 REF S_MOD 2 CALLHLL "system" "Error" string DeletePage
)";
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    // Three bytes for each of 64 x 48 = 3072 pixels make 9216. The sum and bin 0 must both reach
    // it, which leaves nothing for the other bins: one byte of another value would lower bin 0 to
    // 9215 and leave the sum as it is.
    const std::string pixels = std::to_string(3 * 64 * 48);
    // A braced list in a range for needs one type throughout, so the two plain literals are
    // wrapped in std::string to match the joined ones.
    for (const std::string& line : {std::string("mode 1"), std::string("histogram 1"), "sum " + pixels,
                                    "black " + pixels})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

} // namespace
