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

TEST(RandManager, ACapacityKeepsThatManyGeneratorsAndNeverChangesTheNumbers)
{
    partsengine::CRandManager reference;
    reference.Select(5);
    const auto expected = Draw(reference, 4);

    partsengine::CRandManager manager;
    manager.SetCapacity(30);
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
        manager.Select(seed);
    EXPECT_EQ(manager.GetPoolCount(), 30u);
    EXPECT_FALSE(manager.HasPool(10));
    EXPECT_TRUE(manager.HasPool(11));
    manager.Select(5);
    EXPECT_EQ(Draw(manager, 4), expected);

    // Lowering it lets the oldest go at once, the current one among them;
    // it never goes below one.
    manager.SetCapacity(0);
    EXPECT_EQ(manager.GetCapacity(), 1u);
    EXPECT_EQ(manager.GetPoolCount(), 1u);
    EXPECT_TRUE(manager.HasPool(5));
    manager.Select(6);
    EXPECT_EQ(manager.GetPoolCount(), 1u);
    manager.Select(5);
    EXPECT_EQ(Draw(manager, 4), expected);
    EXPECT_EQ(partsengine::CRandManager().GetCapacity(), partsengine::CRandManager::kMaxPools);
}

} // namespace
