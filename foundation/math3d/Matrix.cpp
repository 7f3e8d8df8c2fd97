/*
 * Builds, combines and applies 4 x 4 matrices for row vectors. The three axis rotations share one
 * helper that fills a 2 x 2 block, and the two point transforms share the homogeneous product and
 * the division by w. Product, transpose and inverse finish their result in a local before they
 * assign it, which is what lets the output be one of the inputs.
 */
#include "foundation/math3d/Matrix.h"

#include <cmath>

namespace math3d {

namespace {

// Identity except the 2 x 2 block at (first, first)..(second, second), which
// gets cos on the diagonal, sin at (first, second) and -sin at (second, first).
void PlaneRotation(SMatrix& out, int first, int second, float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // This has to come before the block is written, because it overwrites all 16 elements.
    MatrixIdentity(out);
    out(first, first) = c;
    out(first, second) = s;
    out(second, first) = -s;
    out(second, second) = c;
}

// (p, 1) M.
SFloat4 TransformHomogeneous(const S3D& p, const SMatrix& m)
{
    // The implied fourth component of 1 is what adds row 3, so a translation applies. A direction
    // passed through here would be shifted as well.
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
            p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2),
            p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3)};
}

S3D DivideByW(const SFloat4& h)
{
    // w is 1 for a finite point whenever column 3 is (0, 0, 0, 1), so the division would change
    // nothing; dividing by 0 would give infinities or NaNs.
    if (h.w == 1.0f || h.w == 0.0f)
        return {h.x, h.y, h.z};
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

} // namespace

void MatrixIdentity(SMatrix& out)
{
    out = SMatrix{};
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

void MatrixCopy(SMatrix& out, const SMatrix& m)
{
    out = m;
}

bool MatrixEqual(const SMatrix& a, const SMatrix& b)
{
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i])
            return false;
    }
    return true;
}

void MatrixTranslation(SMatrix& out, const S3D& v)
{
    MatrixIdentity(out);
    out(3, 0) = v.x;
    out(3, 1) = v.y;
    out(3, 2) = v.z;
}

void MatrixScaling(SMatrix& out, const S3D& v)
{
    out = SMatrix{};
    out(0, 0) = v.x;
    out(1, 1) = v.y;
    out(2, 2) = v.z;
    out(3, 3) = 1.0f;
}

void MatrixRotationX(SMatrix& out, float degrees)
{
    PlaneRotation(out, 1, 2, degrees);
}

void MatrixRotationY(SMatrix& out, float degrees)
{
    // The plane is (2, 0) and not (0, 2) to keep the cyclic order of the axes: 90 degrees turns +z
    // to +x, just as the X rotation turns +y to +z. Swapping the two would reverse the sense of
    // the rotation.
    PlaneRotation(out, 2, 0, degrees);
}

void MatrixRotationZ(SMatrix& out, float degrees)
{
    PlaneRotation(out, 0, 1, degrees);
}

void MatrixFromAxes(SMatrix& out, const S3D& xAxis, const S3D& yAxis, const S3D& zAxis)
{
    out = {{xAxis.x, xAxis.y, xAxis.z, 0.0f,
            yAxis.x, yAxis.y, yAxis.z, 0.0f,
            zAxis.x, zAxis.y, zAxis.z, 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f}};
}

void MatrixMultiply(SMatrix& out, const SMatrix& a, const SMatrix& b)
{
    // Each result row is a blend of b's rows; written this way the compiler
    // keeps a row of b in one vector register. The sums run in the order
    // k = 0..3, the same as the element formula.
    SMatrix product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            product(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
        }
    }
    out = product;
}

void MatrixTranspose(SMatrix& out, const SMatrix& m)
{
    SMatrix transposed;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            transposed(c, r) = m(r, c);
    }
    out = transposed;
}

