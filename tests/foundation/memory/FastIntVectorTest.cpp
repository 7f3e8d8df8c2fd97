/*
 * Pins the capacity policy of the int vector by pushing, resizing and reserving on fresh vectors
 * and reading counts, capacities and elements back.
 */
#include "foundation/memory/FastIntVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FastIntVector, PushBackGrowsByCountPlusOne)
{
    memory::CFastIntVector v;
    EXPECT_EQ(v.Data(), nullptr);
    EXPECT_EQ(v.Capacity(), 0u);
    std::vector<unsigned> capacities;
    for (int i = 0; i < 16; ++i) {
        v.PushBack(i * 3);
        capacities.push_back(v.Capacity());
    }
    // A push into a full vector adds the count plus one to the capacity: 1 + 1 + 1 = 3, then 3 + 3
    // + 1 = 7, and the sixteenth push turns 15 into 31.
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 3, 3, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15, 15, 31}));
    ASSERT_EQ(v.Count(), 16u);
    for (unsigned i = 0; i < v.Count(); ++i)
        EXPECT_EQ(v[i], static_cast<int>(i) * 3);
    EXPECT_EQ(v.Back(), 45);
}

TEST(FastIntVector, ResizeGrowsByTheDemandAndNeverShrinks)
{
    memory::CFastIntVector v;
    v.Resize(4);
    EXPECT_EQ(v.Capacity(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        v[i] = static_cast<int>(i) + 1;
    v.Resize(4);
    EXPECT_EQ(v.Capacity(), 4u);
    v.Resize(5);
    // The requested size is added to the old capacity, 4 + 5 = 9; asking for exactly the capacity,
    // as above, adds nothing.
    EXPECT_EQ(v.Capacity(), 9u);
    EXPECT_EQ(v.Count(), 5u);
    EXPECT_EQ(v[3], 4);
    v.Resize(1);
    EXPECT_EQ(v.Capacity(), 9u);
    EXPECT_EQ(v.Count(), 1u);
    EXPECT_EQ(v[0], 1);
}

TEST(FastIntVector, ReserveThenStackUse)
{
    memory::CFastIntVector v;
    v.Reserve(0x4000);
    EXPECT_EQ(v.Capacity(), 0x4000u);
    EXPECT_EQ(v.Count(), 0u);
    v.PushBack(7);
    v.PushBack(8);
    EXPECT_EQ(v.Capacity(), 0x4000u);
    v.PopBack();
    EXPECT_EQ(v.Back(), 7);
    v.PopBack();
    v.PopBack(); // popping an empty vector leaves it empty
    EXPECT_EQ(v.Count(), 0u);
    v.PushBack(9);
    v.Clear();
    EXPECT_EQ(v.Count(), 0u);
    // A smaller reserve must not give storage back.
    v.Reserve(10);
    EXPECT_EQ(v.Capacity(), 0x4000u);
}

} // namespace
