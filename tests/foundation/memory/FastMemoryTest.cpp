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

// Storage lent by someone else (a page arena) is never freed by the buffer:
// a free would show here as a bad free of stack memory.
TEST(FastMemory, BorrowedStorageStaysWithItsOwner)
{
    alignas(8) std::uint8_t storage[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
    {
        memory::CFastMemory m;
        ASSERT_TRUE(m.Resize(3)); // its own storage goes back first
        m.Borrow(storage, 8);
        EXPECT_TRUE(m.IsBorrowed());
        EXPECT_EQ(m.Data(), storage);
        EXPECT_EQ(m.Size(), 8u);
        ASSERT_TRUE(m.Resize(4));
        EXPECT_EQ(m.Data(), storage);
        // Growing moves onto the heap with everything the storage held.
        ASSERT_TRUE(m.Resize(8));
        EXPECT_FALSE(m.IsBorrowed());
        EXPECT_NE(m.Data(), storage);
        EXPECT_EQ(m.Capacity(), 16u);
        EXPECT_EQ(std::memcmp(m.Data(), "abcdefg", 8), 0);
    }
    {
        // A swap takes the loan along.
        memory::CFastMemory lender;
        memory::CFastMemory other;
        lender.Borrow(storage, 8);
        ASSERT_TRUE(other.Resize(2));
        lender.Swap(other);
        EXPECT_FALSE(lender.IsBorrowed());
        EXPECT_TRUE(other.IsBorrowed());
        EXPECT_EQ(other.Data(), storage);
    }
}

} // namespace
