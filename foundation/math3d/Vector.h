#pragma once

#include "foundation/common/ValueRecords.h"

#include <cstdint>

namespace math3d {

// A point or a direction.
struct S3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct SFloat2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A quaternion (w is the scalar part) or a colour (red, green, blue, alpha,
// each nominally 0..1).
struct SFloat4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// v divided by its length; a vector of length 0 is copied unchanged.
void Normalize(S3D& out, const S3D& v);

// Lexicographic order on (x, y, z, w). A NaN component sorts after every
// number and ties with another NaN, so the order stays a strict weak order
// that sorted containers and std::sort can rely on.
bool Float4Less(const SFloat4& a, const SFloat4& b);
bool Float4Greater(const SFloat4& a, const SFloat4& b);

// 0xAARRGGBB; each channel times 255, truncated toward zero and clamped to
// 0..255 (a NaN channel packs 0).
std::uint32_t FloatColorToARGB(const SFloat4& colour);

// x and y truncated toward zero; values beyond the int range saturate and a
// NaN becomes 0.
common::CPoint Vector2ToPoint(const SFloat2& v);

} // namespace math3d
