// The operations that run over whole rows (with vector loops where the
// processor has them) against a pixel-by-pixel reference, on odd widths and
// offsets so that every loop's tail is reached.

#include "graphics/graph/GraphImplement.h"

#include "foundation/memory/ProcessInfo.h"
#include "tests/graphics/graph/GraphTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using graph::CGraphImplement;
using graphtest::CGraphSurface;
using graphtest::Pixel;

using Reference = std::function<Pixel(Pixel d, Pixel s)>;
using Operation = std::function<void(IGraph&, ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                     int h)>;

// Moves each colour channel towards the source by s[3]/256 of the difference and leaves d[3]
// alone. The shift rounds down, also for negative products: 200 towards 100 at alpha 128 adds
// -12800 >> 8 = -50, and alpha 255 takes 0 towards 255 only as far as 254.
Pixel BlendPixel(Pixel d, Pixel s)
{
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + ((s[3] * (s[k] - d[k])) >> 8));
    return d;
}

// BlendPixel with the alpha's lowest bit dropped: the weight is s[3] >> 1 out of 128. Alpha 1
// becomes 0 and moves no colour; alpha 255 becomes 127, which takes 0 towards 255 to 32385 >> 7 =
// 253.
Pixel BlendHalfAlpha(Pixel d, Pixel s)
{
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + (((s[k] - d[k]) * (s[3] >> 1)) >> 7));
    // Cleared whatever the source holds, so even a fully transparent source pixel changes the
    // destination.
    d[3] = 0;
    return d;
}

// Whatever is not chosen keeps the destination's value, which is how a reference states that an
// operation must leave it alone.
Pixel Masked(Pixel d, Pixel s, bool color, bool alpha)
{
    if (color)
        std::copy(s.begin(), s.begin() + 3, d.begin());
    if (alpha)
        d[3] = s[3];
    return d;
}

// op runs on a whole rectangle, reference on one pair of pixels; the flips tell Check which source
// pixel belongs to the pair.
struct SCase {
    const char* name;
    Operation op;
    // Whether the source is read mirrored in x or y.
    bool flipX;
    bool flipY;
    Reference reference;
};

// Compares the whole destination after each width, outside the rectangle too. A failed ASSERT_EQ
// returns from this function only, so the caller goes on to its next case.
void Check(const SCase& c, bool vector, bool dstAlpha)
{
    // At width 23 the rectangle covers columns 1 to 23 of 28 and rows 1 to 5 of 6, which leaves
    // row 0, column 0 and columns 24 to 27 to show a stray write.
    constexpr int kW = 23;
    constexpr int kH = 5;
    std::mt19937 random(7);
    CGraphSurface src(kW + 3, kH + 2);
    CGraphSurface dst(kW + 5, kH + 1, dstAlpha);
    src.FillRandom(random);
    dst.FillRandom(random);
    CGraphSurface before(kW + 5, kH + 1, dstAlpha);
    for (int y = 0; y < kH + 1; ++y)
        for (int x = 0; x < kW + 5; ++x)
            before.Set(x, y, dst.Get(x, y));

    CGraphImplement graph;
    graph.SetUseSSE(vector);
    // Width 1 to kW at odd offsets reaches each loop's tail.
    for (int w : {1, 3, 4, 5, 8, kW}) {
        // Each width starts from the same destination; otherwise the blends would work on the
        // result of the width before.
        for (int y = 0; y < kH + 1; ++y)
            for (int x = 0; x < kW + 5; ++x)
                dst.Set(x, y, before.Get(x, y));
        c.op(graph, dst, 1, 1, src, 2, 1, w, kH);
        for (int y = 0; y < kH + 1; ++y) {
            for (int x = 0; x < kW + 5; ++x) {
                Pixel expected = before.Get(x, y);
                const int i = x - 1;
                const int j = y - 1;
                if (i >= 0 && i < w && j >= 0 && j < kH) {
                    // Mirrored within the width being tested, not within the surface: at w 4, i 0
                    // takes si 3, source column 5.
                    const int si = c.flipX ? w - 1 - i : i;
                    const int sj = c.flipY ? kH - 1 - j : j;
                    expected = c.reference(expected, src.Get(2 + si, 1 + sj));
                }
                ASSERT_EQ(dst.Get(x, y), expected)
                    << c.name << " vector " << vector << " alpha " << dstAlpha << " w " << w << " at " << x << ","
                    << y;
            }
        }
    }
}

