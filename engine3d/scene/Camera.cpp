/*
 * Derives the view matrix, its inverse and a rotation quaternion from a camera's position and
 * angles. Each call computes afresh, so changed fields take effect at once.
 */
#include "engine3d/scene/Camera.h"

#include "foundation/math3d/Quaternion.h"

namespace sealengine {

namespace {

math3d::SMatrix Product(const math3d::SMatrix& a, const math3d::SMatrix& b, const math3d::SMatrix& c)
{
    math3d::SMatrix ab, abc;
    math3d::MatrixMultiply(ab, a, b);
    math3d::MatrixMultiply(abc, ab, c);
    return abc;
}

} // namespace

math3d::SMatrix CCamera::GetViewMatrix() const
{
    math3d::SMatrix move, turn, tilt;
    // Moving comes before turning, so that the rotations pivot on the camera: a point at its
    // position lands on the origin.
    math3d::MatrixTranslation(move, {-position.x, -position.y, -position.z});
    math3d::MatrixRotationY(turn, yaw);
    math3d::MatrixRotationX(tilt, pitch);
    return Product(move, turn, tilt);
}

math3d::SMatrix CCamera::GetWorldMatrix() const
{
    // The inverse takes the view's steps in reverse order, each negated.
    math3d::SMatrix untilt, unturn, move;
    math3d::MatrixRotationX(untilt, -pitch);
    math3d::MatrixRotationY(unturn, -yaw);
    math3d::MatrixTranslation(move, position);
    return Product(untilt, unturn, move);
}

SCameraOrientation CCamera::GetOrientation() const
{
    math3d::SMatrix turn, tilt, rotation;
    math3d::MatrixRotationY(turn, yaw);
    math3d::MatrixRotationX(tilt, pitch);
    // This is the rotation part of the view matrix, so the quaternion turns world to view, not
    // view to world.
    math3d::MatrixMultiply(rotation, turn, tilt);
    SCameraOrientation result;
    math3d::MatrixToQuaternion(result.rotation, rotation);
    result.position = position;
    return result;
}

} // namespace sealengine
