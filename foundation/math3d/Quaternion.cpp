/*
 * Converts rotations between quaternions, matrices and Euler angles, and blends two quaternions.
 * Angles reach a quaternion by way of the matrix product X, Y, Z, and the way back reads the
 * angles out of the elements of that same product, so the order and the signs in both directions
 * must change together.
 */
#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace math3d {

namespace {

// m is row-major; trace is m00 + m11 + m22 plus the caller's fourth term.
void QuaternionFromRows(SFloat4& out, const float* m, float trace)
{
    const auto at = [m](int row, int column) { return m[4 * row + column]; };

    if (trace >= 1.0f) {
        // For a rotation matrix trace is 4 w^2, so s is 4 w and the differences, such as m12 - m21
        // = 4 w x, divide down to x, y and z.
        const float s = 2.0f * std::sqrt(trace);
        out = {(at(1, 2) - at(2, 1)) / s, (at(2, 0) - at(0, 2)) / s, (at(0, 1) - at(1, 0)) / s, s / 4.0f};
        return;
    }

    const float d0 = at(0, 0);
    const float d1 = at(1, 1);
    const float d2 = at(2, 2);
    // Here |w| is below 0.5, so the largest of x, y and z is above 0.5; choosing it keeps the
    // divisor s well away from 0. A half turn about x has the diagonal (1, -1, -1): trace is 0, i
    // is 0, s is 4 and the result is (1, 0, 0, 0).
    int i = 2;
    if (d0 > d1 && d0 >= d2)
        i = 0;
    else if (d1 >= d0 && d1 >= d2)
        i = 1;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    const float s = 2.0f * std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1.0f);
    float v[3];
    v[i] = s / 4.0f;
    v[j] = (at(i, j) + at(j, i)) / s;
    v[k] = (at(i, k) + at(k, i)) / s;
    out = {v[0], v[1], v[2], (at(j, k) - at(k, j)) / s};
}

} // namespace

void QuaternionToMatrix(SMatrix& out, const SFloat4& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    out = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
            2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
            2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f}};
}

void MatrixToQuaternion(SFloat4& out, const SMatrix& m)
{
    QuaternionFromRows(out, m.m, m.m[0] + m.m[5] + m.m[10] + 1.0f);
}

void MatrixToQuaternion(SFloat4& out, const float (&m)[16])
{
    QuaternionFromRows(out, m, m[0] + m[5] + m[10] + m[15]);
}

void EulerDegreesToQuaternion(SFloat4& out, const S3D& angles)
{
    SMatrix rx;
    SMatrix ry;
    SMatrix rz;
    MatrixRotationX(rx, angles.x);
    MatrixRotationY(ry, angles.y);
    MatrixRotationZ(rz, angles.z);
    SMatrix rotation;
    MatrixMultiply(rotation, rx, ry);
    MatrixMultiply(rotation, rotation, rz);
    MatrixToQuaternion(out, rotation);
}

void QuaternionToEulerDegrees(S3D& out, const SFloat4& q)
{
    SMatrix m;
    QuaternionToMatrix(m, q);
    // A quaternion a little off unit length (a linear slerp blend, rounding)
    // can push |m02| just past 1; asin would then give NaN instead of the
    // +-90 degrees meant.
    const float y = std::asin(std::clamp(-m(0, 2), -1.0f, 1.0f));
    float c = std::cos(y);
    // An exact 0 would make d infinite, and infinity times a zero element is NaN.
    if (c == 0.0f)
        c = 0.0001f;
    const float d = 1.0f / c;
    // m12 and m22 are sin x cos y and cos x cos y, so scaling by 1 / cos y leaves the sine and
    // cosine of x; z works likewise.
    const float x = std::atan2(d * m(1, 2), d * m(2, 2));
    const float z = std::atan2(d * m(0, 1), d * m(0, 0));
    out = {x * kRadiansToDegrees, y * kRadiansToDegrees, z * kRadiansToDegrees};
}

void QuaternionSlerp(SFloat4& out, const SFloat4& a, const SFloat4& b, float t)
{
    SFloat4 to = b;
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping b's sign picks the shorter arc.
    if (dot < 0.0f) {
        to = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }

    // Near 1, sin(theta) approaches 0 and rounding may lift dot above 1, where acos gives NaN. The
    // negated test also sends a NaN dot this way.
    if (!(dot < 0.95f)) {
        out = {a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t, a.w + (to.w - a.w) * t};
        return;
    }

    const float theta = std::acos(dot);
    const float wa = std::sin((1.0f - t) * theta);
    const float wb = std::sin(t * theta);
    const float s = std::sin(theta);
    out = {(a.x * wa + to.x * wb) / s, (a.y * wa + to.y * wb) / s, (a.z * wa + to.z * wb) / s,
           (a.w * wa + to.w * wb) / s};
}

} // namespace math3d
