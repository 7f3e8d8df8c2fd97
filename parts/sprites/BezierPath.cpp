#include "parts/sprites/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

constexpr std::size_t kSampleCount = kBezierLengthSteps;

math3d::S3D SampleAt(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, std::size_t i)
{
    const float t = (1.0f / float(kSampleCount)) * float(i);
    const float a = (1.0f - t) * (1.0f - t);
    const float b = 2.0f * t * (1.0f - t);
    const float c = t * t;
    return {a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y, a * p0.z + b * p1.z + c * p2.z};
}

bool SameBits(const math3d::S3D& a, const math3d::S3D& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

math3d::S3D GetBezierPointAtLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                   int position)
{
    CBezierWalk walk;
    return walk.PointAtLength(p0, p1, p2, position);
}

bool CBezierWalk::IsSameCurve(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2) const
{
    return m_measured && SameBits(p0, m_p0) && SameBits(p1, m_p1) && SameBits(p2, m_p2);
}

math3d::S3D CBezierWalk::PointAtLength(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2,
                                       int position)
{
    if (position < 0 || position > kBezierLengthSteps)
        return {};
    if (!IsSameCurve(p0, p1, p2)) {
        // The length is the running sum of the sample distances, taken in
        // the order a plain walk takes them.
        float walked = 0.0f;
        math3d::S3D previous = SampleAt(p0, p1, p2, 0);
        for (std::size_t i = 1; i < kSampleCount; ++i) {
            const math3d::S3D current = SampleAt(p0, p1, p2, i);
            walked = walked + PlaneDistance(previous, current);
            previous = current;
        }
        m_p0 = p0;
        m_p1 = p1;
        m_p2 = p2;
        m_length = walked;
        m_measured = true;
        m_index = kSampleCount;
    }
    if (m_index == kSampleCount || position < m_position) {
        m_index = 0;
        m_point = SampleAt(p0, p1, p2, 0);
        m_walked = 0.0f;
    }
    m_position = position;
    const float target = float(position) * (m_length / float(kSampleCount));
    // The first sample not short of the target: lengths never shrink along
    // the walk (a NaN stays to its end), and the target never shrinks while
    // the position does not, so the walk only goes on.
    if (m_index == 0 || m_walked < target) {
        for (;;) {
            if (m_index + 1 == kSampleCount) {
                m_index = kSampleCount;
                return {};
            }
            const math3d::S3D current = SampleAt(p0, p1, p2, m_index + 1);
            m_walked = m_walked + PlaneDistance(m_point, current);
            m_point = current;
            ++m_index;
            if (!(m_walked < target))
                break;
        }
    }
    const math3d::S3D end = m_point;
    if (m_walked == target)
        return end;
    const math3d::S3D start = SampleAt(p0, p1, p2, m_index - 1);
    if (IsOrigin(start) || m_index + 1 == kSampleCount)
        return end;
    // The overshoot measured along this segment, so the point stays on it
    // (the segment is longer than 0 here, since the walk passed the target).
    const float segment = PlaneDistance(start, end);
    const float back = (m_walked - target) / segment;
    return {end.x + (start.x - end.x) * back, end.y + (start.y - end.y) * back, end.z + (start.z - end.z) * back};
}

} // namespace partsengine
