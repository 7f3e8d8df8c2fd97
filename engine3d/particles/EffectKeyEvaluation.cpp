#include "engine3d/particles/EffectKeyEvaluation.h"

#include "engine3d/core/ObjectTransform.h"
#include "foundation/math3d/Quaternion.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace sealengine {

namespace {

// Keys as rows of floats, so that one Bezier walk serves positions (five
// floats) and rotations (three angles).
template <std::size_t N>
using SValues = std::array<float, N>;

SValues<5> ValuesOf(const SPositionKey& key)
{
    return {key.x, key.y, key.z, key.revolutionRadius, key.revolutionAngle};
}

SValues<3> ValuesOf(const SRotationKey& key)
{
    return {key.x, key.y, key.z};
}

template <std::size_t N>
SValues<N> Lerp(const SValues<N>& a, const SValues<N>& b, float f)
{
    SValues<N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = a[i] + (b[i] - a[i]) * f;
    return out;
}

SEffectPosition ToPosition(const SValues<5>& v)
{
    return {v[0], v[1], v[2], v[3], v[4]};
}

math3d::SFloat4 ToQuaternion(const SValues<3>& v)
{
    return RotationKeyToQuaternion(v[0], v[1], v[2]);
}

float Power(float x, int exponent)
{
    return exponent == 2 ? x * x : std::pow(x, static_cast<float>(exponent));
}

// A point of the Bezier curve of keys first .. first + n: its values and
// its frame, both weighted by the Bernstein polynomials at u.
template <std::size_t N, class TKey>
struct SCurvePoint {
    SValues<N> values{};
    float frame = 0.0f;

    SCurvePoint(const std::vector<TKey>& keys, std::size_t first, int n, float u)
    {
        static constexpr float kBinomial[2][4] = {{1.0f, 2.0f, 1.0f, 0.0f}, {1.0f, 3.0f, 3.0f, 1.0f}};
        for (int i = 0; i <= n; ++i) {
            const float weight = kBinomial[n - 2][i] * Power(u, i) * Power(1.0f - u, n - i);
            const TKey& key = keys[first + static_cast<std::size_t>(i)];
            const SValues<N> v = ValuesOf(key);
            for (std::size_t c = 0; c < N; ++c)
                values[c] += weight * v[c];
            frame += weight * static_cast<float>(key.frame);
        }
    }
};

// The segment's value at frame t: the curve's parameter is found by eight
// halvings of [0, 1] by frame, then the values are blended linearly between
// the two ends of the last interval.
template <std::size_t N, class TKey>
SValues<N> EvaluateSegment(const std::vector<TKey>& keys, std::size_t first, int n, float t)
{
    float lo = 0.0f;
    float hi = 1.0f;
    SCurvePoint<N, TKey> low(keys, first, n, lo);
    SCurvePoint<N, TKey> high(keys, first, n, hi);
    for (int step = 0; step < 8; ++step) {
        const float mid = (lo + hi) / 2.0f;
        const SCurvePoint<N, TKey> point(keys, first, n, mid);
        if (t < point.frame) {
            hi = mid;
            high = point;
        } else {
            lo = mid;
            low = point;
        }
    }
    if (high.frame == low.frame)
        return low.values;
    return Lerp(low.values, high.values, (t - low.frame) / (high.frame - low.frame));
}

// The Bezier path: keys with interpolation 0 hold; a key with any other
// interpolation starts a cubic segment over the next three keys, a
// quadratic one when only three remain, a straight one when two remain.
template <std::size_t N, class TKey>
SValues<N> EvaluateBezier(const std::vector<TKey>& keys, float t)
{
    const std::size_t count = keys.size();
    std::size_t c = 0;
    for (;;) {
        const float frame = static_cast<float>(keys[c].frame);
        if (t < frame)
            return ValuesOf(keys[0]);
        if (c + 1 == count)
            return ValuesOf(keys[c]);
        const float next = static_cast<float>(keys[c + 1].frame);
        if (keys[c].interpolation == kInterpolateNone) {
            if (t >= next) {
                ++c;
                continue;
            }
            return ValuesOf(keys[c]);
        }
        const std::size_t remaining = count - c;
        if (remaining == 2) {
            if (t >= next)
                return ValuesOf(keys[c + 1]);
            if (next == frame)
                return ValuesOf(keys[c]);
            return Lerp(ValuesOf(keys[c]), ValuesOf(keys[c + 1]), (t - frame) / (next - frame));
        }
        if (remaining >= 4) {
            if (t >= static_cast<float>(keys[c + 3].frame)) {
                c += 3;
                continue;
            }
            return EvaluateSegment<N>(keys, c, 3, t);
        }
        if (t >= static_cast<float>(keys[c + 2].frame))
            return ValuesOf(keys[c + 2]);
        return EvaluateSegment<N>(keys, c, 2, t);
    }
}

} // namespace

math3d::SFloat4 RotationKeyToQuaternion(float x, float y, float z)
{
    // The one rotation helper takes its angles in the order it applies them.
    math3d::SFloat4 q;
    math3d::MatrixToQuaternion(q, MakeRotationMatrixDegrees(y, x, z));
    return q;
}

SEffectPosition EvaluatePositionKeys(const std::vector<SPositionKey>& keys, float t, std::int32_t moveType)
{
    if (keys.empty() || (moveType != kMoveStraight && moveType != kMoveBezier))
        return {};
    if (moveType == kMoveBezier)
        return ToPosition(EvaluateBezier<5>(keys, t));
    const SKeySpan span = FindKeySpan(keys, t);
    const SValues<5> value = ValuesOf(keys[span.index]);
    if (span.fraction == 0.0f)
        return ToPosition(value);
    return ToPosition(Lerp(value, ValuesOf(keys[span.index + 1]), span.fraction));
}

math3d::SFloat4 EvaluateRotationKeys(const std::vector<SRotationKey>& keys, float t, std::int32_t moveType)
{
    if (keys.empty() || (moveType != kMoveStraight && moveType != kMoveBezier))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    if (moveType == kMoveBezier)
        return ToQuaternion(EvaluateBezier<3>(keys, t));
    const SKeySpan span = FindKeySpan(keys, t);
    const SRotationKey& key = keys[span.index];
    if (span.fraction == 0.0f)
        return ToQuaternion(ValuesOf(key));
    const SRotationKey& next = keys[span.index + 1];
    if (key.interpolation == kInterpolateLinear)
        return ToQuaternion(Lerp(ValuesOf(key), ValuesOf(next), span.fraction));
    math3d::SFloat4 q;
    math3d::QuaternionSlerp(q, ToQuaternion(ValuesOf(key)), ToQuaternion(ValuesOf(next)), span.fraction);
    return q;
}

math3d::SMatrix EffectLookAt(const SEffectPosition& from, const SEffectPosition& to)
{
    const auto cross = [](const math3d::S3D& a, const math3d::S3D& b) {
        return math3d::S3D{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    math3d::S3D d;
    math3d::Normalize(d, {to.x - from.x, to.y - from.y, to.z - from.z});
    math3d::S3D x;
    math3d::Normalize(x, cross({0.0f, 1.0f, 0.0f}, d));
    math3d::SMatrix out;
    math3d::MatrixFromAxes(out, x, cross(d, x), d);
    return out;
}

} // namespace sealengine
