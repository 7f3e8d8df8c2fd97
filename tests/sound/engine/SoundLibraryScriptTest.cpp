/*
 * Drives the "ZureSoundEngine" script library from both sides. One test runs an assembled script
 * that calls the library on a script machine, stores each result in a global variable and compares
 * the globals afterwards. The other calls the dispatch function directly, guided by the
 * declarations the assembler writes into a program, with the engine running and destroyed. The
 * fixture registers the libraries and supplies the sound group table before either test starts the
 * engine.
 */
#include "sound/SoundLibraries.h"
#include "sound/VolumeChanger.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/AinFixture.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/AinLoader.h"

#include <memory>

namespace {

using soundtest::LevelWav;
using testsupport::CLibraryCaller;

// Three groups with the keys 0 to 2; the second column is the default volume. The 0.6 of group 1
// comes back in the script's results as the factor 0.6 and as the default volume 60.
const char kGroups[] = "Ｅ＿サウンドグループ設定 (key int 番号, float デフォルトボリューム, int 対応音声グループ番号)\n"
                       "{\n0, 1.0, -1;\n1, 0.6, -1;\n2, 1.0, -1;\n}\n";

class SoundLibraryScript : public soundtest::SoundEngine {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zure::RegisterHLLLibraries());
        // Replaces the empty data the base fixture set up. It must come before StartIn, which
        // copies the pointer to the current list.
        SetEX(kGroups);
    }

    // The script machine brings its own game folder and main system: the
    // engine starts in them.
    void StartIn(testsupport::CScriptMachine& machine)
    {
        testsupport::CFakeMainSystem& system = machine.MainSystem();
        system.mainWindowHandle = m_system.mainWindowHandle;
        // The engine asks the machine's main system for its services, so that one gets the same
        // list. The copy does not follow later changes: a SetEX after this point would release the
        // list the machine still points to.
        system.provided = m_system.provided;
        std::vector<std::uint8_t> image;
        std::string error;
        // Each sound is 44100 frames at 44100 Hz, which makes the 1000 ms the script reads back as
        // the length of both.
        ASSERT_TRUE(obkpack::BuildOBKImage({{"se.wav", LevelWav(8000, 44100)}, {"bgm.wav", LevelWav(6000, 44100)}},
                                           {}, image, error));
        // WriteArchive would put the archive into the fixture's own folder, while the engine
        // started here looks in the machine's.
        machine.Folder().WriteHostFile("codeSound.obk", std::string(image.begin(), image.end()));
        ASSERT_TRUE(Start());
    }
};

