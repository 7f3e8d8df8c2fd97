// The flat transition effects' vertices for a progress, written without a
// device and compared with lists worked out by hand.

#include "graphics/viewtrans/DXTransitionBlindLR.h"
#include "graphics/viewtrans/DXTransitionBlindTB.h"
#include "graphics/viewtrans/DXTransitionBlindTBLR.h"
#include "graphics/viewtrans/DXTransitionCrossFadeLR.h"
#include "graphics/viewtrans/DXTransitionCrossFadeTB.h"
#include "graphics/viewtrans/DXTransitionCrossFadeUneuneY.h"
#include "graphics/viewtrans/DXTransitionRotateZ.h"
#include "graphics/viewtrans/DXTransitionStretchLR.h"
#include "graphics/viewtrans/DXTransitionZoomInCrossFade.h"
#include "graphics/viewtrans/DXTransitionZoomStar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using viewtrans::SFlatVertex;

constexpr std::uint32_t kOpaque = 0xFFFFFFFF;
constexpr std::uint32_t Alpha(int a)
{
    return (std::uint32_t(a) << 24) | 0xFFFFFF;
}

// What a test states of a vertex; z and w are checked to be 0.5 and 1.0.
struct SVertex {
    float x, y;
    std::uint32_t colour;
    float u, v;
};
using Vertices = std::vector<SVertex>;

Vertices Quad(std::uint32_t colour, float l, float t, float r, float b, float ul, float vt, float ur, float vb)
{
    return {{l, t, colour, ul, vt}, {r, t, colour, ur, vt}, {l, b, colour, ul, vb},
            {r, t, colour, ur, vt}, {r, b, colour, ur, vb}, {l, b, colour, ul, vb}};
}

Vertices Strip(float l, float t, float r, float b, std::uint32_t colour = kOpaque)
{
    return {{l, t, colour, 0, 0}, {r, t, colour, 1, 0}, {l, b, colour, 0, 1}, {r, b, colour, 1, 1}};
}

Vertices Join(std::initializer_list<Vertices> parts)
{
    Vertices all;
    for (const Vertices& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Vertices Parked(std::size_t count)
{
    return Vertices(count, SVertex{-1024, -1024, kOpaque, 0, 0});
}

// Both buffers of an effect, filled with a pattern first so that a vertex
// the writer leaves alone shows up.
struct SBuffers {
    std::vector<SFlatVertex> first, second;
    SBuffers(std::size_t firstCapacity, std::size_t secondCapacity)
        : first(firstCapacity), second(secondCapacity)
    {
        std::memset(first.data(), 0xCD, first.size() * sizeof(SFlatVertex));
        std::memset(second.data(), 0xCD, second.size() * sizeof(SFlatVertex));
    }
};

void ExpectVertices(const std::string& what, const std::vector<SFlatVertex>& got, const Vertices& want,
                    float tolerance = 0)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const SFlatVertex& g = got[i];
        const SVertex& w = want[i];
        const std::string at = what + ", vertex " + std::to_string(i);
        EXPECT_NEAR(g.x, w.x, tolerance) << at;
        EXPECT_NEAR(g.y, w.y, tolerance) << at;
        EXPECT_EQ(g.z, 0.5f) << at;
        EXPECT_EQ(g.w, 1.0f) << at;
        EXPECT_EQ(g.colour, w.colour) << at;
        EXPECT_NEAR(g.u, w.u, tolerance) << at;
        EXPECT_NEAR(g.v, w.v, tolerance) << at;
    }
}

