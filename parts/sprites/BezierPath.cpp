#include "parts/sprites/BezierPath.h"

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
    std::vector<math3d::S3D> samples(kBezierLengthSteps);
    SampleQuadraticBezier(p0, p1, p2, samples);
    float total = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i)
        total += PlaneDistance(samples[i - 1], samples[i]);
    const float target = float(position) * (total / float(kBezierLengthSteps));
    float walked = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const math3d::S3D& start = samples[i - 1];
        const math3d::S3D& end = samples[i];
        const float segment = PlaneDistance(start, end);
        walked += segment;
        if (walked == target)
            return end;
        if (walked < target)
            continue;
        if (IsOrigin(start) || i + 1 == samples.size())
            return end;
        // The overshoot measured along this segment, so the point stays on
        // it (segment > 0 here, since walked passed the target).
        const float back = (walked - target) / segment;
        return {end.x + (start.x - end.x) * back, end.y + (start.y - end.y) * back,
                end.z + (start.z - end.z) * back};
    }
    return {};
}

} // namespace partsengine
