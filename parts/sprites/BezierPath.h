#pragma once

#include "foundation/math3d/Vector.h"

#include <vector>

namespace partsengine {

// Positions along a path are given in 1/1024 of its length.
inline constexpr int kBezierLengthSteps = 1024;

// Fills every element of samples with the quadratic Bezier curve at
// t = i / n; t never reaches 1, so the last sample lies one step short of p2.
void SampleQuadraticBezier(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                           std::vector<math3d::S3D>& samples);

// The point at position (0 to 1024) of the curve's length, measured in x and
// y over 1,024 samples; (0, 0, 0) outside that range.
math3d::S3D GetBezierPointAtLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                   int position);

} // namespace partsengine