TEST(FlatEffectVertices, SoftWipesAcrossAndDown)
{
    // 400 wide: at 0.5 the reach is 327 and the band runs from 73 to 327.
    struct SCase {
        bool forward;
        float progress;
        Vertices first;
    } const across[] = {
        {true, 0.0f, {{0, 48, kOpaque, 0, 1}, {0, 0, kOpaque, 0, 0}, {0, 48, Alpha(0), 0, 1}, {0, 0, Alpha(0), 0, 0},
                      {0, 48, Alpha(0), 0, 1}, {0, 0, Alpha(0), 0, 0}}},
        {true, 0.5f, {{0, 48, kOpaque, 0, 1}, {0, 0, kOpaque, 0, 0}, {73, 48, kOpaque, 73 / 400.0f, 1},
                      {73, 0, kOpaque, 73 / 400.0f, 0}, {327, 48, Alpha(0), 327 / 400.0f, 1},
                      {327, 0, Alpha(0), 327 / 400.0f, 0}}},
        // The whole view shows the new picture: P = W + 254, f = W.
        {true, 1.0f, {{0, 48, kOpaque, 0, 1}, {0, 0, kOpaque, 0, 0}, {400, 48, kOpaque, 1, 1},
                      {400, 0, kOpaque, 1, 0}, {400, 48, kOpaque, 1, 1}, {400, 0, kOpaque, 1, 0}}},
        // From the right the band is listed from its far end.
        {false, 0.5f, {{73, 48, Alpha(0), 1 - 327 / 400.0f, 1}, {73, 0, Alpha(0), 1 - 327 / 400.0f, 0},
                       {327, 48, kOpaque, 1 - 73 / 400.0f, 1}, {327, 0, kOpaque, 1 - 73 / 400.0f, 0},
                       {400, 48, kOpaque, 1, 1}, {400, 0, kOpaque, 1, 0}}},
        {false, 0.0f, {{400, 48, Alpha(0), 1, 1}, {400, 0, Alpha(0), 1, 0}, {400, 48, Alpha(0), 1, 1},
                       {400, 0, Alpha(0), 1, 0}, {400, 48, kOpaque, 1, 1}, {400, 0, kOpaque, 1, 0}}},
    };
    for (const SCase& c : across) {
        SBuffers b(6, 4);
        viewtrans::CDXTransitionCrossFadeLR::Write(b.first.data(), b.second.data(), 400, 48, c.progress, c.forward);
        const std::string what = std::string(c.forward ? "from left" : "from right") + " at " +
                                 std::to_string(c.progress);
        ExpectVertices(what, b.first, c.first, 1e-6f);
        ExpectVertices(what + ", old picture", b.second, Strip(0, 0, 400, 48));
    }

    // 64 wide at 0.5: the reach (159) is past the edge while still in the
    // band, so the band ends at W partly faded in (255 - 64).
    SBuffers narrow(6, 4);
    viewtrans::CDXTransitionCrossFadeLR::Write(narrow.first.data(), narrow.second.data(), 64, 48, 0.5f, true);
    ExpectVertices("narrow", narrow.first,
                   {{0, 48, kOpaque, 0, 1}, {0, 0, kOpaque, 0, 0}, {0, 48, Alpha(159), 0, 1},
                    {0, 0, Alpha(159), 0, 0}, {64, 48, Alpha(191), 1, 1}, {64, 0, Alpha(191), 1, 0}});

    // Down: the same along y, 400 high.
    SBuffers top(6, 4);
    viewtrans::CDXTransitionCrossFadeTB::Write(top.first.data(), top.second.data(), 64, 400, 0.5f, true);
    ExpectVertices("from top", top.first,
                   {{0, 0, kOpaque, 0, 0}, {64, 0, kOpaque, 1, 0}, {0, 73, kOpaque, 0, 73 / 400.0f},
                    {64, 73, kOpaque, 1, 73 / 400.0f}, {0, 327, Alpha(0), 0, 327 / 400.0f},
                    {64, 327, Alpha(0), 1, 327 / 400.0f}}, 1e-6f);
    ExpectVertices("from top, old picture", top.second, Strip(0, 0, 64, 400));
    SBuffers bottom(6, 4);
    viewtrans::CDXTransitionCrossFadeTB::Write(bottom.first.data(), bottom.second.data(), 64, 400, 0.5f, false);
    ExpectVertices("from bottom", bottom.first,
                   {{0, 73, Alpha(0), 0, 1 - 327 / 400.0f}, {64, 73, Alpha(0), 1, 1 - 327 / 400.0f},
                    {0, 327, kOpaque, 0, 1 - 73 / 400.0f}, {64, 327, kOpaque, 1, 1 - 73 / 400.0f},
                    {0, 400, kOpaque, 0, 1}, {64, 400, kOpaque, 1, 1}}, 1e-6f);
    for (float progress : {0.0f, 1.0f}) {
        SBuffers ends(6, 4);
        viewtrans::CDXTransitionCrossFadeTB::Write(ends.first.data(), ends.second.data(), 64, 400, progress, true);
        const float f = progress == 0 ? 0 : 400;
        const std::uint32_t e = progress == 0 ? Alpha(0) : kOpaque;
        ExpectVertices("from top at " + std::to_string(progress), ends.first,
                       {{0, 0, kOpaque, 0, 0}, {64, 0, kOpaque, 1, 0}, {0, f, e, 0, f / 400}, {64, f, e, 1, f / 400},
                        {0, f, e, 0, f / 400}, {64, f, e, 1, f / 400}});
    }
}

