// A script of the real program fills a 3-D layer: it loads a model and a
// ground from the game's 3-D archive on the worker, waits for them, prints
// what the model holds, builds a second model from arrays, saves the parts
// state, spoils the instances, loads the state back and prints their names
// and positions again: the two prints are the same. A second script walks a
// boned model in a looped motion until it wraps and moves it over a room's
// floor to a wall, then asks for a path.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/InstanceArchive.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

namespace {
namespace instancegame {

namespace archive = testsupport::instancearchive;

// Globals: 0 layer, 1 hero, 2 ground, 3 built, 4-9 six floats, 10 a name,
// 11 the state, 12-14 x y z, 15-17 red green blue, 18 a counter.
const std::string kLayer = " PUSHGLOBALPAGE PUSH 0 REF";

// Pushes two values, the layer's number and then the instance's, which open the argument list of
// the instance calls below. Instance(2) reads globals 0 and 2, so both must have been assigned
// before the code runs.
std::string Instance(int global)
{
    return kLayer + " PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF";
}

// Pushes page and index pairs with no REF after them, so a call gets places to write to, not
// values. Refs(4, 3) names globals 4, 5 and 6.
std::string Refs(int first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " PUSHGLOBALPAGE PUSH " + std::to_string(first + i);
    return text;
}

// "<label> %f ..." of the six floats from global 4 on.
std::string PrintFloats(const std::string& label, int count)
{
    // The placeholders come first and the values after them, one S_MOD for each, so both loops
    // must run the same number of times. The 4 below is fixed: a script that uses this helper
    // keeps its floats from global 4 on, which is why the second test declares an unused global 3.
    std::string text = " S_PUSH \"" + label;
    for (int i = 0; i < count; ++i)
        text += " %f";
    text += "\"";
    for (int i = 0; i < count; ++i)
        text += " PUSHGLOBALPAGE PUSH " + std::to_string(4 + i) + " REF S_MOD 3";
    return text + " CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// The value is code that leaves one value on the stack for S_MOD, and the type must suit both it
// and the label's placeholder. The uses here pass 2 with counts, 3 with %f, 4 with strings and 48
// with the results of calls such as LoadInstance.
std::string Print(const std::string& label, const std::string& value, int type)
{
    return " S_PUSH \"" + label + "\"" + value + " S_MOD " + std::to_string(type) +
           " CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// The arguments are pushed before the call, in the order of the text. A value stays on the stack
// afterwards, even though the call is written with void: callers either add POP or hand the result
// to Print or an ASSIGN.
std::string Call(const std::string& arguments, const std::string& function)
{
    return arguments + " CALLHLL \"VuzaEngine\" \"" + function + "\" void";
}

// Names and positions of the three instances.
std::string PrintPlaces(const std::string& label)
{
    // Two lines for each of three instances make the six that the test expects to find again after
    // the load. Global 10 and globals 4 to 6 are reused in each round, so each answer is printed
    // before the next call overwrites it. PAGE_COPY gives the formatting a copy of the name.
    std::string code;
    for (int global : {1, 2, 3}) {
        const std::string which = label + " " + std::to_string(global);
        code += Call(Instance(global) + " PUSHGLOBALPAGE PUSH 10 REF", "GetInstanceName") + " POP\n";
        code += Print(which + " name %s", " PUSHGLOBALPAGE PUSH 10 REF PAGE_COPY", 4);
        code += Call(Instance(global) + Refs(4, 3), "GetInstancePos") + " POP\n";
        code += PrintFloats(which + " at", 3);
    }
    return code;
}

// Polls IsInstanceLoading and runs UpdateModels once per round until the answer is zero. The label
// names two jump targets, itself and itself with "_done", so each use in one script needs a label
// of its own.
std::string WaitFor(int global, const std::string& label)
{
    return label + ":\n" + Call(Instance(global), "IsInstanceLoading") + " JUMP_IF_ZERO " + label +
           "_done\n CALLHLL \"ZudodoModelEngine\" \"UpdateModels\" void POP\n JUMP " + label + "\n" + label +
           "_done:\n";
}

// Assigns one element of the array held by a global. The array must already have been resized to
// more than index elements. The value is written with six decimals, 1.0f as 1.000000, and POP
// drops what F_ASSIGN leaves.
std::string SetFloat(int global, int index, float value)
{
    return " PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF PUSH " + std::to_string(index) + " F_PUSH " +
           std::to_string(value) + " F_ASSIGN POP\n";
}

// The same for an array of integers, with PUSH and ASSIGN in place of their float forms.
std::string SetInt(int global, int index, int value)
{
    return " PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF PUSH " + std::to_string(index) + " PUSH " +
           std::to_string(value) + " ASSIGN POP\n";
}

TEST(Engine3DInstanceGame, InstancesComeBackFromThePartsStateAsTheyWereSaved)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("InstanceGame");
    const std::vector<std::uint8_t> image = archive::MakeInstanceArchive();
    // Built from a pair of iterators, the string keeps the archive's zero bytes, where a C string
    // would end at the first.
    game.WriteGameFile("code3D.obk", std::string(image.begin(), image.end()));
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService", "Array")";
    // The script reaches its globals by position, so the order here fixes the numbers used
    // throughout: a to f are 4 to 9, name is 10, state is 11 and i is 18. A global inserted in the
    // middle shifts those after it.
    program.tables = "globals { int layer, int hero, int ground, int built, float a, float b, float c, float d, "
                     "float e, float f, string name, array<int> state, array<float> xs, array<float> ys, "
                     "array<float> zs, array<int> rs, array<int> gs, array<int> bs, int i }";
    // The place to assign, global 0, is pushed before the call whose result ASSIGN stores there.
    // CreateInstance is used in the same order below.
    std::string code = R"(main:
 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    // Set before the first LoadInstance, so that both loads below run under this setting.
    code += Call(kLayer + " PUSH 1", "SetLayerThreadLoading") + " POP\n";
    for (const auto& [global, name] : {std::pair{1, archive::kHero}, std::pair{2, archive::kGround}}) {
        code += " PUSHGLOBALPAGE PUSH " + std::to_string(global) + Call(kLayer, "CreateInstance") + " ASSIGN POP\n";
        code += Call(Instance(global) + " PUSH 1", "SetInstanceKind") + " POP\n";
        // The assembler's strings escape their backslashes.
        std::string quoted = name;
        // Replaces the first backslash alone. A name without one would make find return npos and
        // replace throw std::out_of_range.
        quoted.replace(quoted.find('\\'), 1, "\\\\");
        code += Print("queued %d", Call(Instance(global) + " S_PUSH \"" + quoted + "\"", "LoadInstance"), 48);
    }
    // The positions are set before the waits, so a load may still be under way. The values printed
    // later must be these, which means that finishing a load may not reset them.
    code += Call(Instance(1) + " F_PUSH 1.5 F_PUSH 0.25 F_PUSH -2.0", "SetInstancePos") + " POP\n";
    code += Call(Instance(2) + " F_PUSH -1.0 F_PUSH 0.0 F_PUSH 3.0", "SetInstancePos") + " POP\n";
    // Both models have to be there before the questions below, which ask for counts, a box and a
    // height.
    code += WaitFor(1, "wait_hero") + WaitFor(2, "wait_ground");
    code += Print("counts %d", Call(Instance(1), "GetInstancePolygonCount"), 2);
    code += Print("vertices %d", Call(Instance(1), "GetInstanceVertexCount"), 2);
    code += Print("materials %d", Call(Instance(1), "GetInstanceMaterialCount"), 2);
    // Every mesh's name.
    code += " PUSHGLOBALPAGE PUSH 18 PUSH 0 ASSIGN POP\nmeshes:\n";
    // The count is asked again in each round and the loop ends when the counter reaches it: two
    // meshes give the indexes 0 and 1.
    code += " PUSHGLOBALPAGE PUSH 18 REF" + Call(Instance(1), "GetInstanceMeshCount") + " LT JUMP_IF_ZERO meshes_done\n";
    code += Call(Instance(1) + " PUSHGLOBALPAGE PUSH 18 REF PUSHGLOBALPAGE PUSH 10 REF", "GetInstanceMeshName") +
            " POP\n";
    code += Print("mesh %s", " PUSHGLOBALPAGE PUSH 10 REF PAGE_COPY", 4);
    code += " PUSHGLOBALPAGE PUSH 18 INC\n JUMP meshes\nmeshes_done:\n";
    // The call fills globals 4 to 9. They are printed next, before GetInstanceHeight writes to
    // global 4.
    code += Print("box %d", Call(Instance(1) + Refs(4, 6), "GetInstanceBoundingBox"), 48);
    code += PrintFloats("box", 6);
    // The ground was placed at 0.0 in its second coordinate, and the height expected here is
    // 0.000000.
    code += Print("height %d", Call(Instance(2) + " F_PUSH 2.0 F_PUSH 3.0" + Refs(4, 1), "GetInstanceHeight"), 48);
    code += PrintFloats("height", 1);
    code += Print("dump %s", Call(Instance(1), "GetInstancePolygonDump"), 4);
    code += Print("materialdump %s", Call(Instance(1), "GetInstanceMaterialDump"), 4);

    // A triangle from arrays.
    code += " PUSHGLOBALPAGE PUSH 3" + Call(kLayer, "CreateInstance") + " ASSIGN POP\n";
    // This instance gets its mesh from arrays and no LoadInstance, so nothing waits for it and its
    // name is expected to print as empty.
    code += Call(Instance(3) + " PUSH 1", "SetInstanceKind") + " POP\n";
    for (int global = 12; global <= 14; ++global)
        code += " PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF PUSH 3 CALLHLL \"Array\" \"Resize\" float\n";
    for (int global = 15; global <= 17; ++global)
        code += " PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF PUSH 3 CALLHLL \"Array\" \"Resize\" int\n";
    // Just the elements that are not zero are written. With the rest at 0 the corners are (0, 0,
    // 0), (1, 0, 0) and (0, 0, 1), coloured red, green and black.
    code += SetFloat(12, 1, 1.0f) + SetFloat(14, 2, 1.0f) + SetInt(15, 0, 255) + SetInt(16, 1, 255);
    code += Print("built %d",
                  Call(Instance(3) + " PUSHGLOBALPAGE PUSH 12 REF PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF"
                                     " PUSHGLOBALPAGE PUSH 15 REF PUSHGLOBALPAGE PUSH 16 REF PUSHGLOBALPAGE PUSH 17 REF"
                                     " PUSH 0",
                       "BuildInstancePolygon"),
                  48);
    code += Call(Instance(3) + " F_PUSH 0.0 F_PUSH 1.0 F_PUSH 2.0", "SetInstancePos") + " POP\n";
    code += Print("built meshes %d", Call(Instance(3), "GetInstanceMeshCount"), 2);
    code += PrintPlaces("before");
    code += hosttest::DrawFrames(2);
    code += R"( S_PUSH "saved %d" PUSHGLOBALPAGE PUSH 11 REF CALLHLL "PartsEngine" "SavePartsState" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
)";
    // Spoiled before the load brings them back.
    code += Call(Instance(1) + " F_PUSH 9.0 F_PUSH 9.0 F_PUSH 9.0", "SetInstancePos") + " POP\n";
    // The hero is spoiled in its position and the ground in its kind, while the built instance is
    // left as it was.
    code += Call(Instance(2) + " PUSH 0", "SetInstanceKind") + " POP\n";
    // The layer's number is fetched again after the load, but globals 1 to 3 are not. The second
    // print therefore also needs the instances to come back under their old numbers.
    code += R"( S_PUSH "loaded %d" PUSHGLOBALPAGE PUSH 11 REF CALLHLL "PartsEngine" "LoadPartsState" void S_MOD 48 CALLHLL "system" "Error" string DeletePage
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    // The models may be loading again after the state is restored, so both are waited for a second
    // time, under new labels.
    code += WaitFor(1, "again_hero") + WaitFor(2, "again_ground");
    code += PrintPlaces("after");
    code += hosttest::DrawFrames(2);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    // These are searched for anywhere in the output, in no order. The line break after "before 3
    // name " pins the name as empty, since a longer one would come before it.
    for (const char* line : {"queued 1", "box 1", "height 1", "height 0.000000", "built 1", "saved 1", "loaded 1",
                             "mesh body", "before 1 name chara\\hero", "before 1 at 1.500000 0.250000 -2.000000",
                             "before 2 name stage\\ground", "before 3 name \n", "built meshes 1"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_GT(hosttest::PrintedNumber(output, "materials"), 0) << output;
    EXPECT_GT(hosttest::PrintedNumber(output, "counts"), 0) << output;
    EXPECT_NE(output.find("dump "), std::string::npos);
    EXPECT_NE(output.find("materialdump "), std::string::npos);
    // Every line printed before the save is printed again after the load.
    EXPECT_EQ(hosttest::ExpectPrintedAgain(output), 6) << output;
}

// Takes the name by value because it edits it. The name must hold a backslash, or replace throws;
// "walk" has none and is pushed directly below.
std::string Quoted(std::string name)
{
    // The assembler's strings escape their backslashes.
    name.replace(name.find('\\'), 1, "\\\\");
    return " S_PUSH \"" + name + "\"";
}

TEST(Engine3DInstanceGame, AWalkLoopsAndAMoveStopsAtTheWall)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("MotionGame");
    const std::vector<std::uint8_t> image = archive::MakeInstanceArchive();
    game.WriteGameFile("code3D.obk", std::string(image.begin(), image.end()));
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService", "Array")";
    // 0 layer, 1 walker, 2 room, 4-9 floats, 10 the frame, 11 the frame
    // before, 12-14 the path's x, y, z.
    program.tables = "globals { int layer, int walker, int room, int unused, float a, float b, float c, float d, "
                     "float e, float f, float frame, float before, array<float> xs, array<float> ys, "
                     "array<float> zs }";
    std::string code = R"(main:
 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
)";
    code += Call(kLayer + " PUSH 1", "SetLayerThreadLoading") + " POP\n";
    // The walker is made with kind 2 and the room with kind 1. The kind is set before the load, as
    // in the first test.
    for (const auto& [global, kind, name] : {std::tuple{1, 2, archive::kWalker}, std::tuple{2, 1, archive::kRoom}}) {
        code += " PUSHGLOBALPAGE PUSH " + std::to_string(global) + Call(kLayer, "CreateInstance") + " ASSIGN POP\n";
        code += Call(Instance(global) + " PUSH " + std::to_string(kind), "SetInstanceKind") + " POP\n";
        code += Call(Instance(global) + Quoted(name), "LoadInstance") + " POP\n";
    }
    // The walker must be loaded before a motion is asked for on it. The same poll then waits for
    // the motion.
    code += WaitFor(1, "wait_walker") + WaitFor(2, "wait_room");
    code += Print("motion %d", Call(Instance(1) + " S_PUSH \"walk\"", "LoadInstanceMotion"), 48);
    code += WaitFor(1, "wait_walk");
    code += Call(Instance(1) + " PUSH 2", "SetInstanceMotionState") + " POP\n";
    // Model builds until the frame comes back down: the loop wrapped.
    code += " PUSHGLOBALPAGE PUSH 11 F_PUSH -1.0 F_ASSIGN POP\n";
    // Global 11 starts at -1.0, so the first frame of 0 or more is not taken for a wrap. After
    // that a frame below the last one ends the loop: 19.5 followed by 10.2 would do. Otherwise the
    // new frame becomes the one to compare with.
    code += "wrap:\n CALLHLL \"ZudodoModelEngine\" \"UpdateModels\" void POP\n";
    code += " PUSHGLOBALPAGE PUSH 10" + Call(Instance(1), "GetInstanceMotionFrame") + " F_ASSIGN POP\n";
    code += " PUSHGLOBALPAGE PUSH 10 REF PUSHGLOBALPAGE PUSH 11 REF F_LT JUMP_IF_ZERO wrap_on\n JUMP wrapped\n";
    code += "wrap_on:\n PUSHGLOBALPAGE PUSH 11 PUSHGLOBALPAGE PUSH 10 REF F_ASSIGN POP\n JUMP wrap\nwrapped:\n";
    // Read after the wrap, this shows that the motion still has the state 2 it was given and did
    // not end with its first pass.
    code += Print("state %d", Call(Instance(1), "GetInstanceMotionState"), 2);
    code += Print("frame %f", " PUSHGLOBALPAGE PUSH 10 REF", 3);
    code += Print("before %f", " PUSHGLOBALPAGE PUSH 11 REF", 3);
    // From the middle of the room towards the wall at z = 0.
    code += Print("moved %d",
                  Call(kLayer + " F_PUSH 2.0 F_PUSH 0.0 F_PUSH 2.0 F_PUSH 2.0 F_PUSH 0.0 F_PUSH -3.0 F_PUSH 0.25" +
                           Refs(4, 3),
                       "MoveOnFloor"),
                  48);
    // The move sets out from z = 2.0 for z = -3.0 with 0.25 as its last number. It is expected to
    // stop at z = 0.25, that far short of the wall, with x and y unchanged.
    code += PrintFloats("stopped", 3);
    // Puts the walker where the move stopped. REF is used here because the call takes the three
    // values, not places to write to.
    code += Call(Instance(1) + " PUSHGLOBALPAGE PUSH 4 REF PUSHGLOBALPAGE PUSH 5 REF PUSHGLOBALPAGE PUSH 6 REF",
                 "SetInstancePos") +
            " POP\n";
    // The camera looks down on the room, whose floor the path search walks.
    code += Call(kLayer + " PUSH 0 PUSH 0 PUSH 64 PUSH 48", "SetViewport") + " POP\n";
    // The first two numbers repeat the viewport's 64 by 48.
    code += Call(kLayer + " F_PUSH 64.0 F_PUSH 48.0 F_PUSH 0.5 F_PUSH 100.0 F_PUSH 60.0", "SetCameraProjection") +
            " POP\n";
    code += Call(kLayer + " F_PUSH 2.5 F_PUSH 6.0 F_PUSH -3.0", "SetCameraPosition") + " POP\n";
    code += Call(kLayer + " F_PUSH -50.0", "SetCameraAngleX") + " POP\n";
    code += Print("found %d",
                  Call(kLayer + " F_PUSH 0.5 F_PUSH 0.0 F_PUSH 0.5 F_PUSH 3.5 F_PUSH 0.0 F_PUSH 3.25", "FindPath"),
                  48);
    // Asked after FindPath, whose path it reads. The script never resizes the three arrays, so the
    // count printed next is what this call put in them.
    code += Print("points %d",
                  Call(kLayer + " PUSHGLOBALPAGE PUSH 12 REF PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF",
                       "GetPathPoints"),
                  48);
    code += Print("path %d", " PUSHGLOBALPAGE PUSH 12 REF CALLHLL \"Array\" \"Count\" float", 2);
    code += hosttest::DrawFrames(2);
    code += hosttest::kEndGame;
    program.code = code;
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"motion 1", "state 2", "moved 1", "stopped 2.000000 0.000000 0.250000", "found 1",
                             "points 1"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // The walk's entry loops from 10 to 20.
    const std::size_t at = output.find("frame ");
    // An assertion, because the offset below would be meaningless without a match. The 6 skips the
    // letters and the space of "frame ".
    ASSERT_NE(at, std::string::npos) << output;
    const float frame = std::strtof(output.c_str() + at + 6, nullptr);
    // The frame was read just after the wrap, so it has to lie within the loop again: 10 is
    // allowed, 20 is not.
    EXPECT_GE(frame, 10.0f) << output;
    EXPECT_LT(frame, 20.0f) << output;
    EXPECT_GE(hosttest::PrintedNumber(output, "path"), 2) << output;
}

} // namespace instancegame
} // namespace
