#pragma once

#include "foundation/math3d/Vector.h"

namespace math3d {

// Angles cross the interfaces in degrees.
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

// 4 x 4 floats, row by row: element (r, c) at m[4 r + c]. Points are row
// vectors multiplied on the left (p' = p M): row 3 holds the translation and
// column 3 the projective part, and A x B applies A first, then B.
struct SMatrix {
    float m[16] = {};

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }
};

void MatrixIdentity(SMatrix& out);
void MatrixCopy(SMatrix& out, const SMatrix& m);
// Float comparison of all 16 values: +0 equals -0 and a NaN never equals.
bool MatrixEqual(const SMatrix& a, const SMatrix& b);

void MatrixTranslation(SMatrix& out, const S3D& v);
void MatrixScaling(SMatrix& out, const S3D& v);
void MatrixRotationX(SMatrix& out, float degrees);
void MatrixRotationY(SMatrix& out, float degrees);
void MatrixRotationZ(SMatrix& out, float degrees);
// Rows 0..2 are the axes, row 3 is (0, 0, 0, 1).
void MatrixFromAxes(SMatrix& out, const S3D& xAxis, const S3D& yAxis, const S3D& zAxis);

// out = a x b; out may be a or b.
void MatrixMultiply(SMatrix& out, const SMatrix& a, const SMatrix& b);
// out may be m.
void MatrixTranspose(SMatrix& out, const SMatrix& m);
// Inverse by cofactors; out may be m. A singular matrix is not reported: its
// inverse holds infinities or NaNs.
void MatrixInverse(SMatrix& out, const SMatrix& m);

// (x, y, z, w) = (p, 1) M, then out = (x, y, z) / w; a w of exactly 1 or 0
// leaves (x, y, z) undivided.
void TransformCoord(S3D& out, const S3D& p, const SMatrix& m);
// The same in place, except that a w of 0 leaves p as it was.
void TransformCoordInPlace(S3D& p, const SMatrix& m);

} // namespace math3d
