#pragma once

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

namespace math3d {

// Quaternions are SFloat4 (x, y, z, w) with w the scalar part.

// The rotation matrix of q, used as given (not normalised); row 3 is
// (0, 0, 0, 1).
void QuaternionToMatrix(SMatrix& out, const SFloat4& q);

// The quaternion of the rotation part of m. The matrix form takes the trace
// as m00 + m11 + m22 + 1; the plain 16-float form adds m33 instead. Both agree
// whenever m33 is 1.
void MatrixToQuaternion(SFloat4& out, const SMatrix& m);
void MatrixToQuaternion(SFloat4& out, const float (&m)[16]);

// The quaternion of RotationX(x) x RotationY(y) x RotationZ(z), in degrees.
void EulerDegreesToQuaternion(SFloat4& out, const S3D& angles);
// The angles in degrees that EulerDegreesToQuaternion turns back into q.
void QuaternionToEulerDegrees(S3D& out, const SFloat4& q);

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc;
// when the quaternions are within a dot product of 0.95 of each other the
// result is the plain component-wise blend, not normalised.
void QuaternionSlerp(SFloat4& out, const SFloat4& a, const SFloat4& b, float t);

} // namespace math3d