TEST(FlatEffectVertices, StretchSplitsTheViewWhereTheProgressSays)
{
    struct SCase {
        bool fromRight;
        float progress;
        float split;
    } const cases[] = {{false, 0.0f, 0}, {false, 0.25f, 16}, {false, 0.5f, 32}, {false, 1.0f, 64},
                       {true, 0.0f, 64}, {true, 0.25f, 48}, {true, 1.0f, 0}};
    for (const SCase& c : cases) {
        SBuffers b(4, 4);
        viewtrans::CDXTransitionStretchLR::Write(b.first.data(), b.second.data(), 64, 48, c.progress, c.fromRight);
        const std::string what = (c.fromRight ? "from right at " : "from left at ") + std::to_string(c.progress);
        ExpectVertices(what + ", left", b.first, Strip(0, 0, c.split, 48));
        ExpectVertices(what + ", right", b.second, Strip(c.split, 0, 64, 48));
    }
}

TEST(FlatEffectVertices, BlindsCloseTowardTheFrontAndParkTheRest)
{
    const auto columns = [](float l, float r) { return Quad(kOpaque, l, 0, r, 48, l / 64, 0, r / 64, 1); };
    const auto bands = [](float t, float b, float h) { return Quad(kOpaque, 0, t, 64, b, 0, t / h, 1, b / h); };
    // 64 x 48. At 0: start -224, only blind 14 (1 pixel at x = 0). At 0.5:
    // start -80, blinds 5 to 8 (10, 9, 8 and 7 pixels wide). At 1: start 64,
    // no blind but the leading quad over the whole width.
    const struct SCase {
        float progress;
        Vertices lr;
        Vertices tb;
    } cases[] = {
        {0.0f, Join({columns(0, 1), Parked(90)}), Join({bands(0, 1, 48), Parked(90)})},
        {0.5f, Join({columns(0, 10), columns(16, 25), columns(32, 40), columns(48, 55), Parked(72)}),
         Join({bands(0, 10, 48), bands(16, 25, 48), bands(32, 40, 48), Parked(78)})},
        {1.0f, Join({columns(0, 64), Parked(90)}), Join({bands(0, 48, 48), Parked(90)})},
    };
    for (const SCase& c : cases) {
        SBuffers lr(96, 4);
        viewtrans::CDXTransitionBlindLR::Write(lr.first.data(), lr.second.data(), 64, 48, c.progress);
        ExpectVertices("columns at " + std::to_string(c.progress), lr.first, c.lr, 1e-6f);
        ExpectVertices("columns' old picture", lr.second, Strip(0, 0, 64, 48));
        SBuffers tb(96, 4);
        viewtrans::CDXTransitionBlindTB::Write(tb.first.data(), tb.second.data(), 64, 48, c.progress);
        ExpectVertices("bands at " + std::to_string(c.progress), tb.first, c.tb, 1e-6f);
        ExpectVertices("bands' old picture", tb.second, Strip(0, 0, 64, 48));
    }

    // From the top left, 48 x 64 at 0.5: both starts are -80; column blind 8
    // (x0 = 48) is outside, so band blind 8 (y0 = 48, inside) is not written.
    const auto narrowColumns = [](float l, float r) { return Quad(kOpaque, l, 0, r, 64, l / 48, 0, r / 48, 1); };
    const auto narrowBands = [](float t, float b) { return Quad(kOpaque, 0, t, 48, b, 0, t / 64, 1, b / 64); };
    SBuffers both(192, 4);
    viewtrans::CDXTransitionBlindTBLR::Write(both.first.data(), both.second.data(), 48, 64, 0.5f);
    ExpectVertices("top left at 0.5", both.first,
                   Join({narrowColumns(0, 10), narrowBands(0, 10), narrowColumns(16, 25), narrowBands(16, 25),
                         narrowColumns(32, 40), narrowBands(32, 40), Parked(156)}),
                   1e-6f);
    // At 1 both leading quads, column first.
    SBuffers done(192, 4);
    viewtrans::CDXTransitionBlindTBLR::Write(done.first.data(), done.second.data(), 48, 64, 1.0f);
    ExpectVertices("top left at 1", done.first,
                   Join({narrowColumns(0, 48), narrowBands(0, 64), Parked(180)}), 1e-6f);
}