TEST(GraphRows, MatchPixelByPixelReference)
{
    // Without both instruction sets useVector still asks for the vector path, but the expected
    // bytes stay those of the plain one.
    const bool vector = IsSSESupported() && IsSSE2Supported();
    for (bool useVector : {false, true}) {
        for (bool dstAlpha : {false, true}) {
            // The rules that differ on the vector path for destinations without
            // alpha.
            const bool wholePixels = useVector && vector && !dstAlpha;
            // Built anew for each combination, because the references of Copy and AlphaBlend
            // depend on wholePixels: with it Copy carries the fourth byte over, without it the
            // destination's stays.
            const SCase cases[] = {
                {"Copy",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.Copy(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, false, [=](Pixel d, Pixel s) { return Masked(d, s, true, wholePixels); }},
                {"CopyAlpha",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.CopyAlpha(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, false, [](Pixel d, Pixel s) { return Masked(d, s, false, true); }},
                {"CopyWithAlpha",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.CopyWithAlpha(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, false, [](Pixel, Pixel s) { return s; }},
                {"CopyFlipX",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.CopyFlipX(d, dx, dy, s, sx, sy, w, h);
                 },
                 true, false, [](Pixel d, Pixel s) { return Masked(d, s, true, false); }},
                {"CopyAlphaFlipX",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.CopyAlphaFlipX(d, dx, dy, s, sx, sy, w, h);
                 },
                 true, false, [](Pixel d, Pixel s) { return Masked(d, s, false, true); }},
                {"CopyFlipY",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.CopyFlipY(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, true, [](Pixel d, Pixel s) { return Masked(d, s, true, false); }},
                {"AlphaBlend",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.AlphaBlend(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, false, wholePixels ? Reference(BlendHalfAlpha) : Reference(BlendPixel)},
                {"AlphaBlendWithAlpha",
                 [](IGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h) {
                     g.AlphaBlendWithAlpha(d, dx, dy, s, sx, sy, w, h);
                 },
                 false, false,
                 [](Pixel d, Pixel s) {
                     // BlendPixel works on a copy, so the maximum is that of the alphas before the
                     // blend: 40 and 200 give 200.
                     Pixel out = BlendPixel(d, s);
                     out[3] = std::max(d[3], s[3]);
                     return out;
                 }},
            };
            for (const SCase& c : cases)
                Check(c, useVector, dstAlpha);
        }
    }
}

TEST(GraphRows, FillsMatchTheirRule)
{
    const bool vector = IsSSESupported() && IsSSE2Supported();
    for (bool useVector : {false, true}) {
        for (bool dstAlpha : {false, true}) {
            for (int w : {1, 3, 4, 7, 9}) {
                std::mt19937 random(w);
                CGraphSurface dst(12, 3, dstAlpha);
                dst.FillRandom(random);
                CGraphSurface before(12, 3);
                for (int x = 0; x < 12; ++x)
                    before.Set(x, 1, dst.Get(x, 1));
                CGraphImplement graph;
                graph.SetUseSSE(useVector);
                graph.FillColor(dst, 1, 1, w, 1, 10, 20, 30);
                for (int x = 0; x < 12; ++x) {
                    Pixel expected = before.Get(x, 1);
                    // Only columns 1 to w may change. FillColor is given no alpha, so the fourth
                    // byte is kept, or becomes 255 on the vector path without alpha.
                    if (x >= 1 && x <= w)
                        expected = {10, 20, 30, useVector && vector && !dstAlpha ? std::uint8_t{255} : expected[3]};
                    ASSERT_EQ(dst.Get(x, 1), expected) << w << " " << x;
                }
                graph.FillColorAlpha(dst, 1, 1, w, 1, 1, 2, 3, 4);
                // Must follow FillColorAlpha, which would overwrite the 99. It begins a column
                // later and so reaches w + 1: column 1 keeps alpha 4, and column w + 1 gets a new
                // alpha under its old colour, which is why only a colour channel is compared
                // there.
                graph.FillAlpha(dst, 2, 1, w, 1, 99);
                for (int x = 1; x <= w; ++x)
                    ASSERT_EQ(dst.Get(x, 1), (Pixel{1, 2, 3, std::uint8_t(x >= 2 ? 99 : 4)})) << w << " " << x;
                ASSERT_EQ(dst.Get(w + 1, 1)[0], before.Get(w + 1, 1)[0]);
            }
        }
    }
}

} // namespace
