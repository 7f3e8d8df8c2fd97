/*
 * Normalises vectors, orders four-float values and converts floats to packed colours and integer
 * points. Both comparisons go through one lexicographic helper, which keeps them exact mirrors of
 * each other.
 */
#include "foundation/math3d/Vector.h"

#include "foundation/common/FloatToInt.h"

#include <cmath>

namespace math3d {

namespace {

// NaN ranks above every number and equal to itself.
bool ComponentLess(float a, float b)
{
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

bool LexicographicLess(const SFloat4& a, const SFloat4& b)
{
    const float left[4] = {a.x, a.y, a.z, a.w};
    const float right[4] = {b.x, b.y, b.z, b.w};
    for (int i = 0; i < 4; ++i) {
        if (ComponentLess(left[i], right[i]))
            return true;
        // Testing both directions separates a larger component, which decides, from a tie, which
        // moves on to the next one.
        if (ComponentLess(right[i], left[i]))
            return false;
    }
    return false;
}

std::uint32_t PackChannel(float value)
{
    const float scaled = value * 255.0f;
    // Written so that NaN and everything that truncates to 0 or below fall
    // through to 0 before any float-to-int conversion happens.
    if (!(scaled >= 1.0f))
        return 0;
    // Capping before the cast keeps a channel within its 8 bits, so it cannot spill into its
    // neighbour, and handles infinity.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(scaled);
}

} // namespace

void Normalize(S3D& out, const S3D& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) {
        out = v;
        return;
    }
    out = {v.x / length, v.y / length, v.z / length};
}

bool Float4Less(const SFloat4& a, const SFloat4& b)
{
    return LexicographicLess(a, b);
}

bool Float4Greater(const SFloat4& a, const SFloat4& b)
{
    // Swapping the operands, rather than negating Float4Less, keeps equal values from counting as
    // greater.
    return LexicographicLess(b, a);
}

std::uint32_t FloatColorToARGB(const SFloat4& colour)
{
    // (1, 0.5, 0, 1) packs to 0xFFFF7F00, since 127.5 truncates to 127.
    return PackChannel(colour.w) << 24 | PackChannel(colour.x) << 16 | PackChannel(colour.y) << 8 |
           PackChannel(colour.z);
}

common::CPoint Vector2ToPoint(const SFloat2& v)
{
    return {TruncateFloatToInt(v.x), TruncateFloatToInt(v.y)};
}

} // namespace math3d
