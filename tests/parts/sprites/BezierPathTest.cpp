/*
 * Places points along a quadratic curve by length and compares GetBezierPointAtLength with two
 * independent answers. ReferenceAtLength gives a near-exact point in double, good for a tolerance
 * check. PlainWalk repeats the walk over the 1024 samples in float and must match in every bit.
 * CBezierWalk, which lives on between asks, is held to the same bits while positions and curves
 * change under it.
 */
#include "parts/sprites/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using math3d::S3D;
using partsengine::GetBezierPointAtLength;

// The three weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25. The sums stay in double
// and are narrowed to float once, at the end.
S3D Curve(const S3D& p0, const S3D& p1, const S3D& p2, double t)
{
    const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
    return {float(a * p0.x + b * p1.x + c * p2.x), float(a * p0.y + b * p1.y + c * p2.y),
            float(a * p0.z + b * p1.z + c * p2.z)};
}

// The point at a fraction of the length of the curve up to t = 1023/1024,
// found in double over a fine walk.
S3D ReferenceAtLength(const S3D& p0, const S3D& p1, const S3D& p2, double fraction)
{
    const int steps = 1 << 16;
    const double end = 1023.0 / 1024.0;
    std::vector<double> walked(steps + 1, 0.0);
    for (int i = 1; i <= steps; ++i) {
        const S3D a = Curve(p0, p1, p2, end * (i - 1) / steps), b = Curve(p0, p1, p2, end * i / steps);
        // Only x and y count towards the length, as in PlainWalk; z is carried along but not
        // measured.
        walked[i] = walked[i - 1] + std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
    const double target = fraction * walked[steps];
    int i = 0;
    // Stops at the last step still short of the target. The test on i comes first, so walked[i +
    // 1] stays inside the vector.
    while (i < steps && walked[i + 1] < target)
        ++i;
    return Curve(p0, p1, p2, end * i / steps);
}

// The plain two-pass walk over the sampled curve: the search must give
// every bit of what it gives.
S3D PlainWalk(const S3D& p0, const S3D& p1, const S3D& p2, int position)
{
    if (position < 0 || position > 1024)
        return {};
    std::vector<S3D> samples(1024);
    partsengine::SampleQuadraticBezier(p0, p1, p2, samples);
    const auto distance = [](const S3D& a, const S3D& b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    };
    float total = 0.0f;
    // The second pass adds the same segments in the same order, so its last sum equals this total
    // bit for bit.
    for (std::size_t i = 1; i < samples.size(); ++i)
        total += distance(samples[i - 1], samples[i]);
    // Dividing first keeps the product in range for a huge total. With an infinite total, position
    // 0 gives 0 times infinity, a NaN, for which both comparisons in the loop are false.
    const float target = float(position) * (total / 1024.0f);
    float walked = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const S3D &start = samples[i - 1], &end = samples[i];
        const float segment = distance(start, end);
        walked += segment;
        // A path without length also ends here: total and target are 0, so the first segment
        // matches at once and nothing is divided by its zero length.
        if (walked == target)
            return end;
        if (walked < target)
            continue;
        // No blending out of a start at exactly (0, 0, 0), nor inside the last segment: both give
        // the segment's end.
        if ((start.x == 0 && start.y == 0 && start.z == 0) || i + 1 == samples.size())
            return end;
        // The share of the segment to go back from its end. With walked 10, segment 4 and target 7
        // it is 0.75, so the point lies three quarters of the way back to the start.
        const float back = (walked - target) / segment;
        return {end.x + (start.x - end.x) * back, end.y + (start.y - end.y) * back, end.z + (start.z - end.z) * back};
    }
    return {};
}

