/*
 * Turns the elapsed share of a fade into the share of the volume change done by then, with one
 * formula per type and no state kept between calls.
 */
#include "sound/FadeCurve.h"

#include <cmath>

namespace zure {

float GetFadeCurve(int type, float t)
{
    if (t <= 0.0f)
        return 0.0f;
    // Returning here keeps u above 0, so type 1 never takes the logarithm of 0.
    if (t >= 1.0f)
        return 1.0f;
    const float u = 1.0f - t;
    switch (type) {
    case 1: return std::log(u) * -0.14285715f;
    case 2: return 1.0f - std::pow(u, 2.0f);
    case 3: return 1.0f - (std::pow(100.0f, u) - 1.0f) * 0.01010101f;
    case 4: return 1.0f - std::sin(u * 1.5707964f);
    case 5: return 0.5f - std::sin(t * 3.1415927f + 1.5707964f) * 0.5f;
    case 6: return 1.0f - std::sqrt(u);
    case 7:
        if (t < 0.05f)
            return 7000.0f * t * t * t * t;
        if (t <= 0.12f)
            return (t - 0.05f) * 4.6f + 0.045f;
        return 1.0f - std::exp(-5.614973f * (t - 0.065f)) * u;
    default: return t;
    }
}

} // namespace zure
