/*
 * Checks that CIntStack refuses pushes past its capacity and pops from empty, and that Save and
 * Load carry its cells through an in-memory file in their order.
 */
#include "vm/tarnvm/IntStack.h"

#include "vm/tarnvm/MemoryFile.h"

#include <gtest/gtest.h>

namespace {

using tarnvm::CIntStack;

TEST(IntStack, RefusesToOverflowOrUnderflow)
{
    CIntStack stack;
    EXPECT_FALSE(stack.Pop());
    for (int i = 0; i < CIntStack::kCapacity; ++i)
        ASSERT_TRUE(stack.Push(i));
    EXPECT_TRUE(stack.IsFull());
    EXPECT_FALSE(stack.Push(-1));
    EXPECT_EQ(stack.Top(), CIntStack::kCapacity - 1);
}

TEST(IntStack, SavesAndLoadsItsCellsInUse)
{
    CIntStack stack;
    stack.Push(-1);
    stack.Push(7);
    tarnvm::CWriteFile writer;
    ASSERT_TRUE(stack.Save(writer));
    // The image is the cell count followed by the cells in use, four bytes each: 4 + 2 * 4 = 12.
    EXPECT_EQ(writer.GetSize(), 12);

    tarnvm::CReadFile reader;
    ASSERT_TRUE(reader.SetData(writer.Data(), writer.GetSize()));
    CIntStack loaded;
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.At(0), -1);
    EXPECT_EQ(loaded.Top(), 7);
}

TEST(IntStack, RefusesAnImageOfMoreCellsThanItHolds)
{
    tarnvm::CWriteFile writer;
    writer.WriteInt32(CIntStack::kCapacity + 1);
    for (int i = 0; i <= CIntStack::kCapacity; ++i)
        writer.WriteInt32(i);
    tarnvm::CReadFile reader;
    ASSERT_TRUE(reader.SetData(writer.Data(), writer.GetSize()));
    CIntStack stack;
    stack.Push(5);
    EXPECT_FALSE(stack.Load(reader));
    EXPECT_EQ(stack.Count(), 1) << "unchanged";

    // This image promises 3 cells but holds 1. Load must fail on it and leave the 5 pushed earlier
    // on top.
    tarnvm::CWriteFile cut;
    cut.WriteInt32(3);
    cut.WriteInt32(1);
    ASSERT_TRUE(reader.SetData(cut.Data(), cut.GetSize()));
    EXPECT_FALSE(stack.Load(reader));
    EXPECT_EQ(stack.Top(), 5);
}

} // namespace
