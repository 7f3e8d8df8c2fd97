#pragma once

#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

namespace sealengine {

// Where the two segments come closest: s and t are the parameters along
// P1Q1 and P2Q2, c1 and c2 the points; the answer is their squared
// distance. Segments shorter than float epsilon count as points.
float ClosestPointsBetweenSegments(const math3d::S3D& p1, const math3d::S3D& q1, const math3d::S3D& p2,
                                   const math3d::S3D& q2, float& s, float& t, math3d::S3D& c1, math3d::S3D& c2);

// a x b for b whose last column is (0, 0, 0, 1): the last column is a's.
math3d::SMatrix MatrixMultiplyAffine(const math3d::SMatrix& a, const math3d::SMatrix& b);
// The inverse of a matrix whose last column is (0, 0, 0, 1), cheaper than
// the general one.
math3d::SMatrix MatrixInverseAffine(const math3d::SMatrix& m);
// A bone's placement: the rotation with the translation in the fourth row.
math3d::SMatrix MatrixFromQuaternionTranslation(const math3d::SFloat4& rotation, const math3d::S3D& translation);

// z / w of the point under the matrix (row vectors); w is left out when it
// is 0 or 1, as the objects' sort keys have always been made.
float ProjectedDepth(const math3d::S3D& point, const math3d::SMatrix& m);

// A left-handed look-at view for row vectors; axes of length 0 are used
// as they are.
math3d::SMatrix MatrixLookAt(const math3d::S3D& eye, const math3d::S3D& target, const math3d::S3D& up);

// One step of a four-float key frame: linear for interpolation types 1 and
// 2, the earlier key for any other.
math3d::SFloat4 LerpVectorKey(const math3d::SFloat4& a, const math3d::SFloat4& b, float t, int interpolation);

// The IEEE 802.3 CRC-32 table.
void MakeCrc32Table(unsigned int (&table)[256]);

} // namespace sealengine
