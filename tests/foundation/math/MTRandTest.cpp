/*
 * Compares the Mersenne Twister with known words and with std::mt19937.
 */
#include "foundation/math/MTRand.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(MTRand, NeverSeededStartsFromTheDefaultSeed)
{
    math::CMTRand generator;
    EXPECT_EQ(generator.Next(), 3499211612u);
    // One word is already drawn; this takes words 2 to 9999.
    for (int i = 2; i < 10000; ++i)
        generator.Next();
    EXPECT_EQ(generator.Next(), 4123659995u); // the reference generator's 10000th word

    generator.Seed(5489);
    EXPECT_EQ(generator.Next(), 3499211612u);
}

TEST(MTRand, MatchesTheReferenceGeneratorAcrossSeveralTwists)
{
    for (std::uint32_t seed : {0u, 1u, 5489u, 0x12345678u, 0xFFFFFFFFu}) {
        math::CMTRand generator;
        generator.Seed(seed);
        std::mt19937 reference(seed);
        // The state holds 624 words, so 2000 draws cross its renewal at 624, 1248 and 1872.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(generator.Next(), reference()) << "seed " << seed << " draw " << i;
    }
}

} // namespace
