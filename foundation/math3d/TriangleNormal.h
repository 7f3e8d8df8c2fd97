#pragma once

#include "foundation/math3d/Vector.h"

namespace math3d {

// The unit normal of the triangle a, b, c: (b - a) x (c - b) normalised;
// the raw cross product when its length is 0.
S3D CalcTriangleNormal(const S3D& a, const S3D& b, const S3D& c);

} // namespace math3d