TEST(FlatEffectVertices, SpinningZoomTurnsAboutTheCentre)
{
    // 64 x 48: l = 32, o = 24.
    const struct SCase {
        bool shrinkOld;
        float progress;
        Vertices moving;
    } cases[] = {
        {true, 0.0f, Strip(0, 0, 64, 48)},
        // Half size and upside down: the top-left corner is at the bottom right.
        {true, 0.5f, {{48, 36, kOpaque, 0, 0}, {16, 36, kOpaque, 1, 0}, {48, 12, kOpaque, 0, 1}, {16, 12, kOpaque, 1, 1}}},
        {false, 0.5f, {{48, 36, kOpaque, 0, 0}, {16, 36, kOpaque, 1, 0}, {48, 12, kOpaque, 0, 1}, {16, 12, kOpaque, 1, 1}}},
        {true, 1.0f, {{32, 24, kOpaque, 0, 0}, {32, 24, kOpaque, 1, 0}, {32, 24, kOpaque, 0, 1}, {32, 24, kOpaque, 1, 1}}},
        {false, 1.0f, Strip(0, 0, 64, 48)},
    };
    for (const SCase& c : cases)
        for (bool counterClockwise : {false, true}) {
            SBuffers b(4, 4);
            viewtrans::CDXTransitionRotateZ::Write(b.first.data(), b.second.data(), 64, 48, c.progress, c.shrinkOld,
                                                   counterClockwise);
            const std::string what = std::string(c.shrinkOld ? "shrinking" : "growing") + " at " +
                                     std::to_string(c.progress);
            ExpectVertices(what + ", still", b.first, Strip(0, 0, 64, 48));
            ExpectVertices(what + ", moving", b.second, c.moving, 1e-4f);
        }

    // An eighth of a turn: clockwise on the screen (y down) the top-right
    // corner moves down, counter-clockwise up. Unturned at scale 0.875 it
    // would be at y = 24 - 24 x 0.875 = 3.
    for (bool counterClockwise : {false, true}) {
        SBuffers b(4, 4);
        viewtrans::CDXTransitionRotateZ::Write(b.first.data(), b.second.data(), 64, 48, 0.125f, true,
                                               counterClockwise);
        const float r = std::sqrt(32.0f * 32 + 24 * 24) * 0.875f;
        const float y = 24 + r * std::sin((counterClockwise ? -45 : 45) * 3.14159265f / 180 - std::atan2(24.0f, 32.0f));
        EXPECT_NEAR(b.second[1].y, y, 1e-3f) << counterClockwise;
        EXPECT_EQ(b.second[1].y > 3, !counterClockwise);
    }
}