void MatrixInverse(SMatrix& out, const SMatrix& m)
{
    // 2 x 2 minors of rows 2 and 3, then of rows 0 and 1 (by column pair).
    const float c01 = m(2, 0) * m(3, 1) - m(2, 1) * m(3, 0);
    const float c02 = m(2, 0) * m(3, 2) - m(2, 2) * m(3, 0);
    const float c03 = m(2, 0) * m(3, 3) - m(2, 3) * m(3, 0);
    const float c12 = m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1);
    const float c13 = m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1);
    const float c23 = m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2);
    // The digits name the two columns, so s01 uses columns 0 and 1. Each cofactor below combines
    // three minors from the pair of rows that it does not itself belong to.
    const float s01 = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    const float s02 = m(0, 0) * m(1, 2) - m(0, 2) * m(1, 0);
    const float s03 = m(0, 0) * m(1, 3) - m(0, 3) * m(1, 0);
    const float s12 = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    const float s13 = m(0, 1) * m(1, 3) - m(0, 3) * m(1, 1);
    const float s23 = m(0, 2) * m(1, 3) - m(0, 3) * m(1, 2);

    // Signed cofactors C(r, c).
    const float cofactor[16] = {
        m(1, 1) * c23 - m(1, 2) * c13 + m(1, 3) * c12,
        -(m(1, 0) * c23 - m(1, 2) * c03 + m(1, 3) * c02),
        m(1, 0) * c13 - m(1, 1) * c03 + m(1, 3) * c01,
        -(m(1, 0) * c12 - m(1, 1) * c02 + m(1, 2) * c01),

        -(m(0, 1) * c23 - m(0, 2) * c13 + m(0, 3) * c12),
        m(0, 0) * c23 - m(0, 2) * c03 + m(0, 3) * c02,
        -(m(0, 0) * c13 - m(0, 1) * c03 + m(0, 3) * c01),
        m(0, 0) * c12 - m(0, 1) * c02 + m(0, 2) * c01,

        m(3, 1) * s23 - m(3, 2) * s13 + m(3, 3) * s12,
        -(m(3, 0) * s23 - m(3, 2) * s03 + m(3, 3) * s02),
        m(3, 0) * s13 - m(3, 1) * s03 + m(3, 3) * s01,
        -(m(3, 0) * s12 - m(3, 1) * s02 + m(3, 2) * s01),

        -(m(2, 1) * s23 - m(2, 2) * s13 + m(2, 3) * s12),
        m(2, 0) * s23 - m(2, 2) * s03 + m(2, 3) * s02,
        -(m(2, 0) * s13 - m(2, 1) * s03 + m(2, 3) * s01),
        m(2, 0) * s12 - m(2, 1) * s02 + m(2, 2) * s01,
    };

    // Expansion along row 0. For a scaling by (2, 4, 5), c23 is 5, cofactor[0] is 4 x 5 = 20 and
    // the determinant is 2 x 20 = 40, so element (0, 0) of the inverse becomes 20 / 40 = 0.5.
    const float determinant =
        m(0, 0) * cofactor[0] + m(0, 1) * cofactor[1] + m(0, 2) * cofactor[2] + m(0, 3) * cofactor[3];
    const float k = 1.0f / determinant;

    // The adjugate is the transposed cofactor matrix; it is complete before
    // out (which may be m) is written.
    SMatrix inverse;
    for (int r = 0; r < 4; ++r) {
        // The cofactors are stored row by row, so index 4 * c + r reads C(c, r); this swap is the
        // transposition.
        for (int c = 0; c < 4; ++c)
            inverse(r, c) = k * cofactor[4 * c + r];
    }
    out = inverse;
}

void TransformCoord(S3D& out, const S3D& p, const SMatrix& m)
{
    // The result is complete before out is written, so out may be the same object as p.
    out = DivideByW(TransformHomogeneous(p, m));
}

void TransformCoordInPlace(S3D& p, const SMatrix& m)
{
    // w is tested here because DivideByW would hand back the undivided sums for a w of 0, and p
    // would then be overwritten.
    const SFloat4 h = TransformHomogeneous(p, m);
    if (h.w != 0.0f)
        p = DivideByW(h);
}

} // namespace math3d
