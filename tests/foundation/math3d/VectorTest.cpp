/*
 * Checks the small vector helpers: normalising, triangle normals, packing colours, converting to
 * integer points and ordering four-float values. Much of it concerns input that plain float code
 * handles badly, such as zero length, NaN, infinity and values outside the integer range.
 */
#include "foundation/math3d/TriangleNormal.h"
#include "foundation/math3d/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using math3d::S3D;
using math3d::SFloat4;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vector, NormalizeKeepsTheZeroVector)
{
    // Starts with nonzero values, so the zeros must really have been written.
    S3D out{9.0f, 9.0f, 9.0f};
    math3d::Normalize(out, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);

    // Input and output are the same vector; its length is 5.
    S3D v{3.0f, 0.0f, -4.0f};
    math3d::Normalize(v, v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, -0.8f);
}

TEST(Vector, TriangleNormalFollowsTheWinding)
{
    // The normal follows (b - a) x (c - a): in the first case (1, 0, 0) x (1, 0, 1) = (0, -1, 0).
    // Reversing the corners, as in the second, flips it.
    struct SCase {
        S3D a, b, c, normal;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, -1, 0}},
        {{1, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 3, 0}, {0, 3, 4}, {1, 0, 0}},
        // No area: the zero vector comes back as it is.
        {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {0, 0, 0}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
    };
    for (const SCase& c : cases) {
        const S3D n = math3d::CalcTriangleNormal(c.a, c.b, c.c);
        EXPECT_FLOAT_EQ(n.x, c.normal.x);
        EXPECT_FLOAT_EQ(n.y, c.normal.y);
        EXPECT_FLOAT_EQ(n.z, c.normal.z);
    }
}

TEST(Vector, FloatColorToARGB)
{
    struct SCase {
        SFloat4 colour;
        std::uint32_t expected;
    };
    // Parts are limited to 0 to 1, scaled by 255 and cut off: 0.5 gives 127.5 and so 7F, 0.999
    // gives FE. NaN becomes 0, and w lands in the top byte as alpha.
    const SCase cases[] = {
        {{1.0f, 0.5f, 0.0f, 2.0f}, 0xFFFF7F00u},
        {{-0.5f, 0.999f, 0.003f, 0.0f}, 0x0000FE00u},
        {{kNaN, 1e30f, -1e30f, 0.5f}, 0x7F00FF00u},
        {{std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(math3d::FloatColorToARGB(c.colour), c.expected) << std::hex << c.expected;
}

TEST(Vector, Vector2ToPointTruncatesAndSaturates)
{
    EXPECT_EQ(math3d::Vector2ToPoint({1.9f, -1.9f}), common::CPoint(1, -1));
    // Converting a float beyond the int range is undefined in C++, so such values must be limited
    // beforehand.
    EXPECT_EQ(math3d::Vector2ToPoint({1e20f, -1e20f}), common::CPoint(INT_MAX, INT_MIN));
    EXPECT_EQ(math3d::Vector2ToPoint({kNaN, -0.5f}), common::CPoint(0, 0));
}

TEST(Vector, Float4OrderIsLexicographic)
{
    const SFloat4 a{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_TRUE(math3d::Float4Less(a, {1.0f, 2.0f, 3.0f, 5.0f}));
    EXPECT_TRUE(math3d::Float4Less(a, {1.0f, 3.0f, 0.0f, 0.0f}));
    // The first differing component decides: 1 against 0 settles it, whatever the nines say.
    EXPECT_FALSE(math3d::Float4Less(a, {0.0f, 9.0f, 9.0f, 9.0f}));
    EXPECT_FALSE(math3d::Float4Less(a, a));
    EXPECT_FALSE(math3d::Float4Greater(a, a));
    EXPECT_TRUE(math3d::Float4Greater(a, {1.0f, 2.0f, 2.0f, 9.0f}));
    EXPECT_FALSE(math3d::Float4Less({-0.0f, 0, 0, 0}, {0.0f, 0, 0, 0}));
}

TEST(Vector, Float4OrderSortsNaNsSafely)
{
    std::vector<SFloat4> values;
    // Indices 0, 3, ... 198 give 67 NaNs; the other values are scattered by the multiplication.
    for (int i = 0; i < 200; ++i)
        values.push_back({i % 3 == 0 ? kNaN : static_cast<float>((i * 37) % 101), 0.0f, 0.0f, 0.0f});
    // std::sort needs a strict weak ordering, which a plain < breaks once NaNs are present.
    // Float4Less therefore has to give them a fixed place, after the numbers.
    std::sort(values.begin(), values.end(), math3d::Float4Less);
    const auto firstNaN = std::find_if(values.begin(), values.end(), [](const SFloat4& v) { return std::isnan(v.x); });
    EXPECT_TRUE(std::is_sorted(values.begin(), firstNaN, math3d::Float4Less));
    EXPECT_TRUE(std::all_of(firstNaN, values.end(), [](const SFloat4& v) { return std::isnan(v.x); }));
    EXPECT_EQ(values.end() - firstNaN, 67);
}

} // namespace