TEST(BezierPath, PointsLieAtTheirShareOfTheLength)
{
    const S3D p0{10, 10, 0}, p1{200, 10, 5}, p2{200, 200, 10};
    struct SCase {
        int position;
        S3D expected;
    };
    const SCase cases[] = {
        {0, p0},
        {256, ReferenceAtLength(p0, p1, p2, 0.25)},
        {512, ReferenceAtLength(p0, p1, p2, 0.5)},
        {1000, ReferenceAtLength(p0, p1, p2, 1000.0 / 1024.0)},
        {1024, Curve(p0, p1, p2, 1023.0 / 1024.0)},
        {1025, {0, 0, 0}},
        {-1, {0, 0, 0}},
    };
    for (const SCase& c : cases) {
        const S3D point = GetBezierPointAtLength(p0, p1, p2, c.position);
        EXPECT_NEAR(point.x, c.expected.x, 0.05) << c.position;
        EXPECT_NEAR(point.y, c.expected.y, 0.05) << c.position;
        // For these control points z is exactly 10 * t, so this tolerance pins t to about 0.001,
        // roughly one sample step.
        EXPECT_NEAR(point.z, c.expected.z, 0.01) << c.position;
    }
    // The last sample exactly, one step short of p2.
    std::vector<S3D> samples(1024);
    partsengine::SampleQuadraticBezier(p0, p1, p2, samples);
    const S3D last = GetBezierPointAtLength(p0, p1, p2, 1024);
    EXPECT_EQ(last.x, samples.back().x);
    EXPECT_EQ(last.y, samples.back().y);
    EXPECT_LT(last.y, 200.0f);
}

TEST(BezierPath, APathFromTheOriginGivesItsSecondSampleInTheFirstSegment)
{
    const S3D p0{0, 0, 0}, p1{300, 0, 0}, p2{300, 300, 0};
    std::vector<S3D> samples(1024);
    partsengine::SampleQuadraticBezier(p0, p1, p2, samples);
    // Both positions fall in the first segment: it is about 0.59 long, while position 1 asks for
    // about 0.48 of the total 487.
    for (const int position : {0, 1}) {
        const S3D point = GetBezierPointAtLength(p0, p1, p2, position);
        EXPECT_EQ(point.x, samples[1].x) << position;
        EXPECT_EQ(point.y, samples[1].y) << position;
    }
    // A path without length stays at its one point.
    const S3D still{5, 6, 7};
    const S3D point = GetBezierPointAtLength(still, still, still, 512);
    EXPECT_EQ(point.x, 5.0f);
    EXPECT_EQ(point.z, 7.0f);
}

TEST(BezierPath, EveryPointEqualsThePlainWalkBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct SCurve {
        S3D p0, p1, p2;
    };
    const SCurve curves[] = {
        {{10, 10, 0}, {200, 10, 5}, {200, 200, 10}},
        {{-3.25f, 7.5f, 1}, {1e6f, -2e6f, 0}, {0.001f, 0.002f, -4}},
        {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}},  // from the origin
        {{5, 6, 7}, {5, 6, 7}, {5, 6, 7}},        // no length
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 1, 0}, {1, 1, 0}, {1e-30f, 2, 0}},   // all length in one place
        {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}},
        {{nan, 0, 0}, {1, 2, 3}, {4, 5, 6}},
        {{0, 0, 0}, {3e38f, 3e38f, 0}, {-3e38f, 3e38f, 0}},  // lengths overflow to infinity
    };
    // A walk kept over many asks, as a particle keeps it: positions going
    // on, standing, going back, and the curve changing under it.
    partsengine::CBezierWalk walk;
    // A failed ASSERT leaves only this lambda, so the loops go on to the remaining positions and
    // curves.
    const auto expectSame = [](const S3D& got, const S3D& plain, std::size_t curve, int position) {
        // Comparing bytes lets a NaN match the same NaN and tells -0 from +0; comparing floats
        // with == would do neither.
        ASSERT_EQ(std::memcmp(&got, &plain, sizeof got), 0) << "curve " << curve << " at " << position << ": "
                                                            << got.x << "," << got.y << " against " << plain.x << ","
                                                            << plain.y;
    };
    for (const SCurve& c : curves) {
        // The index comes from the element's address, so c has to stay a reference into curves.
        const std::size_t curve = std::size_t(&c - curves);
        // Visits -1 to 4 one by one, then every fifth position from 9 to 1024, and last 1025, so
        // both ends and one step outside each are covered.
        for (int position = -1; position <= 1025; position += position < 4 || position > 1020 ? 1 : 5) {
            const S3D plain = PlainWalk(c.p0, c.p1, c.p2, position);
            expectSame(GetBezierPointAtLength(c.p0, c.p1, c.p2, position), plain, curve, position);
            expectSame(walk.PointAtLength(c.p0, c.p1, c.p2, position), plain, curve, position);
        }
        for (const int position : {700, 700, 3, 0, 512, 1024, 1, 1023, 640}) {
            expectSame(walk.PointAtLength(c.p0, c.p1, c.p2, position), PlainWalk(c.p0, c.p1, c.p2, position), curve,
                       position);
        }
    }
}

} // namespace
