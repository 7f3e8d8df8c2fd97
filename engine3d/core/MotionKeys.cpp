/*
 * Evaluates key lists at a fractional frame, and Bezier easing curves. The list functions share
 * FindKeySpan, which picks a key and a fraction towards its successor; they differ in the value
 * given for an empty list and in whether they interpolate.
 */
#include "engine3d/core/MotionKeys.h"

#include "engine3d/scene/SceneGeometry.h"

#include <cmath>
#include <cstddef>

namespace sealengine {

namespace {

math3d::SFloat4 GetVectorKey(const std::vector<SVectorKey>& keys, float frame, const math3d::SFloat4& none)
{
    if (keys.empty())
        return none;
    const SKeySpan span = FindKeySpan(keys, frame);
    const SVectorKey& key = keys[span.index];
    // This also covers the last key, for which FindKeySpan returns fraction 0; reading index + 1
    // there would run past the end.
    if (span.fraction == 0.0f)
        return key.value;
    return LerpVectorKey(key.value, keys[span.index + 1].value, span.fraction, key.interpolation);
}

// One coordinate of a cubic curve whose ends are 0 and 1, so the first end's term drops out.
float Bezier(float t, float p1, float p2)
{
    const float u = 1.0f - t;
    return 3.0f * t * u * u * p1 + 3.0f * t * t * u * p2 + t * t * t;
}

} // namespace

math3d::SFloat4 GetVectorKeyOrOne(const std::vector<SVectorKey>& keys, float frame)
{
    return GetVectorKey(keys, frame, {1.0f, 1.0f, 1.0f, 1.0f});
}

math3d::SFloat4 GetVectorKeyOrZero(const std::vector<SVectorKey>& keys, float frame)
{
    return GetVectorKey(keys, frame, {});
}

float GetFloatKeyValue(const std::vector<SFloatKey>& keys, float frame)
{
    if (keys.empty())
        return 1.0f;
    const SKeySpan span = FindKeySpan(keys, frame);
    const float value = keys[span.index].value;
    if (span.fraction == 0.0f)
        return value;
    return value + (keys[span.index + 1].value - value) * span.fraction;
}

std::int32_t GetIntKeyValue(const std::vector<SIntKey>& keys, float frame)
{
    return keys.empty() ? 0 : keys[FindKeySpan(keys, frame).index].value;
}

float EvaluateBezierCurve(const math3d::SFloat4& curve, float x)
{
    // Bisection for the t whose curve x is x, at most 16 evaluations.
    float t = x;
    float low = 0.0f;
    float high = 1.0f;
    for (int evaluation = 1;; ++evaluation) {
        const float error = x - Bezier(t, curve.x, curve.z);
        if (std::fabs(error) < 0.000001f || evaluation == 16)
            break;
        // Halving finds the right t only while the curve's x rises with t. For control values 0
        // and 1, x = 0.5 matches at the first evaluation.
        if (error > 0.0f) {
            low = t;
            t = (t + high) / 2.0f;
        } else {
            high = t;
            t = (low + t) / 2.0f;
        }
    }
    return Bezier(t, curve.y, curve.w);
}

} // namespace sealengine
