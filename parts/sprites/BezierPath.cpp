#include "parts/sprites/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

float PlaneDistance(const math3d::S3D& a, const math3d::S3D& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool IsOrigin(const math3d::S3D& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

} // namespace

void SampleQuadraticBezier(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                           std::vector<math3d::S3D>& samples)
{
    const float step = 1.0f / float(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float t = step * float(i);
        const float a = (1.0f - t) * (1.0f - t);
        const float b = 2.0f * t * (1.0f - t);
        const float c = t * t;
        samples[i] = {a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y, a * p0.z + b * p1.z + c * p2.z};
    }
}

math3d::S3D GetBezierPointAtLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                   int position)
{
    if (position < 0 || position > kBezierLengthSteps)
        return {};
    // Emitters ask this for every curved particle at every frame, so the
    // samples are made on the stack in one pass that keeps the running
    // length at each sample; the walk then becomes a search. The sums are
    // taken in the same order as a plain walk would take them.
    constexpr std::size_t count = kBezierLengthSteps;
    const float step = 1.0f / float(count);
    const auto sample = [&](std::size_t i) {
        const float t = step * float(i);
        const float a = (1.0f - t) * (1.0f - t);
        const float b = 2.0f * t * (1.0f - t);
        const float c = t * t;
        return math3d::S3D{a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y,
                           a * p0.z + b * p1.z + c * p2.z};
    };
    float walked[count];
    walked[0] = 0.0f;
    math3d::S3D previous = sample(0);
    for (std::size_t i = 1; i < count; ++i) {
        const math3d::S3D current = sample(i);
        walked[i] = walked[i - 1] + PlaneDistance(previous, current);
        previous = current;
    }
    const float target = float(position) * (walked[count - 1] / float(count));
    // Lengths never shrink along the walk (a NaN stays to its end), so the
    // first sample not short of the target is a partition point.
    const float* const reached =
        std::partition_point(walked + 1, walked + count, [target](float length) { return length < target; });
    if (reached == walked + count)
        return {};
    const auto i = static_cast<std::size_t>(reached - walked);
    const math3d::S3D end = sample(i);
    if (*reached == target)
        return end;
    const math3d::S3D start = sample(i - 1);
    if (IsOrigin(start) || i + 1 == count)
        return end;
    // The overshoot measured along this segment, so the point stays on it
    // (the segment is longer than 0 here, since the walk passed the target).
    const float segment = PlaneDistance(start, end);
    const float back = (*reached - target) / segment;
    return {end.x + (start.x - end.x) * back, end.y + (start.y - end.y) * back, end.z + (start.z - end.z) * back};
}

} // namespace partsengine
