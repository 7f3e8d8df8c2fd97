/*
 * Checks the arithmetic of the pixel operations exactly, byte for byte, where the blend tests
 * allow no rounding slack. The blend table is compared with its formula first, since the expected
 * values of several operations are sums of its entries. A table of cases then sends one pixel
 * through each operation, with the vector path switched on or off and with or without destination
 * alpha. Some results depend on the processor, so those expected values are chosen at run time by
 * the same check that predicts whether the vector path is on.
 */
#include "graphics/graph/GraphImplement.h"

#include "foundation/memory/ProcessInfo.h"
#include "tests/graphics/graph/GraphTestSurface.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using graph::CGraphImplement;
using graphtest::CGraphSurface;
using graphtest::Pixel;

// The tests' own prediction of the vector path: both instruction sets have to be there.
bool HasVectorPath()
{
    return IsSSESupported() && IsSSE2Supported();
}

// Goes through all 65536 pairs. The division drops the fraction: 128 * 128 / 255 is 64.25 and
// gives 64.
TEST(GraphImplement, BlendTableIsTheTruncatedProduct)
{
    CGraphImplement graph;
    EXPECT_EQ(graph.GetBlend(128, 128), 64);
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(graph.GetBlend(i, j), i * j / 255) << i << " " << j;
    }
    // The count starts at 0 and goes back to 0. The object is a local variable, so its life ends
    // with the scope and not with Release.
    EXPECT_EQ(graph.AddRef(), 1);
    EXPECT_EQ(graph.Release(), 0);
}

// Asking for the vector path only allows it: on a processor without support, SetUseSSE(true)
// leaves it off.
TEST(GraphImplement, VectorPathFollowsTheProcessor)
{
    CGraphImplement graph;
    EXPECT_EQ(graph.IsVectorPathOn(), HasVectorPath());
    graph.SetUseSSE(false);
    EXPECT_FALSE(graph.IsVectorPathOn());
    graph.SetUseSSE(true);
    EXPECT_EQ(graph.IsVectorPathOn(), HasVectorPath());
}

