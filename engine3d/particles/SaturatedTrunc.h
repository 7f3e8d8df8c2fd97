#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace sealengine {

// trunc(value) within the int range; NaN is 0. Frames, ages and colours
// come from effect files and key curves, so any float may arrive here.
inline long long SaturatedTrunc(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    return static_cast<long long>(std::clamp(std::trunc(static_cast<double>(value)), kLow, kHigh));
}

} // namespace sealengine
