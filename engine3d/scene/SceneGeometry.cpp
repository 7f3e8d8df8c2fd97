/*
 * Gives the scene code its free-standing geometry: closest points of segments, affine matrix
 * products and inverses, view matrices, key interpolation, sort depths and a CRC table. The
 * functions share no state and can be called in any order. Matrices follow the row-vector
 * convention, with the translation in the fourth row and the projective terms in the fourth
 * column.
 */
#include "engine3d/scene/SceneGeometry.h"

#include "engine3d/core/TriangleMath.h"
#include "foundation/math3d/Quaternion.h"

#include <algorithm>

namespace sealengine {

namespace {

math3d::S3D Along(const math3d::S3D& p, const math3d::S3D& d, float k)
{
    return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
}

} // namespace

// Finds the closest points of the two infinite lines, then pulls them back onto the segments. For
// (0,0,0)-(2,0,0) and (1,1,0)-(1,3,0), a = e = 4, b = 0 and c = f = -2: s = 8 / 16 = 0.5 and t =
// -2 / 4 = -0.5, which is clamped to 0. The points are (1,0,0) and (1,1,0), and the answer is 1.
float ClosestPointsBetweenSegments(const math3d::S3D& p1, const math3d::S3D& q1, const math3d::S3D& p2,
                                   const math3d::S3D& q2, float& s, float& t, math3d::S3D& c1, math3d::S3D& c2)
{
    // Compared with squared lengths, so a segment counts as a point below a length of about
    // 0.00035. This also keeps a and e away from 0 where they divide.
    constexpr float kEpsilon = 1.1920929e-7f;
    const math3d::S3D d1 = Subtract(q1, p1);
    const math3d::S3D d2 = Subtract(q2, p2);
    const math3d::S3D r = Subtract(p1, p2);
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0.0f;
    } else if (a <= kEpsilon) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= kEpsilon) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denominator = a * e - b * b;
            // A denominator of 0 means parallel segments, where many pairs are equally close; s =
            // 0 is picked and t follows from it.
            s = denominator != 0.0f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Moving t to an end of the second segment makes the old s stale, so s is solved again
            // for that end point and clamped.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = Along(p1, d1, s);
    c2 = Along(p2, d2, t);
    const math3d::S3D gap = Subtract(c1, c2);
    return Dot(gap, gap);
}

math3d::SMatrix MatrixMultiplyAffine(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    math3d::SMatrix out;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, column);
            out(row, column) = sum;
        }
        // With b's last column (0, 0, 0, 1) the full product would give just this entry. The last
        // column of a may hold anything, since the sum above runs over all four of its terms.
        out(row, 3) = a(row, 3);
    }
    return out;
}

math3d::SMatrix MatrixInverseAffine(const math3d::SMatrix& m)
{
    // Cofactors of the 3 x 3 part, already transposed into the inverse.
    math3d::SMatrix out;
    out(0, 0) = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    out(0, 1) = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
    out(0, 2) = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    out(1, 0) = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    out(1, 1) = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    out(1, 2) = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
    out(2, 0) = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    out(2, 1) = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
    out(2, 2) = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Expanded along the first row, using cofactors already in out; it must be taken before they
    // are divided.
    const float determinant = m(0, 0) * out(0, 0) + m(0, 1) * out(1, 0) + m(0, 2) * out(2, 0);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out(row, column) /= determinant;
    // Needs the finished 3 x 3 inverse. For a scale of 2 with translation (4, 0, 0) the cofactors
    // are 4 and the determinant 8, so the diagonal is 0.5 and out(3, 0) = -(4 * 0.5) = -2.
    for (int column = 0; column < 3; ++column)
        out(3, column) = -(m(3, 0) * out(0, column) + m(3, 1) * out(1, column) + m(3, 2) * out(2, column));
    out(3, 3) = 1.0f;
    return out;
}

math3d::SMatrix MatrixFromQuaternionTranslation(const math3d::SFloat4& rotation, const math3d::S3D& translation)
{
    math3d::SMatrix out;
    math3d::QuaternionToMatrix(out, rotation);
    // Written after the rotation, so whatever the conversion put in this row is replaced.
    out(3, 0) = translation.x;
    out(3, 1) = translation.y;
    out(3, 2) = translation.z;
    out(3, 3) = 1.0f;
    return out;
}

math3d::SMatrix MatrixLookAt(const math3d::S3D& eye, const math3d::S3D& target, const math3d::S3D& up)
{
    math3d::S3D z, x;
    math3d::Normalize(z, Subtract(target, eye));
    math3d::Normalize(x, Cross(up, z));
    // The cross product of two perpendicular unit vectors has length 1, so y needs no normalising.
    const math3d::S3D y = Cross(z, x);
    math3d::SMatrix out;
    const math3d::S3D axes[3] = {x, y, z};
    for (int column = 0; column < 3; ++column) {
        out(0, column) = axes[column].x;
        out(1, column) = axes[column].y;
        out(2, column) = axes[column].z;
        // Brings the eye to the origin. An eye at (0, 0, -5) looking at the origin gets z = (0, 0,
        // 1) and out(3, 2) = 5, the target's depth in front of it.
        out(3, column) = -Dot(axes[column], eye);
    }
    out(3, 3) = 1.0f;
    return out;
}

math3d::SFloat4 LerpVectorKey(const math3d::SFloat4& a, const math3d::SFloat4& b, float t, int interpolation)
{
    if (interpolation != 1 && interpolation != 2)
        return a;
    // t is not clamped, so values outside 0 to 1 run past the keys. The four floats are blended
    // separately and the result is not normalised.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

void MakeCrc32Table(unsigned int (&table)[256])
{
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1u) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        table[i] = entry;
    }
}

float ProjectedDepth(const math3d::S3D& p, const math3d::SMatrix& m)
{
    const float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
    const float z = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
    return w != 0.0f && w != 1.0f ? z / w : z;
}

} // namespace sealengine
