#pragma once

#include "foundation/math3d/Matrix.h"

// The matrices of the parts and the projection of part points to the view.
// Row vectors throughout (p' = p M). Screen coordinates are view pixels, x
// to the right and y downwards; view space has y upwards and the parts lie
// on the plane z = 20 of the camera, which the part matrices treat as z = 0.
namespace partsengine {

class CProjection;

// A part's matrix, 4 x 4 like math3d's but in double: a part's position
// goes into view units and back to pixels, and in float that trip misses
// the exact pixel for about one position in six.
struct SPartsMatrix {
    double m[16] = {};

    double& operator()(int row, int column) { return m[4 * row + column]; }
    double operator()(int row, int column) const { return m[4 * row + column]; }

    static SPartsMatrix Identity();
    // The diagonal (x, y, z, 1).
    static SPartsMatrix Scaling(double x, double y, double z);
};

// out = a x b; out may be a or b.
void MultiplyPartsMatrices(SPartsMatrix& out, const SPartsMatrix& a, const SPartsMatrix& b);

// Screen points are (x, y) pixels; clip-space points (x, y, z, w).
using SScreenPoint = math3d::SFloat2;
using SClipPoint = math3d::SFloat4;

// Only m00, m11, m22, m23, m32 and m33 take part: x' = m00 x, y' = m11 y,
// z' = m22 z + m32, w = m23 z + m33; then divided by w unless w is 1, and
// returned unchanged when w is 0.
math3d::S3D ProjectPointPerspective(const math3d::S3D& point, const math3d::SMatrix& m);

// The 4 x 4 matrix of the 16 elements, row by row.
void MatrixFromElements(math3d::SMatrix& out, const float (&elements)[16]);
// The rotation about x of the 3-D effects: not negated, unlike the parts'.
void BuildRotationXMatrixDegrees(math3d::SMatrix& out, float degrees);

// A part's own placement: scale, then (each only when not zero) the turns
// about y, x and z, then the move to its position (view pixels) on the plane.
void BuildPartMatrix(SPartsMatrix& out, const CProjection& projection, float x, float y, float scaleX, float scaleY,
                     float rotationX, float rotationY, float rotationZ);

// out = m x translation, without the full product.
void MultiplyByTranslation(SPartsMatrix& out, const SPartsMatrix& m, const SPartsMatrix& translation);

// A point (pixels of the part) through a part matrix to the screen;
// (centreX, centreY) is the vanishing point of what is turned out of the
// plane.
void ProjectPointToScreen(float& x, float& y, float centreX, float centreY, const SPartsMatrix& m,
                          const CProjection& projection);
// ProjectPointToScreen of the matrix moved by the centre first: on the
// plane a point keeps its pixel whatever the centre.
void TransformPointToScreen(float& x, float& y, float centreX, float centreY, const SPartsMatrix& m,
                            const CProjection& projection);
void TransformQuadToScreen(SScreenPoint (&points)[4], float centreX, float centreY, const SPartsMatrix& m,
                           const CProjection& projection);
// The four corners (pixels of the part: top left, top right, bottom left,
// bottom right) as clip-space points for drawing: after the division by w,
// a point of an unturned part at screen pixel (sx, sy) is (sx 2 / width,
// -sy 2 / height).
void ProjectPartQuad(const SPartsMatrix& m, const SScreenPoint (&corners)[4], float centreX, float centreY,
                     SClipPoint (&out)[4], const CProjection& projection);

// Points on an edge are inside; a triangle whose three corners are one
// point holds nothing.
bool IsPointInTriangle(float x, float y, const SScreenPoint& a, const SScreenPoint& b, const SScreenPoint& c);
// The corners top left, top right, bottom left, bottom right: the two
// triangles that share the diagonal from top right to bottom left.
bool IsPointInQuad(float x, float y, const SScreenPoint (&corners)[4]);

} // namespace partsengine
