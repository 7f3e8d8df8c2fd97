#include "graphics/graph/GraphImplement.h"

#include "tests/graphics/graph/GraphTestSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using graph::CGraphImplement;
using graphtest::CGraphSurface;
using graphtest::Pixel;

// Blurs a line of values (colour bytes equal, alpha 7) along x or y and
// returns the first colour byte of each pixel.
std::vector<int> BlurLine(const std::vector<int>& values, int radius, bool vertical, bool inPlace = false)
{
    const int n = static_cast<int>(values.size());
    CGraphSurface src(vertical ? 1 : n, vertical ? n : 1);
    CGraphSurface dst(vertical ? 1 : n, vertical ? n : 1);
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(values[i]);
        src.Set(vertical ? 0 : i, vertical ? i : 0, {v, v, v, 7});
    }
    dst.Fill({0, 0, 0, 99});
    CGraphSurface& out = inPlace ? src : dst;
    CGraphImplement graph;
    if (vertical)
        graph.BlurY(out, 0, 0, src, 0, 0, 1, n, radius);
    else
        graph.BlurX(out, 0, 0, src, 0, 0, n, 1, radius);
    std::vector<int> result;
    for (int i = 0; i < n; ++i) {
        const Pixel p = out.Get(vertical ? 0 : i, vertical ? i : 0);
        EXPECT_EQ(p[0], p[2]);
        EXPECT_EQ(p[3], inPlace ? 7 : 99) << "alpha is never blurred";
        result.push_back(p[0]);
    }
    return result;
}

TEST(GraphBlur, BoxOfTwiceTheRadiusPlusOneWithEdgesRepeated)
{
    const std::vector<int> spike{0, 0, 90, 0, 0, 0};
    const std::vector<int> ramp{30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 240};
    for (bool vertical : {false, true}) {
        EXPECT_EQ(BlurLine(spike, 1, vertical), (std::vector<int>{0, 30, 30, 30, 0, 0}));
        // A radius below 1 is 1.
        EXPECT_EQ(BlurLine(spike, 0, vertical), BlurLine(spike, 1, vertical));
        EXPECT_EQ(BlurLine(spike, -3, vertical), BlurLine(spike, 1, vertical));
        // 10 on 12 pixels is 5: an 11-pixel window, the ends repeated.
        const std::vector<int> five{16, 13, 10, 8, 5, 2, 21, 43, 65, 87, 109, 130};
        EXPECT_EQ(BlurLine(ramp, 10, vertical), five);
        EXPECT_EQ(BlurLine(ramp, 5, vertical), five);
        // From a surface onto itself, the same.
        EXPECT_EQ(BlurLine(ramp, 5, vertical, true), five);
    }
}

TEST(GraphBlur, LinesShorterThanTheWindowAreCopied)
{
    for (bool vertical : {false, true}) {
        // One pixel gives a radius of -1; two pixels a window of 3.
        EXPECT_EQ(BlurLine({200}, 4, vertical), (std::vector<int>{200}));
        EXPECT_EQ(BlurLine({200, 50}, 0, vertical), (std::vector<int>{200, 50}));
        // Three pixels make radius 1 half the length: radius 0 keeps them.
        EXPECT_EQ(BlurLine({90, 0, 0}, 1, vertical), (std::vector<int>{90, 0, 0}));
        EXPECT_EQ(BlurLine({90, 0, 0, 0}, 1, vertical), (std::vector<int>{60, 30, 0, 0}));
    }
}

} // namespace
