// Games whose texts take a new look before every frame, run beside the
// same games holding their texts still: the resident memory each ends with.

#include "tests/host/FrameScript.h"
#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using hosttest::Notice;

// The frame loop of `frames` frames running `look` before each, then
// "looks done" and a wait for the end. Local 0 counts the frames.
std::string LookLoop(const std::string& setUp, const std::string& look, int frames)
{
    std::string code = "main:\n PUSH 640 PUSH 64 CALLHLL \"SystemService\" \"SetViewSize\" void\n" + setUp;
    code += "loop:\n" + look + hosttest::DrawFrames(1);
    code += " PUSHLOCALPAGE PUSH 0 INC\n PUSHLOCALPAGE PUSH 0 REF PUSH " + std::to_string(frames) +
            " LT JUMP_IF_ZERO done\n JUMP loop\ndone:\n";
    code += R"( S_PUSH "looks done" CALLHLL "system" "Error" string DeletePage
wait:
 CALLHLL "system" "Peek" void
 PUSH 20 CALLHLL "system" "Sleep" void
 JUMP wait
)";
    return code;
}

// Kilobytes of the process's resident memory; 0 when it cannot be read.
std::int64_t ResidentKilobytes(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

// Runs the two games at once and gives the resident memory each holds once
// its frames are done, in kilobytes.
std::vector<std::int64_t> ResidentAtTheEnd(const std::vector<std::string>& codes)
{
    std::vector<std::unique_ptr<hosttest::CGameProcess>> games;
    // The sanitizer keeps no freed memory aside, which would count as the
    // games': each frame's drawing frees more than a look change does. The
    // GL driver draws with two threads, as on a small machine.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment{
        std::string("ASAN_OPTIONS=") + (inherited ? std::string(inherited) + ":" : "") + "quarantine_size_mb=0",
        "LP_NUM_THREADS=2"};
    for (const std::string& code : codes) {
        auto game = std::make_unique<hosttest::CGameProcess>();
        game->WriteStartIni("Looks");
        testsupport::SScriptProgram program;
        program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine", "SystemService")";
        program.mainLocals = "int frame";
        program.code = code;
        game->WriteScript(testsupport::ScriptProgram(program));
        EXPECT_TRUE(game->Start({"-C=1"}, environment));
        games.push_back(std::move(game));
    }
    std::vector<std::int64_t> resident;
    for (auto& game : games) {
        // A game under the sanitizers on a small, busy machine draws a few
        // frames a second.
        EXPECT_TRUE(game->WaitForOutput(Notice("looks done"), 600000)) << game->Output() << game->ErrorOutput();
        resident.push_back(ResidentKilobytes(game->GetProcessId()));
    }
    for (auto& game : games) {
        game->Signal(SIGTERM);
        EXPECT_EQ(game->Wait(), 0) << game->ErrorOutput();
    }
    return resident;
}

constexpr std::int64_t kBoundKilobytes = 100 * 1024;

// A 20-character counter at 32 pixels whose digits and colour are set
// before each of 1,500 frames (a new colour every frame, never the same
// twice), beside the same text part held still. Each look was laid out
// into a copy of the glyph page the frame before still showed, with a
// texture of its own.
TEST(TextLookMemoryGame, ACounterInANewColourEveryFrameEndsNearTheStillOne)
{
    const std::string setUp = R"( PUSH 13 S_PUSH "Counter 000000000000" PUSH 1
 CALLHLL "PartsEngine" "SetPartsText" void POP
 PUSH 13 PUSH 32 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontSize" void POP
 PUSH 13 PUSH 255 PUSH 0 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontColor" void POP
)";
    const std::string look =
        R"( PUSH 13 S_PUSH "Counter %012d" PUSHLOCALPAGE PUSH 0 REF PUSH 7919 MUL S_MOD 2 PUSH 1
 CALLHLL "PartsEngine" "SetPartsText" void POP
 PUSH 13 PUSHLOCALPAGE PUSH 0 REF PUSH 256 MOD PUSHLOCALPAGE PUSH 0 REF PUSH 256 DIV PUSH 37 MUL PUSH 256 MOD
 PUSH 128 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontColor" void POP
)";
    const std::vector<std::int64_t> resident =
        ResidentAtTheEnd({LookLoop(setUp, look, 1500), LookLoop(setUp, "", 1500)});
    ASSERT_EQ(resident.size(), 2u);
    ASSERT_GT(resident[1], 0);
    EXPECT_LT(resident[0], resident[1] + kBoundKilobytes) << "kilobytes, against the still game's " << resident[1];
}

// A message window whose font's size (16 to 31) and colour are set before
// each of 1,000 frames, beside the same window held still.
TEST(TextLookMemoryGame, AMessageWindowWhoseFontFollowsASliderEndsNearTheStillOne)
{
    const std::string setUp = R"( PUSH 12 PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
 PUSH 12 PUSH 0 PUSH 26 PUSH 255 PUSH 255 PUSH 255 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0 F_PUSH 2.0
 CALLHLL "PartsEngine" "SetMessageWindowFont" void
 PUSH 12 PUSH 8 PUSH 8 PUSH 620 PUSH 48 CALLHLL "PartsEngine" "SetMessageWindowTextArea" void
 PUSH 12 S_PUSH "A line the window shows, frame after frame." PUSH 1 S_PUSH "" PUSH 0 PUSH 0
 CALLHLL "PartsEngine" "SetMessageWindowMessage" void
 PUSH 12 CALLHLL "PartsEngine" "ShowMessageWindowTextAll" void
)";
    const std::string look = R"( PUSH 12 PUSH 0 PUSHLOCALPAGE PUSH 0 REF PUSH 16 MOD PUSH 16 PLUS
 PUSHLOCALPAGE PUSH 0 REF PUSH 256 MOD PUSHLOCALPAGE PUSH 0 REF PUSH 256 DIV PUSH 37 MUL PUSH 256 MOD PUSH 128
 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0 F_PUSH 2.0 CALLHLL "PartsEngine" "SetMessageWindowFont" void
)";
    const std::vector<std::int64_t> resident =
        ResidentAtTheEnd({LookLoop(setUp, look, 1000), LookLoop(setUp, "", 1000)});
    ASSERT_EQ(resident.size(), 2u);
    ASSERT_GT(resident[1], 0);
    EXPECT_LT(resident[0], resident[1] + kBoundKilobytes) << "kilobytes, against the still game's " << resident[1];
}

} // namespace
