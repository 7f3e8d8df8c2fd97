/*
 * Pins down a shift-register random generator by fixed answers, by its recurrence and by replay.
 * Its words come in blocks of 521, with a refill when a block is used up, so the draw counts are
 * chosen to fall on and around those borders. Helpers create seeded generators and collect their
 * words in order.
 */
#include "foundation/math/GFSRRand.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the generator by reference, so the caller's generator moves on by count words.
std::vector<std::uint32_t> Draw(math::CGFSRRand& generator, int count)
{
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words)
        word = generator.Next();
    return words;
}

math::CGFSRRand Seeded(std::uint32_t seed)
{
    math::CGFSRRand generator;
    generator.Seed(seed);
    return generator;
}

TEST(GFSRRand, NeverSeededDrawsZeros)
{
    math::CGFSRRand generator;
    // The exclusive or of zeros is zero, so the state stays zero through the refills after 521 and
    // 1042 words.
    for (std::uint32_t word : Draw(generator, 1100))
        ASSERT_EQ(word, 0u);
    generator.Rewind();
    EXPECT_EQ(generator.Next(), 0u);
}

// Known answers: draws 0 to 3, 520 (the last word before the first refill),
// 521 (the first word after it) and 1099.
TEST(GFSRRand, KnownSequences)
{
    struct SCase {
        std::uint32_t seed;
        std::uint32_t first[4];
        std::uint32_t draw520;
        std::uint32_t draw521;
        std::uint32_t draw1099;
    };
    const SCase cases[] = {
        {0u, {0x273a199bu, 0x475e3d06u, 0x72090046u, 0x3f091d65u}, 0x3568a34cu, 0x2f07f4a6u, 0x3d8afc56u},
        {1u, {0x42160bceu, 0xb2a59cd2u, 0x091f0d24u, 0x2d8fc213u}, 0x829f368fu, 0x46a6c97bu, 0xbc5595aau},
        {5489u, {0x2a4596a1u, 0xa84e94e5u, 0x552c3ae9u, 0x03a97fc8u}, 0xc6eca7ccu, 0x177061ccu, 0x76fa0d39u},
        {0xDEADBEEFu, {0x31718613u, 0x4d47ec31u, 0x6cb680f0u, 0xe070a8ddu}, 0xcb3b093fu, 0xe31b09fbu, 0xa4b58b39u},
    };
    for (const SCase& c : cases) {
        math::CGFSRRand generator = Seeded(c.seed);
        const std::vector<std::uint32_t> words = Draw(generator, 1100);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(words[i], c.first[i]) << "seed " << c.seed << " draw " << i;
        EXPECT_EQ(words[520], c.draw520) << "seed " << c.seed;
        EXPECT_EQ(words[521], c.draw521) << "seed " << c.seed;
        EXPECT_EQ(words[1099], c.draw1099) << "seed " << c.seed;
    }
}

// Across refills the words follow s[n] = s[n - 521] ^ s[n - 32].
TEST(GFSRRand, RefillsFollowTheFeedbackPolynomial)
{
    math::CGFSRRand generator = Seeded(77);
    // Five blocks of words take four refills. The check starts at the first word with a full
    // history: s[521] = s[0] ^ s[489].
    const std::vector<std::uint32_t> s = Draw(generator, 5 * math::CGFSRRand::kWordCount);
    for (std::size_t n = math::CGFSRRand::kWordCount; n < s.size(); ++n)
        ASSERT_EQ(s[n], s[n - 521] ^ s[n - 32]) << "draw " << n;
}

TEST(GFSRRand, RewindReplaysFromTheLastSeeding)
{
    const std::vector<std::uint32_t> expected = [] {
        math::CGFSRRand fresh = Seeded(2024);
        return Draw(fresh, 1000);
    }();
    // Covers no draw, the last word of a block, a block just used up, the first word after a
    // refill, two full blocks and a position many refills later.
    for (int drawn : {0, 1, 520, 521, 522, 1042, 7777}) {
        math::CGFSRRand generator = Seeded(99);
        // Leaves an older seeding part-way through a block, so Seed must reset the position and
        // Rewind must go back to 2024, not 99.
        Draw(generator, 300);
        generator.Seed(2024);
        Draw(generator, drawn);
        generator.Rewind();
        EXPECT_EQ(Draw(generator, 1000), expected) << "after " << drawn << " draws";
        // The 1000 draws above went through a refill; the saved start must have survived it.
        generator.Rewind();
        EXPECT_EQ(Draw(generator, 1000), expected) << "second rewind after " << drawn << " draws";
    }
}

TEST(GFSRRand, NextFloatScalesOneWord)
{
    math::CGFSRRand generator = Seeded(5);
    math::CGFSRRand twin = Seeded(5);
    for (int i = 0; i < 1100; ++i) {
        const float value = generator.NextFloat();
        const std::uint32_t word = twin.Next();
        // Dividing by the largest 32-bit value maps 0xFFFFFFFF to exactly 1, so the upper end is
        // included in the range.
        ASSERT_FLOAT_EQ(value, static_cast<float>(word / 4294967295.0)) << "draw " << i;
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

} // namespace
