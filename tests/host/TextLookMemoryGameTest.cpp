// Games whose texts take a new look before every frame, run by the
// optimised program beside the same games holding their texts still: the
// resident memory each ends with.

#include "tests/host/FrameScript.h"
#include "tests/host/MemoryGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using hosttest::LookLoop;
using hosttest::ResidentAtTheEnd;

constexpr std::int64_t kBoundKilobytes = 100 * 1024;

// A counter at 32 pixels, "frame N of the probe", whose text and colour
// are set before each of 3,000 frames, its colour going round a cycle of
// 16 to 1,024 values, beside the same text part held still. The C
// library's heap kept what each look freed, most with a cycle of 256
// colours (528 MB against the still game's 193 to 224).
TEST(TextLookMemoryGame, ACounterCyclingItsColoursEndsNearTheStillOne)
{
    MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR();
    constexpr int kFrames = 3000;
    const std::string setUp = R"( PUSH 13 S_PUSH "frame 0 of the probe" PUSH 1
 CALLHLL "PartsEngine" "SetPartsText" void POP
 PUSH 13 PUSH 32 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontSize" void POP
 PUSH 13 PUSH 255 PUSH 0 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontColor" void POP
)";
    // Colour k of the cycle: red k mod 256, green 32 + 64 (k / 256), blue 128.
    const auto cycling = [](int colours) {
        const std::string k = " PUSHLOCALPAGE PUSH 0 REF PUSH " + std::to_string(colours) + " MOD";
        return R"( PUSH 13 S_PUSH "frame %d of the probe" PUSHLOCALPAGE PUSH 0 REF S_MOD 2 PUSH 1
 CALLHLL "PartsEngine" "SetPartsText" void POP
 PUSH 13)" + k + " PUSH 256 MOD" + k + " PUSH 256 DIV PUSH 64 MUL PUSH 32 PLUS" +
               R"( PUSH 128 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontColor" void POP
)";
    };
    const int cycles[] = {16, 64, 256, 1024};
    std::vector<hosttest::SMemoryGame> games{{LookLoop(setUp, "", kFrames), {}}};
    std::vector<std::string> names{"the counter held still"};
    for (const int colours : cycles) {
        games.push_back({LookLoop(setUp, cycling(colours), kFrames), {}});
        names.push_back("the counter cycling " + std::to_string(colours) + " colours");
    }
    const std::vector<std::int64_t> resident = ResidentAtTheEnd(games, names);
    ASSERT_EQ(resident.size(), games.size());
    ASSERT_GT(resident[0], 0);
    for (std::size_t i = 1; i < resident.size(); ++i)
        EXPECT_LT(resident[i], resident[0] + kBoundKilobytes)
            << names[i] << ", kilobytes against the still game's " << resident[0];
}

// A message window whose font's size (16 to 31) and colour are set before
// each of 1,000 frames, beside the same window held still.
TEST(TextLookMemoryGame, AMessageWindowWhoseFontFollowsASliderEndsNearTheStillOne)
{
    MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR();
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
        ResidentAtTheEnd({{LookLoop(setUp, look, 1000), {}}, {LookLoop(setUp, "", 1000), {}}},
                         {"the message window following a slider", "the message window held still"});
    ASSERT_EQ(resident.size(), 2u);
    ASSERT_GT(resident[1], 0);
    EXPECT_LT(resident[0], resident[1] + kBoundKilobytes) << "kilobytes, against the still game's " << resident[1];
}

// Distinct two-byte characters of the first kanji level, `count` of them,
// a line break (written for the assembler's strings) after every `perLine`.
std::string Kanji(int count, int perLine)
{
    std::string text;
    int made = 0;
    for (int lead = 0x88; lead <= 0x9F && made < count; ++lead)
        for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && made < count; ++trail) {
            if (trail == 0x7F)
                continue;
            text += char(lead);
            text += char(trail);
            if (++made % perLine == 0)
                text += "\\n";
        }
    return text;
}

// A screen of 2,400 distinct kanji at 128 pixels, far more than the glyph
// pages hold, shown for a frame and taken down, then a small text shown
// for 200 frames, beside the same game that never showed the big text. A
// small text laid into the big text's last page kept all its pages.
TEST(TextLookMemoryGame, AScreenOfLargeKanjiTakenDownLeavesLittleBehind)
{
    MEREL_SKIP_UNLESS_PLAYERS_ALLOCATOR();
    const std::string small = R"( PUSH 14 S_PUSH "a small text" PUSH 1 CALLHLL "PartsEngine" "SetPartsText" void POP
)";
    // The big text's first frame, its layout and pages included, is timed.
    const std::string big = R"( PUSHLOCALPAGE PUSH 2 CALLHLL "system" "GetTime" void ASSIGN POP
 PUSH 13 PUSH 128 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextFontSize" void POP
 PUSH 13 S_PUSH ")" + Kanji(2400, 40) +
                            R"(" PUSH 1 CALLHLL "PartsEngine" "SetPartsText" void POP
)" + hosttest::DrawFrames(1) +
                            R"( S_PUSH "the large kanji's first frame took %d ms" CALLHLL "system" "GetTime" void
 PUSHLOCALPAGE PUSH 2 REF MINUS S_MOD 2 CALLHLL "system" "Error" string DeletePage
)" + hosttest::DrawFrames(1) +
                            R"( PUSH 13 S_PUSH "" PUSH 1 CALLHLL "PartsEngine" "SetPartsText" void POP
)";
    const std::vector<std::int64_t> resident =
        ResidentAtTheEnd({{LookLoop(big + small, "", 200), {}, {"the large kanji's first frame took"}},
                          {LookLoop(small, "", 200), {}}},
                         {"the large kanji taken down", "never the large kanji"});
    ASSERT_EQ(resident.size(), 2u);
    ASSERT_GT(resident[1], 0);
    EXPECT_LT(resident[0], resident[1] + 60 * 1024) << "kilobytes, against the other game's " << resident[1];
}

} // namespace
