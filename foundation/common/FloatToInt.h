#pragma once

#include <climits>
#include <cmath>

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