// Every function of the library, called by a script on the machine; each
// result goes to a global of the function's result type.
TEST_F(SoundLibraryScript, EveryFunctionAnswersAScript)
{
    // Each line pushes the global page and the index of the target, then the arguments, calls the
    // function and assigns its answer. The order matters: channel 1 is loaded, played, paused and
    // resumed before it is faded and released. The fade lasts 10000 ms so that it is still running
    // when the next line asks. Functions that write through a reference get a second global as
    // their target. The closing "Peek" lets RunUntilMessagePump return.
    const std::string code = R"(main:
        PUSHGLOBALPAGE PUSH 0 PUSH 1 PUSH 10 CALLHLL "ZureSoundEngine" "FindFreeSoundNumber" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 PUSH 2 PUSH 0 PUSH 1 CALLHLL "ZureSoundEngine" "SetChannelSetOptions" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 PUSH 2 CALLHLL "ZureSoundEngine" "IsSoundNumberUsed" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 PUSH 4 S_PUSH "se" CALLHLL "ZureSoundEngine" "PlaySoundByName" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 4 PUSH 4 CALLHLL "ZureSoundEngine" "IsSoundPlaying" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 5 PUSH 4 CALLHLL "ZureSoundEngine" "ReleaseSound" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 6 PUSH 1 PUSH 5 CALLHLL "ZureSoundEngine" "FindFreeChannelNumber" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 7 PUSH 1 S_PUSH "bgm" S_PUSH "" PUSH 1 CALLHLL "ZureSoundEngine" "LoadChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 PUSH 1 CALLHLL "ZureSoundEngine" "ExistsChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 9 PUSH 1 PUSH 3 CALLHLL "ZureSoundEngine" "SetChannelLoopCount" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 10 PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelLoopCount" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 11 PUSH 1 CALLHLL "ZureSoundEngine" "PlayChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 12 PUSH 1 CALLHLL "ZureSoundEngine" "IsChannelPlaying" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 13 PUSH 1 CALLHLL "ZureSoundEngine" "PauseChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 14 PUSH 1 CALLHLL "ZureSoundEngine" "IsChannelPaused" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 15 PUSH 1 CALLHLL "ZureSoundEngine" "ResumeChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 16 PUSH 1 PUSH 500 CALLHLL "ZureSoundEngine" "SeekChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 17 PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelPosition" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 18 PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelLength" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 19 PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelGroup" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 20 PUSH 1 PUSH 10000 F_PUSH 0.5 PUSH 0 PUSH 0 CALLHLL "ZureSoundEngine" "FadeChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 21 PUSH 1 CALLHLL "ZureSoundEngine" "IsChannelFading" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 22 PUSH 1 CALLHLL "ZureSoundEngine" "StopChannelFade" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 23 PUSH 1 CALLHLL "ZureSoundEngine" "StopChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 24 PUSH 1 CALLHLL "ZureSoundEngine" "ReleaseChannel" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 25 S_PUSH "se" CALLHLL "ZureSoundEngine" "ExistsSound" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 26 S_PUSH "se" CALLHLL "ZureSoundEngine" "GetSoundLength" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 27 S_PUSH "se" CALLHLL "ZureSoundEngine" "GetSoundGroup" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 28 PUSH 1 CALLHLL "ZureSoundEngine" "GetGroupVolumeFactor" void F_ASSIGN POP
        PUSHGLOBALPAGE PUSH 29 PUSH 3000000 PUSH 3000 CALLHLL "ZureSoundEngine" "MultiplyDivide1000" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 30 CALLHLL "ZureSoundEngine" "GetGroupCount" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 31 PUSH 1 S_PUSH "BGM" CALLHLL "ZureSoundEngine" "SetGroupName" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 32 PUSH 1 PUSHGLOBALPAGE PUSH 33 REF CALLHLL "ZureSoundEngine" "GetGroupName" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 34 PUSH 1 PUSH 40 CALLHLL "ZureSoundEngine" "SetGroupVolume" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 35 PUSH 1 PUSHGLOBALPAGE PUSH 36 CALLHLL "ZureSoundEngine" "GetGroupVolume" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 37 PUSH 1 PUSHGLOBALPAGE PUSH 38 CALLHLL "ZureSoundEngine" "GetGroupDefaultVolume" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 39 PUSH 1 PUSH 1 CALLHLL "ZureSoundEngine" "SetGroupMute" void ASSIGN POP
        PUSHGLOBALPAGE PUSH 40 PUSH 1 PUSHGLOBALPAGE PUSH 41 CALLHLL "ZureSoundEngine" "GetGroupMute" void ASSIGN POP
        PUSH 0 CALLHLL "ZureSoundEngine" "SetPlayWhenInactive" void
        PUSHGLOBALPAGE PUSH 42 PUSH 3 PUSHGLOBALPAGE PUSH 43 CALLHLL "ZureSoundEngine" "GetGroupVolume" void ASSIGN POP
        CALLHLL "system" "Peek" void
    )";
    testsupport::SScriptProgram program;
    program.code = code;
    program.libraries = "\"system\", \"ZureSoundEngine\"";
    // The script addresses globals by their place in this list, counted from 0: freeSound is 0,
    // factor 28 and untouched 43. Inserting one shifts all those after it, in the code above and
    // in the expected values below.
    program.tables = "globals { int freeSound, bool options, bool used, bool played, bool soundPlaying, "
                     "bool released, int freeChannel, bool loaded, bool exists, bool loopSet, int loopCount, "
                     "bool playing, bool isPlaying, bool paused, bool isPaused, bool resumed, bool seek, "
                     "int position, int length, int channelGroup, bool fade, bool fading, bool stopFade, bool stopped, "
                     "bool channelReleased, bool existsSound, int soundLength, int soundGroup, float factor, "
                     "int product, int count, bool nameSet, bool nameGot, string name, bool volumeSet, "
                     "bool volumeGot, int volume, bool defaultGot, int defaultVolume, bool muteSet, bool muteGot, "
                     "bool mute, bool outOfRange, int untouched }";
    testsupport::CScriptMachine machine(testsupport::ScriptProgram(program));
    // The engine must be up before the machine runs the script. A failed check inside StartIn
    // leaves only that function, so the test itself would go on.
    StartIn(machine);
    ASSERT_TRUE(machine.Initialize());
    EXPECT_TRUE(machine.VM().RunUntilMessagePump());
    // The message is evaluated only when the check fails, so the first report is read only if
    // there is one.
    ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];

    struct SExpect {
        int global;
        std::int32_t value;
    };
    // Global 29 is 3000000 * 3000 / 1000 = 9000000, whose product before the division, 9000000000,
    // does not fit 32 bits. Global 36 is the volume 40 the script set, while 38 keeps the default
    // 60. Group 3 is not in the table, so 42 is false and 43 stays 0. Globals 17, 28 and 33 are
    // checked separately below.
    const SExpect expected[] = {
        {0, 1},  {1, 1},  {2, 1},  {3, 1},    {4, 1},    {5, 1},       {6, 1},  {7, 1},   {8, 1},  {9, 1},
        {10, 3}, {11, 1}, {12, 1}, {13, 1},   {14, 1},   {15, 1},      {16, 1}, {18, 1000}, {19, 1}, {20, 1},
        {21, 1}, {22, 1}, {23, 1}, {24, 1},   {25, 1},   {26, 1000},   {27, 2}, {29, 9000000}, {30, 3},
        {31, 1}, {32, 1}, {34, 1}, {35, 1},   {36, 40},  {37, 1},      {38, 60}, {39, 1}, {40, 1}, {41, 1},
        {42, 0}, {43, 0},
    };
    for (const SExpect& e : expected)
        EXPECT_EQ(machine.Global(e.global), e.value) << "global " << e.global;
    // The factor was read before the script set the group's volume to 40, so it is still the
    // default.
    EXPECT_FLOAT_EQ(machine.GlobalFloat(28), 0.6f);
    // The position after the seek depends on how far playback has come, so only its sign is
    // checked.
    EXPECT_GE(machine.Global(17), 0);
    EXPECT_EQ(machine.GlobalString(33), "BGM");

    // Everything was released: the device plays only its own silence.
    EXPECT_TRUE(m_clock.WaitForPlaying(1));
    // Not to play in the background: going inactive silences the groups.
    SetSoundApplicationActive(false);
    EXPECT_EQ(zure::GetZureSoundEngine()->GetVolumeChanger()->GetGroupFactor(0), 0.0f);
}

