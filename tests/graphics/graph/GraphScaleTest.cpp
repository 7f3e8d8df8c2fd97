#include "graphics/graph/GraphImplement.h"

#include "tests/graphics/graph/GraphTestSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using graph::CGraphImplement;
using graphtest::CGraphSurface;
using graphtest::Pixel;

Pixel NumberedPixel(int x, int y)
{
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x * 16 + y),
            static_cast<std::uint8_t>(200 + x)};
}

TEST(GraphScale, StretchOfAWholeSourceByWholeMultiplesWritesBlocks)
{
    CGraphSurface src(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            src.Set(x, y, NumberedPixel(x, y));
    CGraphSurface dst(32, 22);
    dst.Fill({1, 1, 1, 1});
    CGraphImplement graph;
    graph.Stretch(dst, 1, 1, 30, 20, src, 0.5f, 0.0f, 10.0f, 10.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dst.Get(1 + x, 1 + y), NumberedPixel(x / 3, y / 2)) << x << "," << y;
    EXPECT_EQ(dst.Get(0, 0), (Pixel{1, 1, 1, 1}));
    EXPECT_EQ(dst.Get(31, 21), (Pixel{1, 1, 1, 1}));
}

TEST(GraphScale, NearestNeighbourStepsInSixteenthsAndClampsReads)
{
    CGraphSurface src(4, 1);
    for (int x = 0; x < 4; ++x)
        src.Set(x, 0, NumberedPixel(x, 0));
    CGraphImplement graph;
    struct SCase {
        float sx;
        float sw;
        int w;
        int columns[4];
    };
    const SCase cases[] = {
        {0.0f, 4.0f, 2, {0, 2}},       // halved
        {0.0f, 4.0f, 3, {0, 1, 2}},    // step 4/3 = 1.333
        {1.5f, 1.0f, 4, {1, 1, 2, 2}}, // step 0.25 from 1.5
        {3.5f, 4.0f, 3, {3, 3, 3}},    // reads past the right edge repeat it
        {-2.0f, 4.0f, 4, {0, 0, 0, 1}}, // and past the left edge
    };
    for (const SCase& c : cases) {
        CGraphSurface color(4, 1);
        CGraphSurface whole(4, 1);
        color.Fill({9, 9, 9, 9});
        graph.StretchColor(color, 0, 0, c.w, 1, src, c.sx, 0.0f, c.sw, 1.0f);
        graph.Stretch(whole, 0, 0, c.w, 1, src, c.sx, 0.0f, c.sw, 1.0f);
        for (int i = 0; i < c.w; ++i) {
            Pixel expected = NumberedPixel(c.columns[i], 0);
            EXPECT_EQ(whole.Get(i, 0), expected) << c.sx << " " << c.w << " " << i;
            expected[3] = 9;
            EXPECT_EQ(color.Get(i, 0), expected) << c.sx << " " << c.w << " " << i;
        }
    }
}

TEST(GraphScale, AreaAverageWeighsOverlaps)
{
    CGraphImplement graph;
    // 2 x 2 onto 1 x 1: the truncated mean.
    CGraphSurface four(2, 2);
    four.Set(0, 0, {1, 0, 255, 10});
    four.Set(1, 0, {2, 0, 255, 20});
    four.Set(0, 1, {3, 1, 255, 30});
    four.Set(1, 1, {5, 2, 254, 41});
    CGraphSurface one(1, 1);
    one.Set(0, 0, {0, 0, 0, 77});
    graph.AreaScaleColor(one, 0, 0, 1, 1, four, 0, 0, 2, 2);
    EXPECT_EQ(one.Get(0, 0), (Pixel{2, 0, 254, 77}));
    graph.AreaScale(one, 0, 0, 1, 1, four, 0, 0, 2, 2);
    EXPECT_EQ(one.Get(0, 0), (Pixel{2, 0, 254, 25}));

    // 3 onto 2: each destination pixel covers one and a half source pixels.
    CGraphSurface row(3, 1);
    row.Set(0, 0, {0, 0, 0, 0});
    row.Set(1, 0, {90, 90, 90, 90});
    row.Set(2, 0, {180, 180, 180, 180});
    CGraphSurface two(2, 1);
    graph.AreaScale(two, 0, 0, 2, 1, row, 0, 0, 3, 1);
    EXPECT_EQ(two.Get(0, 0), (Pixel{30, 30, 30, 30}));
    EXPECT_EQ(two.Get(1, 0), (Pixel{150, 150, 150, 150}));

    // 1 onto 3: an enlargement repeats the pixel.
    CGraphSurface three(3, 1);
    graph.AreaScale(three, 0, 0, 3, 1, row, 2, 0, 1, 1);
    EXPECT_EQ(three.Get(2, 0), (Pixel{180, 180, 180, 180}));

    // Empty rectangles never divide by zero.
    graph.AreaScale(one, 0, 0, 1, 1, four, 0, 0, 0, 2);
    graph.AreaScale(one, 0, 0, 0, 1, four, 0, 0, 2, 2);
    EXPECT_EQ(one.Get(0, 0), (Pixel{2, 0, 254, 25}));
}

TEST(GraphScale, BilinearRepeatsTheEdgePixels)
{
    CGraphImplement graph;
    CGraphSurface src(2, 2);
    src.Set(0, 0, {0, 0, 0, 0});
    src.Set(1, 0, {200, 100, 0, 255});
    src.Set(0, 1, {100, 100, 100, 100});
    src.Set(1, 1, {100, 100, 100, 100});
    CGraphSurface dst(4, 4);
    graph.StretchBilinear(dst, 0, 0, 4, 4, src, 0, 0, 2, 2);
    // Columns at 0, 1/2, 1 and 3/2 source pixels; the last two read column 1
    // twice, never a third column.
    EXPECT_EQ(dst.Get(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(dst.Get(1, 0), (Pixel{100, 50, 0, 127}));
    EXPECT_EQ(dst.Get(2, 0), (Pixel{200, 100, 0, 255}));
    EXPECT_EQ(dst.Get(3, 0), (Pixel{200, 100, 0, 255}));
    // Half-way down, and the bottom rows repeat row 1.
    EXPECT_EQ(dst.Get(0, 1), (Pixel{50, 50, 50, 50}));
    EXPECT_EQ(dst.Get(3, 1), (Pixel{150, 100, 50, 177}));
    EXPECT_EQ(dst.Get(3, 3), (Pixel{100, 100, 100, 100}));

    // A source origin half a pixel to the left reads before column 0 as
    // column 0.
    CGraphSurface shifted(2, 1);
    graph.StretchBilinear(shifted, 0, 0, 2, 1, src, -0.5f, 0, 2, 1);
    EXPECT_EQ(shifted.Get(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(shifted.Get(1, 0), (Pixel{100, 50, 0, 127}));
}

TEST(GraphScale, OutsideRectanglesAndBadNumbersStayInside)
{
    CGraphImplement graph;
    CGraphSurface src(3, 3);
    src.Fill({5, 5, 5, 5});
    CGraphSurface dst(4, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Nothing of these may read or write outside the surfaces (the sanitizer
    // watches), and those that leave nothing in the destination write nothing.
    graph.Stretch(dst, -1000, -1000, 1004, 1004, src, -5.0f, -5.0f, 100.0f, 100.0f);
    EXPECT_EQ(dst.Get(0, 0), (Pixel{5, 5, 5, 5}));
    EXPECT_EQ(dst.Get(3, 3), (Pixel{5, 5, 5, 5}));
    dst.Fill({0, 0, 0, 0});
    graph.Stretch(dst, 0, 0, 4, 4, src, nan, 0, 3, 3);
    graph.StretchColor(dst, 0, 0, 4, 4, src, 0, 0, inf, 3);
    graph.Stretch(dst, 0, 0, 4, 4, src, 0, 0, 3e30f, 3);
    graph.StretchBilinear(dst, 0, 0, nan, 4, src, 0, 0, 3, 3);
    graph.StretchBilinear(dst, 0, 0, 4, 4, src, 0, 0, 1e12f, 3);
    graph.Stretch(dst, 2147483647, 0, 4, 4, src, 0, 0, 3, 3);
    graph.AreaScale(dst, -2147483647, -5, 2147483647, 10, src, 1, 1, 2147483647, 2147483647);
    graph.AreaScale(dst, 4, 0, 4, 4, src, 0, 0, 3, 3);
    EXPECT_EQ(dst.Get(0, 0), (Pixel{0, 0, 0, 0}));
    // A source rectangle larger than the source repeats its edges.
    graph.AreaScale(dst, 0, 0, 4, 4, src, -10, -10, 30, 30);
    graph.StretchBilinear(dst, -1.5f, -1.5f, 8, 8, src, -3, -3, 9, 9);
    EXPECT_EQ(dst.Get(3, 3), (Pixel{5, 5, 5, 5}));
}

} // namespace
