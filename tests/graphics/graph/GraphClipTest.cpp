// Rectangles come from game data: every operation keeps its writes in the
// destination and its reads in the source, and the pixels that both hold
// still pair up as they would without clipping.

#include "graphics/graph/GraphImplement.h"

#include "tests/graphics/graph/GraphTestSurface.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using graph::CGraphImplement;
using graphtest::CGraphSurface;
using graphtest::Pixel;

// Stores the coordinates in the colour, so a wrong pixel in a failure message tells where it was
// read from.
Pixel Numbered(int x, int y)
{
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 50, 60};
}

// Differs from every Numbered pixel of the small source, whose first two bytes stay below 4.
constexpr Pixel kUntouched{255, 255, 255, 255};

// Works out, for each destination pixel, which source pixel an unclipped copy would give it, and
// expects the fill colour where there is none. This needs no clipping arithmetic of its own that
// could repeat an error.
TEST(GraphClip, CopiesPairTheSamePixelsAsUnclipped)
{
    struct SCase {
        const char* name;
        int dx, dy, sx, sy, w, h;
        int flip; // 0 none, 1 x, 2 y
    };
    const SCase cases[] = {
        {"inside", 1, 1, 0, 0, 3, 2, 0},
        {"destination off the left and top", -2, -1, 0, 0, 5, 4, 0},
        {"destination off the right and bottom", 3, 2, 0, 0, 5, 5, 0},
        {"source off the left and top", 0, 0, -2, -3, 5, 5, 0},
        {"source off the right and bottom", 0, 0, 3, 2, 5, 5, 0},
        {"both, mirrored in x", -1, 0, -2, 0, 6, 3, 1},
        {"both, mirrored in x, right ends", 2, 0, 3, 0, 6, 3, 1},
        {"both, mirrored in y", 0, -1, 0, -2, 3, 7, 2},
        {"both, mirrored in y, bottom ends", 0, 3, 0, 2, 3, 6, 2},
        {"huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0},
        {"huge, mirrored", -5, 0, INT_MIN + 10, 0, INT_MAX, 5, 1},
        {"negative size", 0, 0, 0, 0, -3, 3, 0},
    };
    // The sizes differ, so clipping against the wrong surface gives a different result.
    constexpr int kDst = 5;
    constexpr int kSrc = 4;
    for (const SCase& c : cases) {
        CGraphSurface src(kSrc, kSrc);
        for (int y = 0; y < kSrc; ++y)
            for (int x = 0; x < kSrc; ++x)
                src.Set(x, y, Numbered(x, y));
        CGraphSurface dst(kDst, kDst);
        dst.Fill(kUntouched);
        CGraphImplement graph;
        if (c.flip == 1)
            graph.CopyFlipX(dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h);
        else if (c.flip == 2)
            graph.CopyFlipY(dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h);
        else
            graph.Copy(dst, c.dx, c.dy, src, c.sx, c.sy, c.w, c.h);
        for (int y = 0; y < kDst; ++y) {
            for (int x = 0; x < kDst; ++x) {
                // The source pixel this destination pixel takes without
                // clipping, if the rectangle covers it and the source has it.
                const long long i = static_cast<long long>(x) - c.dx;
                // 64 bits, because the huge cases overflow an int: 0 - INT_MIN is 2147483648.
                const long long j = static_cast<long long>(y) - c.dy;
                Pixel expected = kUntouched;
                if (i >= 0 && i < c.w && j >= 0 && j < c.h) {
                    // Mirroring counts from the full width, not the clipped one. With dx = -1, sx
                    // = -2 and w = 6, pixel x = 0 has i = 1 and takes u = -2 + 6 - 1 - 1 = 2. In
                    // "huge, mirrored" x = 0 has i = 5 and still lands on u = 3, so that case does
                    // copy pixels.
                    const long long u = c.sx + (c.flip == 1 ? c.w - 1 - i : i);
                    const long long v = c.sy + (c.flip == 2 ? c.h - 1 - j : j);
                    if (u >= 0 && u < kSrc && v >= 0 && v < kSrc) {
                        expected = Numbered(static_cast<int>(u), static_cast<int>(v));
                        // These copies leave the destination's alpha, so the fill's 255 stays and
                        // the source's 60 must not arrive.
                        expected[3] = 255;
                    }
                }
                ASSERT_EQ(dst.Get(x, y), expected) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(GraphClip, FillsAndBlendsStayInside)
{
    CGraphImplement graph;
    CGraphSurface dst(4, 3);
    CGraphSurface src(2, 2);
    src.Fill({10, 10, 10, 255});
    dst.Fill({0, 0, 0, 0});
    // Covers x from -2 to 1 and y from 1 to 10, which leaves columns 0 and 1 of rows 1 and 2.
    graph.FillColorAlpha(dst, -2, 1, 4, 10, 9, 9, 9, 9);
    EXPECT_EQ(dst.Get(1, 2), (Pixel{9, 9, 9, 9}));
    EXPECT_EQ(dst.Get(2, 2), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(dst.Get(0, 0), (Pixel{0, 0, 0, 0}));
    graph.FillColor(dst, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1, 1, 1);
    // INT_MIN + INT_MAX is -1, so this rectangle ends before the surface begins. The alpha of 0
    // expected at (3, 0) below would be 1 if it had been filled.
    graph.FillAlpha(dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1);
    // Only (3, 0) is left after clipping: columns from 3 on, rows -1 and 0. At rate 255 the colour
    // is replaced and alpha stays.
    graph.BlendColorByRate(dst, 3, -1, 5, 2, 255, 255, 255, 255);
    EXPECT_EQ(dst.Get(3, 0), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(dst.Get(3, 1), (Pixel{0, 0, 0, 0}));
    // From here on no pixels are compared. The calls reach past an edge of the destination, the
    // source or both, and have to return without touching memory outside them.
    graph.AlphaBlend(dst, 3, 2, src, 0, 0, 2, 2);
    graph.BlendByRate(dst, -1, -1, src, 0, 0, 2, 2, 255);
    graph.Multiply(dst, 0, 0, src, 1, 1, 5, 5);
    graph.AddColor(dst, 0, 0, src, -1, -1, 3, 3);
    graph.BlendColorByAlpha(dst, 0, 0, src, 1, 1, 9, 9, 1, 2, 3);
    graph.BlurX(dst, -1, 0, src, -1, 0, 9, 9, 3);
    graph.BlurY(dst, 0, -1, src, 0, -1, 9, 9, 3);
    graph.CopyAlphaFlipY(dst, 0, 0, src, 0, -7, 3, 9);
    // Null surfaces and surfaces other than 32 bits do nothing.
    graph.Copy(nullptr, 0, 0, src, 0, 0, 1, 1);
    graph.AlphaBlend(dst, 0, 0, nullptr, 0, 0, 1, 1);
    graph.FillColor(nullptr, 0, 0, 1, 1, 1, 1, 1);
}

} // namespace