// Against the declarations scripts are compiled with: each function answers
// with its declared type, with the engine started or not, and 39 is unknown.
TEST_F(SoundLibraryScript, EachDeclaredFunctionAnswersItsTypeAndThirtyNineIsUnknown)
{
    // The program does nothing but name the library; loading it yields the declarations the test
    // goes through.
    const std::vector<std::uint8_t> bytes =
        testsupport::AssembleAin("version 12\ncode { RETURN }\nlibraries { \"ZureSoundEngine\" }\n");
    tarnvm::CAinFile program;
    tarnvm::CAinLoader loader(program, "sound.ain");
    ASSERT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
    ASSERT_EQ(program.Libraries().size(), 1u);
    const tarnvm::SLibrary& declared = program.Libraries()[0];
    ASSERT_EQ(declared.functions.size(), 39u);
    // No archive is written for this test: the engine starts without one, and the calls below need
    // no sound.
    ASSERT_TRUE(Start());
    // Shows that the registration in SetUp tied the library's name to this very dispatch function.
    EXPECT_EQ(hllbinder::GetHLLDispatcher(hllbinder::CHLLBinder("ZureSoundEngine")), &zure::ZureSoundEngineDispatch);
    CLibraryCaller caller(zure::ZureSoundEngineDispatch);
    // The started pass has to come first, because the second one destroys the engine.
    for (bool started : {true, false}) {
        if (!started)
            DestroyZureSoundEngine();
        // The calls pass no arguments, so a function must cope with an empty list. Only the type
        // of the answer is compared, not its value.
        for (const tarnvm::SLibraryFunction& function : declared.functions)
            EXPECT_EQ(caller.Call(static_cast<unsigned>(function.number), {}).type, function.returnType)
                << function.name << (started ? " started" : " without engine");
        // An unknown number gives the invalid result in both passes, whether or not an engine
        // exists.
        EXPECT_EQ(caller.Call(39, {}), CLibraryCaller::SResult::Invalid());
    }
    // Without a reference to write to, 32 to 35 write nothing and answer false.
    ASSERT_TRUE(Start());
    // The second argument is a plain 0 where a reference is expected. The engine is started again
    // above because the loop left it destroyed, so the false answer does not come from a missing
    // engine.
    for (unsigned function : {32u, 33u, 34u, 35u})
        EXPECT_EQ(caller.Call(function, {CLibraryCaller::Int(1), CLibraryCaller::Int(0)}),
                  CLibraryCaller::SResult::Bool(false))
            << function;
}

} // namespace
