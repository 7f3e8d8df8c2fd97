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

// GetBezierPointAtLength for one mover asked again and again as it goes:
// while the curve stays the same, its length is measured once and the walk
// goes on from the sample reached before, so a mover's whole way costs
// about two walks of the curve instead of one each time it is asked. Gives
// the same bits as GetBezierPointAtLength; a curve that changes or a
// position that goes back starts afresh.
class CBezierWalk {
public:
    math3d::S3D PointAtLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, int position);

private:
    bool IsSameCurve(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2) const;

    math3d::S3D m_p0, m_p1, m_p2;
    bool m_measured = false;
    // The whole length over its samples, and the last position asked.
    float m_length = 0.0f;
    int m_position = 0;
    // The sample the walk stands on, its point and the length walked to it.
    std::size_t m_index = 0;
    math3d::S3D m_point;
    float m_walked = 0.0f;
};

} // namespace partsengine
