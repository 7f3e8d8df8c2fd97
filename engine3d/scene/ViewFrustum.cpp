/*
 * Turns a camera and a projection into six world-space planes and tests points against them. Build
 * makes each normal in view space, turns it to world space and fixes the plane by a point on it:
 * the eye for the four sides, a point along the view direction for near and far. Contains relies
 * on the normals pointing inward.
 */
#include "engine3d/scene/ViewFrustum.h"

#include "engine3d/core/TriangleMath.h"

#include <cmath>

namespace sealengine {

namespace {

// The fourth value makes the plane's expression zero at the point: normal (0, 0, 1) through (0, 0,
// 5) gives -5, so z = 7 yields 2, inside, and z = 4 yields -1, outside.
math3d::SFloat4 PlaneThrough(const math3d::S3D& normal, const math3d::S3D& point)
{
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

} // namespace

void SViewFrustum::Build(const CCamera& camera, const SProjectionRecord& projection)
{
    // View space to world space: the camera's rotation without its place.
    math3d::SMatrix untilt, unturn, rotation;
    // Negated angles undo the camera's turn, pitch first and then yaw, the reverse of the way into
    // view space.
    math3d::MatrixRotationX(untilt, -camera.pitch);
    math3d::MatrixRotationY(unturn, -camera.yaw);
    math3d::MatrixMultiply(rotation, untilt, unturn);
    const auto turn = [&rotation](const math3d::S3D& v) {
        math3d::S3D unit, out;
        math3d::Normalize(unit, v);
        out.x = unit.x * rotation(0, 0) + unit.y * rotation(1, 0) + unit.z * rotation(2, 0);
        out.y = unit.x * rotation(0, 1) + unit.y * rotation(1, 1) + unit.z * rotation(2, 1);
        out.z = unit.x * rotation(0, 2) + unit.y * rotation(1, 2) + unit.z * rotation(2, 2);
        return out;
    };
    // Degrees times pi / 360 is half the angle in radians, so 90 degrees gives k = 1 and the left
    // edge lies at x = -z.
    const float k = 1.0f / std::tan(projection.fieldOfView * 3.14159265f / 360.0f);
    // The angle spans the width, so the vertical factor grows with the aspect: k = 1 at 1600 by
    // 900 gives s of about 1.78, a narrower view up and down.
    const float s = k * static_cast<float>(projection.width) / static_cast<float>(projection.height);
    const math3d::S3D& eye = camera.position;
    planes[0] = PlaneThrough(turn({k, 0.0f, 1.0f}), eye);
    planes[1] = PlaneThrough(turn({-k, 0.0f, 1.0f}), eye);
    planes[2] = PlaneThrough(turn({0.0f, -s, 1.0f}), eye);
    planes[3] = PlaneThrough(turn({0.0f, s, 1.0f}), eye);
    const math3d::S3D forward = turn({0.0f, 0.0f, 1.0f});
    const math3d::S3D back{-forward.x, -forward.y, -forward.z};
    const float n = projection.nearDistance;
    const float f = projection.farDistance;
    planes[4] = PlaneThrough(forward, {eye.x + n * forward.x, eye.y + n * forward.y, eye.z + n * forward.z});
    // The far plane faces back toward the eye, so points beyond it come out negative.
    planes[5] = PlaneThrough(back, {eye.x + f * forward.x, eye.y + f * forward.y, eye.z + f * forward.z});
}

bool SViewFrustum::Contains(const math3d::S3D& p) const
{
    for (const math3d::SFloat4& plane : planes)
        if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0.0f)
            return false;
    return true;
}

} // namespace sealengine