TEST(FlatEffectVertices, ZoomOutFadeGrowsTheOldPictureWhileItFades)
{
    const struct SCase {
        float progress;
        Vertices old;
    } cases[] = {
        {0.0f, Strip(0, 0, 64, 48, kOpaque)},
        {0.5f, Strip(-8, -6, 72, 54, Alpha(128))},
        // Almost twice the size: 2W - 1 by 2H - 1.
        {1.0f, Strip(-31.5f, -23.5f, 95.5f, 71.5f, Alpha(0))},
    };
    for (const SCase& c : cases) {
        SBuffers b(4, 4);
        viewtrans::CDXTransitionZoomInCrossFade::Write(b.first.data(), b.second.data(), 64, 48, c.progress);
        ExpectVertices("new at " + std::to_string(c.progress), b.first, Strip(0, 0, 64, 48));
        ExpectVertices("old at " + std::to_string(c.progress), b.second, c.old, 1e-5f);
    }
}

// The star's point i for a radius and start angle, about (32, 24).
SVertex StarPoint(float radius, float startDegrees, float stepDegrees, int i)
{
    const double angle = (startDegrees + i * stepDegrees) * 3.14159265358979 / 180;
    const float x = float(32 + radius * std::cos(angle));
    const float y = float(24 + radius * std::sin(angle));
    return {x, y, kOpaque, x / 64, y / 48};
}

TEST(FlatEffectVertices, StarsOpenFromTheCentreToCoverTheView)
{
    // 64 x 48: five points reach max(24 / cos 72, 32 tan 72) = 98.4859, six
    // max(24 / cos 60, 32 tan 60) = 55.4256.
    EXPECT_NEAR(viewtrans::CDXTransitionZoomStar::FullRadius(64, 48, false), 98.4859f, 1e-3f);
    EXPECT_NEAR(viewtrans::CDXTransitionZoomStar::FullRadius(64, 48, true), 55.4256f, 1e-3f);

    // Radius 0 at the start of a growing star: every point is the centre, the
    // segments do not cross and the crossings fall back to P2 and P0.
    for (bool six : {false, true}) {
        const std::size_t count = six ? 6 : 12;
        SBuffers b(count, 4);
        viewtrans::CDXTransitionZoomStar::Write(b.first.data(), b.second.data(), 64, 48, 0.0f, true, six);
        ExpectVertices(six ? "six at 0" : "five at 0", b.first, Vertices(count, {32, 24, kOpaque, 0.5f, 0.5f}));
        ExpectVertices("behind", b.second, Strip(0, 0, 64, 48));
    }

    // Six points at the full radius, start angle 630 degrees: the triangles
    // P0 P2 P4 and P1 P3 P5.
    SBuffers six(6, 4);
    viewtrans::CDXTransitionZoomStar::Write(six.first.data(), six.second.data(), 64, 48, 1.0f, true, true);
    Vertices sixWant;
    for (int i : {0, 2, 4, 1, 3, 5})
        sixWant.push_back(StarPoint(55.4256f, 630, 60, i));
    EXPECT_NEAR(sixWant[0].y, 24 - 55.4256f, 1e-3f); // P0 straight up
    ExpectVertices("six at 1", six.first, sixWant, 2e-3f);

    // A shrinking five-point star at 0.5 is the growing one at 0.5: radius a
    // quarter, start angle 450 degrees. The inner corners are where the
    // segments P1-P3 and P2-P4 (I5) and P0-P3 and P2-P4 (I6) cross.
    for (bool grow : {true, false}) {
        SBuffers five(12, 4);
        viewtrans::CDXTransitionZoomStar::Write(five.first.data(), five.second.data(), 64, 48, 0.5f, grow, false);
        const float radius = 98.4859f / 4;
        SVertex p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = StarPoint(radius, 450, 72, i);
        const auto cross = [](SVertex a0, SVertex a1, SVertex b0, SVertex b1) {
            const double ax = a1.x - a0.x, ay = a1.y - a0.y, bx = b1.x - b0.x, by = b1.y - b0.y;
            const double t = ((b0.x - a0.x) * by - (b0.y - a0.y) * bx) / (ax * by - ay * bx);
            const float x = float(a0.x + t * ax), y = float(a0.y + t * ay);
            return SVertex{x, y, kOpaque, x / 64, y / 48};
        };
        const SVertex i5 = cross(p[1], p[3], p[2], p[4]);
        const SVertex i6 = cross(p[0], p[3], p[2], p[4]);
        // In a regular pentagram the inner corners lie at cos 72 / cos 36 of
        // the radius from the centre.
        for (const SVertex& inner : {i5, i6})
            EXPECT_NEAR(std::hypot(inner.x - 32, inner.y - 24), radius * 0.381966f, 1e-3f);
        ExpectVertices(grow ? "five growing at 0.5" : "five shrinking at 0.5", five.first,
                       {p[0], p[2], i5, p[3], p[0], i5, i6, p[1], p[3], p[4], p[1], i6}, 2e-3f);
    }
}

