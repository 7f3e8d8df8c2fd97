#pragma once

#include "foundation/math3d/Vector.h"

namespace math3d {

// A segment between two points; picking fills it with a screen position
// unprojected to the near and the far plane.
class CLineSegment {
public:
    CLineSegment() = default;
    CLineSegment(const S3D& start_, const S3D& end_) : start(start_), end(end_) {}
    virtual ~CLineSegment() = default;
    CLineSegment(const CLineSegment&) = default;
    CLineSegment& operator=(const CLineSegment&) = default;

    S3D start;
    S3D end;
};

} // namespace math3d
