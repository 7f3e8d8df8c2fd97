// An effect editor written in the game's script, run by the real program:
// it loads the spark effect of the game's 3-D archive into an instance,
// inserts and renames objects, sets a parameter, its random range and a
// key, folds two objects into a folder and saves the effect into the save
// folder. The test reads the saved file back with the effect reader. The
// program declares every "VuzaEngine" function, so all of them bind.

#include "engine3d/particles/ParticleEffect.h"
#include "foundation/filesystem/WholeFile.h"
#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"
#include "tests/support/InstanceArchive.h"
#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace archive = testsupport::instancearchive;

// Globals: 0 layer, 1 the effect instance, 2 the folded objects.
const std::string kEffect = " PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 1 REF";

std::string Call(const std::string& arguments, const std::string& function)
{
    return arguments + " CALLHLL \"VuzaEngine\" \"" + function + "\" void";
}

// "<label> %d" of a bool result.
std::string PrintInt(const std::string& label, const std::string& value)
{
    return " S_PUSH \"" + label + " %d\"" + value + " S_MOD 48 CALLHLL \"system\" \"Error\" string DeletePage\n";
}

// A parameter function's leading arguments: id, layer, instance, object,
// element.
std::string Parameter(int id, int object, int element = 0)
{
    return " PUSH " + std::to_string(id) + kEffect + " PUSH " + std::to_string(object) + " PUSH " +
           std::to_string(element);
}

std::string FindFile(const std::string& root, const std::string& name)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename() == name)
            return entry.path().string();
    }
    return std::string();
}

TEST(Engine3DEffectEditorGame, AnEditedEffectIsSavedWithEveryEdit)
{
    hosttest::CGameProcess game;
    game.WriteStartIni("EffectEditor");
    const std::vector<std::uint8_t> image = archive::MakeInstanceArchive();
    game.WriteGameFile("code3D.obk", std::string(image.begin(), image.end()));
    testsupport::SScriptProgram program;
    program.libraries = R"("system", "PartsEngine", "VuzaEngine", "ZudodoModelEngine", "RiriduriSpriteEngine",
                           "SystemService", "Array")";
    program.tables = "globals { int layer, int fx, array<int> folded }";
    std::string code = R"(main:
 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
 PUSHGLOBALPAGE PUSH 0 PUSH 20 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
 PUSHGLOBALPAGE PUSH 0 REF PUSH 1 CALLHLL "VuzaEngine" "SetLayerThreadLoading" void POP
 PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF CALLHLL "VuzaEngine" "CreateInstance" void ASSIGN POP
)";
    code += Call(kEffect + " PUSH 8", "SetInstanceKind") + " POP\n";
    code += PrintInt("loaded", Call(kEffect + " S_PUSH \"fx\\\\spark\"", "LoadInstance"));
    // The effect loads on the worker: the model builds go on until it is in.
    code += "wait:\n" + Call(kEffect, "IsInstanceLoading") +
            " JUMP_IF_ZERO loaded\n CALLHLL \"ZudodoModelEngine\" \"UpdateModels\" void POP\n JUMP wait\nloaded:\n";
    // Object001 (the spark), trail, bundle.
    code += PrintInt("inserted", Call(kEffect + " PUSH 1", "InsertEffectObject"));
    code += PrintInt("inserted", Call(kEffect + " PUSH 2", "InsertEffectObject"));
    code += PrintInt("named", Call(Parameter(7, 1) + " S_PUSH \"trail\"", "SetEffectObjectString"));
    code += PrintInt("named", Call(Parameter(7, 2) + " S_PUSH \"bundle\"", "SetEffectObjectString"));
    code += PrintInt("referred", Call(Parameter(85, 1) + " S_PUSH \"Object001\"", "SetEffectObjectString"));
    code += PrintInt("renamed", Call(Parameter(7, 0) + " S_PUSH \"spark\"", "SetEffectObjectString"));
    code += PrintInt("folder", Call(Parameter(4, 2) + " PUSH 6", "SetEffectObjectInt"));
    code += PrintInt("size", Call(Parameter(18, 0) + " F_PUSH 2.5", "SetEffectObjectFloat"));
    code += PrintInt("range", Call(Parameter(18, 0) + " F_PUSH 0.5", "SetEffectObjectRandomRange"));
    code += PrintInt("key", Call(Parameter(104, 1) + " PUSH 10", "SetEffectObjectInt"));
    code += PrintInt("value", Call(Parameter(103, 1, 0) + " F_PUSH 4.0", "SetEffectObjectFloat"));
    code += " PUSHGLOBALPAGE PUSH 2 REF PUSH 2 CALLHLL \"Array\" \"Resize\" int\n";
    code += " PUSHGLOBALPAGE PUSH 2 REF PUSH 1 PUSH 1 ASSIGN POP\n";
    code += PrintInt("folded", Call(kEffect + " PUSH 2 PUSHGLOBALPAGE PUSH 2 REF", "MoveEffectObjectsIntoFolder"));
    code += PrintInt("saved",
                     Call(kEffect + R"( CALLHLL "system" "GetSaveFolderName" void S_PUSH "\\edited.3de" S_ADD)",
                          "SaveParticleEffectAs"));
    code += hosttest::DrawFrames(1);
    code += hosttest::kEndGame;
    program.code = code;
    game.Folder().MakeHostFolder("home/Documents");
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_EQ(game.Run({"-C=1"}), 0) << game.Output();
    const std::string output = game.Output();
    for (const char* line : {"loaded 1", "inserted 1", "named 1", "referred 1", "renamed 1", "folder 1", "size 1",
                             "range 1", "key 1", "value 1", "folded 1", "saved 1"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;

    const std::string saved = FindFile(game.Folder().HostPath("home"), "edited.3de");
    ASSERT_FALSE(saved.empty()) << output;
    std::vector<std::uint8_t> text;
    ASSERT_TRUE(ReadWholeFile(saved, 1u << 20, text) == EBoundedRead::Read);
    sealengine::CParticleEffect effect("edited", saved);
    ASSERT_TRUE(effect.ReadText(text.data(), text.size()));
    ASSERT_EQ(effect.GetObjectCount(), 3);
    const sealengine::CParticleEffectObject& bundle = *effect.GetObject(0);
    const sealengine::CParticleEffectObject& spark = *effect.GetObject(1);
    const sealengine::CParticleEffectObject& trail = *effect.GetObject(2);
    EXPECT_EQ(bundle.name, "bundle");
    EXPECT_EQ(bundle.kind, sealengine::kObjectFolder);
    EXPECT_EQ(spark.name, "spark");
    EXPECT_EQ(spark.startSize.value, 2.5f);
    EXPECT_EQ(spark.startSize.range, 0.5f);
    EXPECT_EQ(spark.parentFolderUID, bundle.uid);
    EXPECT_EQ(trail.name, "trail");
    EXPECT_EQ(trail.parentFolderUID, bundle.uid);
    EXPECT_EQ(trail.referenceEmitter, "spark");
    ASSERT_EQ(trail.sizeKeys.size(), 1u);
    EXPECT_EQ(trail.sizeKeys[0].frame, 10);
    EXPECT_EQ(trail.sizeKeys[0].value, 4.0f);
}

} // namespace