TEST(FlatEffectVertices, WavyCrossFadeShiftsRowsAndWrapsThem)
{
    constexpr int kW = 64, kH = 48;
    const auto row = [](int r, int shift, std::uint32_t colour, int source) {
        Vertices quads;
        for (int copy = -1; copy <= 1; ++copy) {
            const float l = float(shift + 64 * copy);
            const Vertices q = Quad(colour, l, float(r), l + 64, float(r + 1), 0, source / 48.0f, 1,
                                    (source + 1) / 48.0f);
            quads.insert(quads.end(), q.begin(), q.end());
        }
        return quads;
    };
    const auto rowOf = [](const std::vector<SFlatVertex>& all, int r) {
        return std::vector<SFlatVertex>(all.begin() + 18 * r, all.begin() + 18 * (r + 1));
    };
    // No displacement at 0 and 1 (the envelope is 0), with or without scroll.
    for (float progress : {0.0f, 1.0f})
        for (bool scroll : {true, false}) {
            SBuffers b(18 * kH, 18 * kH);
            viewtrans::CDXTransitionCrossFadeUneuneY::Write(b.first.data(), b.second.data(), kW, kH, progress,
                                                            0.5f, scroll);
            Vertices oldRows, newRows;
            for (int r = 0; r < kH; ++r) {
                const Vertices o = row(r, 0, Alpha(progress == 0 ? 255 : 0), r);
                const Vertices n = row(r, 0, Alpha(progress == 0 ? 0 : 255), r);
                oldRows.insert(oldRows.end(), o.begin(), o.end());
                newRows.insert(newRows.end(), n.begin(), n.end());
            }
            const std::string what = "at " + std::to_string(progress) + (scroll ? " scrolling" : "");
            ExpectVertices(what + ", old", b.second, oldRows, 1e-6f);
            ExpectVertices(what + ", new", b.first, newRows, 1e-6f);
        }

    // At 0.5 the envelope is 1 and m = 32; the phase is 4 pi. With scroll
    // the source row is 24 further down and wraps (row 33 shows row 9).
    // Old rows turn 15 degrees a row, new rows 7.5 (truncated) plus 90.
    SBuffers b(18 * kH, 18 * kH);
    viewtrans::CDXTransitionCrossFadeUneuneY::Write(b.first.data(), b.second.data(), kW, kH, 0.5f, 0.5f, true);
    const struct SRow {
        int r, oldShift, newShift, source;
    } rows[] = {
        {1, 8, 31, 25},    // sin 15 = 0.2588; sin 97 = 0.9925
        {3, 22, 29, 27},   // sin 45; sin 112 = 0.9272
        {33, 22, -12, 9},  // sin 495 = sin 135; sin 337 = -0.3907
    };
    for (const SRow& r : rows) {
        ExpectVertices("old row " + std::to_string(r.r), rowOf(b.second, r.r), row(r.r, r.oldShift, Alpha(128), r.source),
                       1e-6f);
        ExpectVertices("new row " + std::to_string(r.r), rowOf(b.first, r.r), row(r.r, r.newShift, Alpha(127), r.source),
                       1e-6f);
    }
    // Without scroll the rows keep their sources.
    SBuffers still(18 * kH, 18 * kH);
    viewtrans::CDXTransitionCrossFadeUneuneY::Write(still.first.data(), still.second.data(), kW, kH, 0.5f, 0.25f,
                                                    false);
    ExpectVertices("old row 3, amplitude 0.25", rowOf(still.second, 3), row(3, 11, Alpha(128), 3), 1e-6f);
}

