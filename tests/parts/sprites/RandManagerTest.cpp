#include "parts/sprites/RandManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint32_t> Draw(partsengine::CRandManager& manager, int count)
{
    std::vector<std::uint32_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(manager.GetCurrent()->Next());
    return words;
}

TEST(RandManager, ASeedSelectedAgainReplaysItsSequence)
{
    partsengine::CRandManager manager;
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    manager.Select(1);
    const auto first = Draw(manager, 600);
    manager.Select(2);
    const auto second = Draw(manager, 5);
    EXPECT_NE(first[0], second[0]);
    manager.Select(1);
    EXPECT_EQ(Draw(manager, 600), first);
}

TEST(RandManager, TheEleventhSeedEvictsTheFirstWhichIsSeededAnew)
{
    partsengine::CRandManager manager;
    manager.Select(1);
    const auto first = Draw(manager, 3);
    for (std::uint32_t seed = 2; seed <= 11; ++seed)
        manager.Select(seed);
    EXPECT_FALSE(manager.HasPool(1));
    EXPECT_TRUE(manager.HasPool(2));
    manager.Select(1);
    // A new generator with the same sequence; it evicted seed 2.
    EXPECT_EQ(Draw(manager, 3), first);
    EXPECT_FALSE(manager.HasPool(2));
    // Seed 1 came back as the newest: seed 2 was the oldest and is gone,
    // seed 11 is still kept.
    manager.Select(11);
    math::CGFSRRand* eleventh = manager.GetCurrent();
    manager.Select(12);
    manager.Select(11);
    EXPECT_EQ(manager.GetCurrent(), eleventh);
}

} // namespace
