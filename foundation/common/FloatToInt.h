#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// A float truncated toward zero into an int, without the undefined
// behaviour of a plain cast: values beyond the int range saturate and a NaN
// becomes 0.
inline int TruncateFloatToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// A 64-bit whole number held to the int range.
inline int SaturateToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}
