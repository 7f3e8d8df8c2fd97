#include "foundation/memory/FastMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FastMemory, ResizeToNothingAllocatesNothing)
{
    memory::CFastMemory m;
    EXPECT_TRUE(m.Resize(0));
    EXPECT_EQ(m.Data(), nullptr);
    EXPECT_EQ(m.Capacity(), 0u);
    EXPECT_EQ(m.Size(), 0u);
}

TEST(FastMemory, GrowsByTheDemandAndKeepsContents)
{
    memory::CFastMemory m;
    ASSERT_TRUE(m.Resize(5));
    EXPECT_EQ(m.Capacity(), 5u);
    std::memcpy(m.Data(), "abcde", 5);
    // Reaching the capacity exactly doubles it.
    ASSERT_TRUE(m.Resize(5));
    EXPECT_EQ(m.Capacity(), 10u);
    EXPECT_EQ(m.Size(), 5u);
    // Below the capacity only the size moves.
    ASSERT_TRUE(m.Resize(2));
    EXPECT_EQ(m.Capacity(), 10u);
    EXPECT_EQ(m.Size(), 2u);
    ASSERT_TRUE(m.Resize(30));
    EXPECT_EQ(m.Capacity(), 40u);
    EXPECT_EQ(std::memcmp(m.Data(), "abcde", 5), 0);
}

} // namespace
