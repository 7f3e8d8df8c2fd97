/*
 * Checks the two global generators against local ones with the same seed, then creates them again
 * and expects unseeded behaviour.
 */
#include "foundation/math/RandomGenerators.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomGenerators, CreationReplacesBothWithUnseededGenerators)
{
    ASSERT_TRUE(math::CreateRandomGenerators());
    math::SeedGFSRRandFromTime(1234);
    math::SeedMTRandFromTime(1234);

    math::CGFSRRand gfsr;
    gfsr.Seed(1234);
    math::CMTRand mt;
    mt.Seed(1234);
    EXPECT_EQ(math::GetGlobalGFSRRand()->Next(), gfsr.Next());
    EXPECT_EQ(math::GetGlobalMTRand()->Next(), mt.Next());

    ASSERT_TRUE(math::CreateRandomGenerators());
    ASSERT_NE(math::GetGlobalGFSRRand(), nullptr);
    ASSERT_NE(math::GetGlobalMTRand(), nullptr);
    // Had the seeded state survived, these would continue the 1234 sequences instead of giving an
    // unseeded generator's first words.
    EXPECT_EQ(math::GetGlobalGFSRRand()->Next(), 0u);
    EXPECT_EQ(math::GetGlobalMTRand()->Next(), 3499211612u);
}

} // namespace