// One pixel through each operation: the destination starts as d, the source
// as s.
TEST(GraphImplement, EachOperationOnOnePixel)
{
    using Op = std::function<void(IGraph&, ISurface*, ISurface*)>;
    // dstAlpha is handed to the destination surface and vector to SetUseSSE. d is the destination
    // before the operation, and expected is the same pixel after it.
    struct SCase {
        const char* name;
        bool dstAlpha;
        bool vector;
        Pixel d;
        Pixel s;
        Op op;
        Pixel expected;
    };
    // Needed where the two paths differ. On a destination without alpha the vector path may
    // overwrite the fourth byte: Copy leaves 40 there, the scalar path keeps 4.
    const bool v = HasVectorPath();
    const Pixel d{1, 2, 3, 4};
    const Pixel s{10, 20, 30, 40};
    const auto copy = [](IGraph& g, ISurface* a, ISurface* b) { g.Copy(a, 0, 0, b, 0, 0, 1, 1); };
    const auto alphaBlend = [](IGraph& g, ISurface* a, ISurface* b) { g.AlphaBlend(a, 0, 0, b, 0, 0, 1, 1); };
    const auto fillColor = [](IGraph& g, ISurface* a, ISurface*) { g.FillColor(a, 0, 0, 1, 1, 7, 8, 9); };
    const auto multiply = [](IGraph& g, ISurface* a, ISurface* b) { g.Multiply(a, 0, 0, b, 0, 0, 1, 1); };
    const auto colorByAlpha = [](IGraph& g, ISurface* a, ISurface* b) {
        g.BlendColorByAlpha(a, 0, 0, b, 0, 0, 1, 1, 200, 100, 50);
    };
    // Returns an operation with the rate fixed. The rate is captured by value because the
    // operation is run long after this call has returned.
    const auto byRate = [](int rate) {
        return [rate](IGraph& g, ISurface* a, ISurface* b) { g.BlendByRate(a, 0, 0, b, 0, 0, 1, 1, rate); };
    };
    // T[a][b] in the notes below is the table entry a * b / 255, and each product is truncated
    // before the sum. BlendByRate 128 on 200 over 100 gives T[128][200] = 100 plus T[127][100] =
    // 49, so 149. AlphaBlend shifts by 8 instead of dividing by 255, so white at full alpha over
    // black gives 255 * 255 >> 8 = 254 and not 255.
    const SCase cases[] = {
        {"Copy", true, true, d, s, copy, {10, 20, 30, 4}},
        {"Copy without alpha", false, true, d, s, copy, {10, 20, 30, std::uint8_t(v ? 40 : 4)}},
        {"Copy without alpha, scalar", false, false, d, s, copy, {10, 20, 30, 4}},
        {"CopyAlpha", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.CopyAlpha(a, 0, 0, b, 0, 0, 1, 1); }, {1, 2, 3, 40}},
        {"CopyWithAlpha", false, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.CopyWithAlpha(a, 0, 0, b, 0, 0, 1, 1); }, s},
        {"BlendByRate 255", true, true, d, s, byRate(255), {10, 20, 30, 4}},
        {"BlendByRate 0", true, true, d, s, byRate(0), d},
        // T[128][s] + T[127][d]
        {"BlendByRate 128", true, true, {100, 255, 0, 9}, {200, 255, 255, 0}, byRate(128), {149, 255, 128, 9}},
        {"BlendByRate beyond 255", true, true, d, s, byRate(999), {10, 20, 30, 4}},
        {"AddColor", true, true, {200, 2, 255, 4}, {100, 20, 0, 40},
         [](IGraph& g, ISurface* a, ISurface* b) { g.AddColor(a, 0, 0, b, 0, 0, 1, 1); }, {255, 22, 255, 4}},
        {"AlphaBlend", true, true, {0, 0, 0, 7}, {255, 255, 255, 255}, alphaBlend, {254, 254, 254, 7}},
        {"AlphaBlend without alpha", false, true, {0, 0, 0, 7}, {255, 255, 255, 255}, alphaBlend,
         v ? Pixel{253, 253, 253, 0} : Pixel{254, 254, 254, 7}},
        {"AlphaBlend without alpha, scalar", false, false, {0, 0, 0, 7}, {255, 255, 255, 255}, alphaBlend,
         {254, 254, 254, 7}},
        // 255 + ((128 * -255) >> 8) = 255 - 128; the shift rounds down.
        {"AlphaBlend darker", true, true, {255, 255, 100, 7}, {0, 0, 100, 128}, alphaBlend, {127, 127, 100, 7}},
        {"AlphaBlend transparent", false, true, {9, 8, 7, 6}, {255, 255, 255, 0}, alphaBlend,
         v ? Pixel{9, 8, 7, 0} : Pixel{9, 8, 7, 6}},
        {"BlendColorByAlpha 0", true, true, d, {0, 0, 0, 0}, colorByAlpha, d},
        {"BlendColorByAlpha 255", true, true, d, {0, 0, 0, 255}, colorByAlpha, {200, 100, 50, 4}},
        // T[155][d] + T[100][c]
        {"BlendColorByAlpha 100", true, true, {255, 0, 100, 4}, {0, 0, 0, 100}, colorByAlpha, {233, 39, 79, 4}},
        {"AlphaBlendWithAlpha", false, true, {0, 0, 0, 7}, {255, 255, 255, 255},
         [](IGraph& g, ISurface* a, ISurface* b) { g.AlphaBlendWithAlpha(a, 0, 0, b, 0, 0, 1, 1); },
         {254, 254, 254, 255}},
        {"AlphaBlendWithAlpha keeps the larger alpha", true, true, {0, 0, 0, 200}, {255, 255, 255, 100},
         [](IGraph& g, ISurface* a, ISurface* b) { g.AlphaBlendWithAlpha(a, 0, 0, b, 0, 0, 1, 1); },
         {99, 99, 99, 200}},
        {"Multiply white", true, true, {11, 22, 33, 4}, {255, 255, 255, 0}, multiply, {11, 22, 33, 4}},
        {"Multiply half", true, true, {255, 128, 0, 4}, {128, 128, 255, 0}, multiply, {128, 64, 0, 4}},
        {"FillColor", true, true, d, s, fillColor, {7, 8, 9, 4}},
        {"FillColor without alpha", false, true, d, s, fillColor, {7, 8, 9, std::uint8_t(v ? 255 : 4)}},
        {"FillAlpha", true, true, d, s, [](IGraph& g, ISurface* a, ISurface*) { g.FillAlpha(a, 0, 0, 1, 1, 77); },
         {1, 2, 3, 77}},
        {"FillColorAlpha", false, true, d, s,
         [](IGraph& g, ISurface* a, ISurface*) { g.FillColorAlpha(a, 0, 0, 1, 1, 7, 8, 9, 300); }, {7, 8, 9, 255}},
        // T[100][c] + T[155][d]
        {"BlendColorByRate", true, true, {255, 0, 100, 4}, s,
         [](IGraph& g, ISurface* a, ISurface*) { g.BlendColorByRate(a, 0, 0, 1, 1, 200, 100, 50, 100); },
         {233, 39, 79, 4}},
        {"CopyFlipX", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.CopyFlipX(a, 0, 0, b, 0, 0, 1, 1); }, {10, 20, 30, 4}},
        {"CopyAlphaFlipY", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.CopyAlphaFlipY(a, 0, 0, b, 0, 0, 1, 1); }, {1, 2, 3, 40}},
        {"StretchColor", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.StretchColor(a, 0, 0, 1, 1, b, 0, 0, 1, 1); },
         {10, 20, 30, 4}},
        {"Stretch", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.Stretch(a, 0, 0, 1, 1, b, 0, 0, 1, 1); }, s},
        {"AreaScaleColor", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.AreaScaleColor(a, 0, 0, 1, 1, b, 0, 0, 1, 1); },
         {10, 20, 30, 4}},
        {"StretchBilinear", true, true, d, s,
         [](IGraph& g, ISurface* a, ISurface* b) { g.StretchBilinear(a, 0, 0, 1, 1, b, 0, 0, 1, 1); }, s},
    };
    // Every case gets a new graph and new surfaces, so neither the path setting nor a pixel
    // carries over to the next one.
    for (const SCase& c : cases) {
        CGraphImplement graph;
        // With true the scalar path still runs on a processor without support, which is why some
        // expected values above depend on v.
        graph.SetUseSSE(c.vector);
        CGraphSurface dst(1, 1, c.dstAlpha);
        CGraphSurface src(1, 1);
        dst.Set(0, 0, c.d);
        src.Set(0, 0, c.s);
        c.op(graph, dst, src);
        // Compares all four bytes, so a change to an alpha that should be kept fails as well.
        EXPECT_EQ(dst.Get(0, 0), c.expected) << c.name;
    }
}

} // namespace
