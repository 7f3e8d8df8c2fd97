#pragma once

#include "foundation/math3d/Vector.h"

#include <cmath>

namespace sealengine {

// -1, 0 or 1 by the rule of math3d::Float4Less: a NaN after every number
// and equal to another NaN, so that sorts and ordered keys over values a
// model file or a script sets stay strict weak orders.
inline int CompareFloats(float a, float b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return int(aNaN) - int(bNaN);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Component by component, as Float4Less orders them; inline, since batching
// sorts compare colours thousands of times a frame.
inline int CompareFloat4s(const math3d::SFloat4& a, const math3d::SFloat4& b)
{
    if (int c = CompareFloats(a.x, b.x))
        return c;
    if (int c = CompareFloats(a.y, b.y))
        return c;
    if (int c = CompareFloats(a.z, b.z))
        return c;
    return CompareFloats(a.w, b.w);
}

} // namespace sealengine
