#pragma once

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Quaternion.h"
#include "foundation/math3d/Vector.h"

#include <algorithm>
#include <cmath>

namespace engine3dtest {

// One joint's turn of the bone IK, written out as stated: the joint turns
// from the end's direction to the target's, both taken into its space by
// the inverse of its world matrix, and its angles are held within the
// limits. rotation is left alone when the two directions are opposite.
inline void ReferenceJointTurn(const math3d::SMatrix& jointWorld, const math3d::S3D& end,
                               const math3d::S3D& target, const math3d::S3D& minimum, const math3d::S3D& maximum,
                               math3d::SFloat4& rotation)
{
    const math3d::S3D joint{jointWorld(3, 0), jointWorld(3, 1), jointWorld(3, 2)};
    math3d::SMatrix inverse;
    math3d::MatrixInverse(inverse, jointWorld);
    math3d::S3D e, t;
    math3d::Normalize(e, {end.x - joint.x, end.y - joint.y, end.z - joint.z});
    math3d::Normalize(t, {target.x - joint.x, target.y - joint.y, target.z - joint.z});
    math3d::TransformCoord(e, e, inverse);
    math3d::TransformCoord(t, t, inverse);
    math3d::Normalize(e, e);
    math3d::Normalize(t, t);
    const float k = std::sqrt(2.0f * (e.x * t.x + e.y * t.y + e.z * t.z) + 2.0f);
    if (k == 0.0f)
        return;
    const math3d::SFloat4 d{(e.y * t.z - e.z * t.y) / k, (e.z * t.x - e.x * t.z) / k, (e.x * t.y - e.y * t.x) / k,
                            k / 2.0f};
    const math3d::SFloat4 r = rotation;
    const math3d::SFloat4 turned{r.w * d.x + r.x * d.w + r.y * d.z - r.z * d.y,
                                 r.w * d.y - r.x * d.z + r.y * d.w + r.z * d.x,
                                 r.w * d.z + r.x * d.y - r.y * d.x + r.z * d.w,
                                 r.w * d.w - r.x * d.x - r.y * d.y - r.z * d.z};
    math3d::S3D angles;
    math3d::QuaternionToEulerDegrees(angles, turned);
    angles = {std::min(std::max(angles.x, minimum.x), maximum.x), std::min(std::max(angles.y, minimum.y), maximum.y),
              std::min(std::max(angles.z, minimum.z), maximum.z)};
    math3d::EulerDegreesToQuaternion(rotation, angles);
}

} // namespace engine3dtest
