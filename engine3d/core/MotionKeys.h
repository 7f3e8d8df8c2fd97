#pragma once

#include "foundation/math3d/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Key frames of values that change over a motion or an effect: each key
// holds from its frame on, moved linearly towards the next key when its
// interpolation is 1 or 2.
namespace sealengine {

struct SVectorKey {
    std::int32_t frame = 0;
    std::int32_t interpolation = 0;
    math3d::SFloat4 value;
};

struct SFloatKey {
    std::int32_t frame = 0;
    std::int32_t interpolation = 0;
    float value = 0.0f;
};

struct SIntKey {
    std::int32_t frame = 0;
    std::int32_t interpolation = 0;
    std::int32_t value = 0;
};

// Where a list's value at a frame comes from: the key to take, and the
// fraction towards the one after it (0 for the key's own value). The last
// key whose frame is not after the frame (the first key before the first
// frame), moved towards the next key for interpolation 1 or 2 when the two
// frames differ. Every key evaluator of motions and effects searches so.
struct SKeySpan {
    std::size_t index = 0;
    float fraction = 0.0f;
};

template <class TKey>
SKeySpan FindKeySpan(const std::vector<TKey>& keys, float frame)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (frame < static_cast<float>(keys[i].frame))
            continue;
        if (i + 1 == keys.size())
            return {i, 0.0f};
        const float next = static_cast<float>(keys[i + 1].frame);
        if (frame >= next)
            continue;
        const float here = static_cast<float>(keys[i].frame);
        const int interpolation = keys[i].interpolation;
        if (next - here > 0.0f && (interpolation == 1 || interpolation == 2))
            return {i, (frame - here) / (next - here)};
        return {i, 0.0f};
    }
    return {0, 0.0f};
}

// A list's value at a frame: the last key whose frame is not after it (the
// first key before the first frame), moved towards the next key for
// interpolation 1 or 2. Lists are read as sorted by frame.
math3d::SFloat4 GetVectorKeyOrOne(const std::vector<SVectorKey>& keys, float frame);
math3d::SFloat4 GetVectorKeyOrZero(const std::vector<SVectorKey>& keys, float frame);
// 1.0 without keys.
float GetFloatKeyValue(const std::vector<SFloatKey>& keys, float frame);
// Never interpolated; 0 without keys.
std::int32_t GetIntKeyValue(const std::vector<SIntKey>& keys, float frame);

// The y of a cubic Bezier easing curve from (0, 0) to (1, 1) at x; curve
// holds the inner control points (x1, y1, x2, y2), not all 0.
float EvaluateBezierCurve(const math3d::SFloat4& curve, float x);

// The easing curve at x, where all four control values 0 is linear: inline,
// since particles ease several values each a frame and most are linear.
inline float EvaluateBezierEasing(const math3d::SFloat4& curve, float x)
{
    if (curve.x == 0.0f && curve.y == 0.0f && curve.z == 0.0f && curve.w == 0.0f)
        return x;
    return EvaluateBezierCurve(curve, x);
}

} // namespace sealengine