// Scripts pass any float as the progress: the colours keep to an alpha over
// white, positions stay numbers, and every vertex is written.
TEST(FlatEffectVertices, ProgressOutsideTheRangeKeepsColoursWhite)
{
    using Writer = std::function<void(SFlatVertex*, SFlatVertex*, float)>;
    const struct SEffect {
        const char* name;
        std::size_t first, second;
        Writer write;
    } effects[] = {
        {"wipe across", 6, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionCrossFadeLR::Write(a, b, 64, 48, p, true); }},
        {"wipe down", 6, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionCrossFadeTB::Write(a, b, 64, 48, p, false); }},
        {"stretch", 4, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionStretchLR::Write(a, b, 64, 48, p, true); }},
        {"blinds", 192, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionBlindTBLR::Write(a, b, 64, 48, p); }},
        {"zoom", 4, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionZoomInCrossFade::Write(a, b, 64, 48, p); }},
        {"star", 12, 4, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionZoomStar::Write(a, b, 64, 48, p, true, false); }},
        {"wave", 18 * 48, 18 * 48, [](SFlatVertex* a, SFlatVertex* b, float p) {
             viewtrans::CDXTransitionCrossFadeUneuneY::Write(a, b, 64, 48, p, 0.5f, true); }},
    };
    const float progresses[] = {-0.5f, 1.5f, 3.0f, 1e30f, -1e30f};
    for (const SEffect& effect : effects)
        for (float progress : progresses) {
            SBuffers b(effect.first, effect.second);
            effect.write(b.first.data(), b.second.data(), progress);
            for (const auto* buffer : {&b.first, &b.second})
                for (const SFlatVertex& v : *buffer) {
                    ASSERT_EQ(v.colour & 0xFFFFFF, 0xFFFFFFu) << effect.name << " at " << progress;
                    ASSERT_EQ(v.z, 0.5f) << effect.name << " at " << progress;
                }
        }
    // The wave's alpha is clamped as the others are: the old picture gone at
    // 1.5, the new one not yet there at -0.5.
    SBuffers over(18 * 48, 18 * 48);
    viewtrans::CDXTransitionCrossFadeUneuneY::Write(over.first.data(), over.second.data(), 64, 48, 1.5f, 0.5f, false);
    EXPECT_EQ(over.second[0].colour, Alpha(0));
    EXPECT_EQ(over.first[0].colour, Alpha(255));
    viewtrans::CDXTransitionCrossFadeUneuneY::Write(over.first.data(), over.second.data(), 64, 48, -0.5f, 0.5f, false);
    EXPECT_EQ(over.second[0].colour, Alpha(255));
    EXPECT_EQ(over.first[0].colour, Alpha(0));
}

} // namespace
