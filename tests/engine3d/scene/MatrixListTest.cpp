// The bone matrix list and the palette: out-of-range reads and resizing.

#include "engine3d/scene/MatrixIndexList.h"
#include "engine3d/scene/MatrixList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises growing, shrinking, resetting and stray reads, using a byte comparison with a fresh
// identity that also fails on a null matrix.
bool IsIdentity(const float* m)
{
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    return m && std::memcmp(m, identity.m, sizeof(identity.m)) == 0;
}

TEST(MatrixList, ResizingKeepsTheHeadAndAddsIdentitiesAndOutsideReadsAreNull)
{
    sealengine::CMatrixList list;
    list.Resize(2);
    math3d::MatrixTranslation(list.At(0), {1, 2, 3});
    math3d::MatrixTranslation(list.At(1), {4, 5, 6});
    list.Resize(5);
    ASSERT_EQ(list.GetCount(), 5);
    // Elements 12 and 14 hold the x and z of a translation, so {1, 2, 3} gives 1 here and {4, 5,
    // 6} gives 6 below.
    EXPECT_EQ(list.GetMatrix(0)[12], 1.0f);
    EXPECT_EQ(list.GetMatrix(1)[14], 6.0f);
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(IsIdentity(list.GetMatrix(i))) << i;
    EXPECT_EQ(list.GetMatrix(-1), nullptr);
    EXPECT_EQ(list.GetMatrix(5), nullptr);

    list.Resize(1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetMatrix(0)[12], 1.0f);
    list.Reset();
    // Matrix 0 still held the translation just before, so an identity here can only come from
    // Reset.
    EXPECT_TRUE(IsIdentity(list.GetMatrix(0)));
}

TEST(MatrixIndexList, SlotsOutsideThePaletteAnswerBoneZero)
{
    sealengine::CMatrixIndexList palette;
    EXPECT_EQ(palette.GetIndex(0), 0);
    palette.Resize(3);
    palette.Set(0, 7);
    palette.Set(1, 900);
    palette.Set(2, 3);
    EXPECT_EQ(palette.GetCount(), 3);
    EXPECT_EQ(palette.GetIndex(1), 900);
    // Slot 0 holds 7, so a stray slot clamped to the first entry would show up as 7 instead of 0.
    for (int slot : {-1, 3, 1 << 30})
        EXPECT_EQ(palette.GetIndex(slot), 0) << slot;
}

} // namespace
