#include "parts/core/PartsMatrix.h"

#include "parts/core/Projection.h"

#include <cmath>

namespace partsengine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

enum class EAxis { X, Y, Z };

// The turn by the angle (radians) about one axis, in the row-vector form.
template <class Matrix, class Real>
Matrix Rotation(EAxis axis, Real radians)
{
    const Real c = std::cos(radians);
    const Real s = std::sin(radians);
    Matrix r;
    r(3, 3) = 1;
    switch (axis) {
    case EAxis::X:
        r(0, 0) = 1;
        r(1, 1) = c;
        r(1, 2) = s;
        r(2, 1) = -s;
        r(2, 2) = c;
        break;
    case EAxis::Y:
        r(0, 0) = c;
        r(0, 2) = -s;
        r(1, 1) = 1;
        r(2, 0) = s;
        r(2, 2) = c;
        break;
    case EAxis::Z:
        r(0, 0) = c;
        r(0, 1) = s;
        r(1, 0) = -s;
        r(1, 1) = c;
        r(2, 2) = 1;
        break;
    }
    return r;
}

// A point of the plane after a part matrix: view units, divided by its w.
struct SPlanePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A point (pixels of the part) onto the plane and through the matrix:
// (x, y, 0, 1) M divided by w unless w is 1; a w of 0 keeps the point
// where it was on the plane.
SPlanePoint ThroughMatrix(float x, float y, const SPartsMatrix& m, const CProjection& projection)
{
    const double px = x * projection.GetPlaneUnitsPerPixelX();
    const double py = y * projection.GetPlaneUnitsPerPixelY();
    const double tx = px * m(0, 0) + py * m(1, 0) + m(3, 0);
    const double ty = px * m(0, 1) + py * m(1, 1) + m(3, 1);
    const double tz = px * m(0, 2) + py * m(1, 2) + m(3, 2);
    const double tw = px * m(0, 3) + py * m(1, 3) + m(3, 3);
    if (tw == 1.0)
        return {tx, ty, tz};
    if (tw == 0.0)
        return {px, py, 0.0};
    return {tx / tw, ty / tw, tz / tw};
}

// The camera's w for the point over its w for the plane: the perspective
// division relative to the plane, exactly 1 on it. A point in the camera's
// own plane (w 0) is taken as on the part plane.
double DepthRate(const SPlanePoint& p, const CProjection& projection)
{
    const math3d::SMatrix& camera = projection.GetMatrix();
    const double w = camera(2, 3) * (CProjection::kPlaneZ + p.z) + camera(3, 3);
    return w != 0.0 ? projection.GetPlaneW() / w : 1.0;
}

// One screen coordinate from view units: pixels on the plane, moved away
// from or towards the vanishing point by the depth rate. Written so that
// the centre drops out on the plane (rate 1): no cancellation there. A
// camera without units (an empty view) puts everything on the centre.
float ToScreen(double units, double unitsPerPixel, double rate, float centre, bool centred)
{
    if (unitsPerPixel == 0.0)
        return centre;
    const double pixels = units / unitsPerPixel;
    if (!centred)
        return static_cast<float>(centre + pixels * rate);
    return static_cast<float>(pixels * rate + centre * (1.0 - rate));
}

void PointToScreen(float& x, float& y, float centreX, float centreY, const SPartsMatrix& m,
                   const CProjection& projection, bool centred)
{
    SPlanePoint p = ThroughMatrix(x, y, m, projection);
    const double rate = DepthRate(p, projection);
    x = ToScreen(p.x, projection.GetPlaneUnitsPerPixelX(), rate, centreX, centred);
    y = ToScreen(p.y, projection.GetPlaneUnitsPerPixelY(), rate, centreY, centred);
}

} // namespace

SPartsMatrix SPartsMatrix::Identity()
{
    return Scaling(1.0, 1.0, 1.0);
}

SPartsMatrix SPartsMatrix::Scaling(double x, double y, double z)
{
    SPartsMatrix s;
    s(0, 0) = x;
    s(1, 1) = y;
    s(2, 2) = z;
    s(3, 3) = 1.0;
    return s;
}

void MultiplyPartsMatrices(SPartsMatrix& out, const SPartsMatrix& a, const SPartsMatrix& b)
{
    SPartsMatrix product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            product(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    }
    out = product;
}

math3d::S3D ProjectPointPerspective(const math3d::S3D& point, const math3d::SMatrix& m)
{
    const float x = m(0, 0) * point.x;
    const float y = m(1, 1) * point.y;
    const float z = m(2, 2) * point.z + m(3, 2);
    const float w = m(2, 3) * point.z + m(3, 3);
    if (w == 1.0f)
        return {x, y, z};
    if (w == 0.0f)
        return point;
    return {x / w, y / w, z / w};
}

void MatrixFromElements(math3d::SMatrix& out, const float (&elements)[16])
{
    for (int i = 0; i < 16; ++i)
        out.m[i] = elements[i];
}

void BuildRotationXMatrixDegrees(math3d::SMatrix& out, float degrees)
{
    out = Rotation<math3d::SMatrix>(EAxis::X, degrees * kDegreesToRadians);
}

void BuildPartMatrix(SPartsMatrix& out, const CProjection& projection, float x, float y, float scaleX, float scaleY,
                     float rotationX, float rotationY, float rotationZ)
{
    SPartsMatrix m = SPartsMatrix::Scaling(scaleX, scaleY, 1.0);
    // The parts turn the other way round from the maths convention.
    const auto turn = [&m](EAxis axis, float degrees) {
        if (degrees != 0.0f)
            MultiplyPartsMatrices(m, m, Rotation<SPartsMatrix>(axis, -static_cast<double>(degrees) * kDegreesToRadians));
    };
    turn(EAxis::Y, rotationY);
    turn(EAxis::X, rotationX);
    turn(EAxis::Z, rotationZ);
    // The position through the inverse camera onto the plane: pixels times
    // the view units per pixel, y pointing up.
    m(3, 0) = x * projection.GetPlaneUnitsPerPixelX();
    m(3, 1) = y * projection.GetPlaneUnitsPerPixelY();
    m(3, 2) = 0.0;
    out = m;
}

void MultiplyByTranslation(SPartsMatrix& out, const SPartsMatrix& m, const SPartsMatrix& translation)
{
    SPartsMatrix product = m;
    for (int row = 0; row < 4; ++row) {
        const double w = m(row, 3);
        product(row, 0) += w * translation(3, 0);
        product(row, 1) += w * translation(3, 1);
        product(row, 2) += w * translation(3, 2);
    }
    out = product;
}

void ProjectPointToScreen(float& x, float& y, float centreX, float centreY, const SPartsMatrix& m,
                          const CProjection& projection)
{
    PointToScreen(x, y, centreX, centreY, m, projection, false);
}

void TransformPointToScreen(float& x, float& y, float centreX, float centreY, const SPartsMatrix& m,
                            const CProjection& projection)
{
    PointToScreen(x, y, centreX, centreY, m, projection, true);
}

void TransformQuadToScreen(SScreenPoint (&points)[4], float centreX, float centreY, const SPartsMatrix& m,
                           const CProjection& projection)
{
    for (SScreenPoint& point : points)
        TransformPointToScreen(point.x, point.y, centreX, centreY, m, projection);
}

void ProjectPartQuad(const SPartsMatrix& m, const SScreenPoint (&corners)[4], float centreX, float centreY,
                     SClipPoint (&out)[4], const CProjection& projection)
{
    const math3d::SMatrix& camera = projection.GetMatrix();
    const double centreUnitsX = centreX * projection.GetPlaneUnitsPerPixelX();
    const double centreUnitsY = centreY * projection.GetPlaneUnitsPerPixelY();
    const double centreDeviceX = centreX * static_cast<double>(projection.GetPixelToDeviceX());
    const double centreDeviceY = centreY * static_cast<double>(projection.GetPixelToDeviceY());
    for (int i = 0; i < 4; ++i) {
        const SPlanePoint p = ThroughMatrix(corners[i].x, corners[i].y, m, projection);
        const double depth = CProjection::kPlaneZ + p.z;
        const double w = camera(2, 3) * depth + camera(3, 3);
        SClipPoint& clip = out[i];
        clip.w = static_cast<float>(w);
        clip.z = static_cast<float>(camera(2, 2) * depth + camera(3, 2));
        clip.x = static_cast<float>(camera(0, 0) * (p.x - centreUnitsX) + w * centreDeviceX);
        clip.y = static_cast<float>(camera(1, 1) * (p.y - centreUnitsY) - w * centreDeviceY);
    }
}

bool IsPointInTriangle(float x, float y, const SScreenPoint& a, const SScreenPoint& b, const SScreenPoint& c)
{
    if (a.x == b.x && a.y == b.y && a.x == c.x && a.y == c.y)
        return false;
    const float gx = (a.x + b.x + c.x) * 0.33333334f;
    const float gy = (a.y + b.y + c.y) * 0.33333334f;
    // Which side of the edge from p to q a point lies on; the point is
    // inside while it is never on the other side from the centroid.
    const auto outside = [&](const SScreenPoint& p, const SScreenPoint& q) {
        const float centroidSide = (gy - p.y) * (p.x - q.x) + (p.x - gx) * (p.y - q.y);
        const float pointSide = (y - p.y) * (p.x - q.x) + (p.x - x) * (p.y - q.y);
        return centroidSide * pointSide < 0.0f;
    };
    return !outside(a, b) && !outside(b, c) && !outside(c, a);
}

bool IsPointInQuad(float x, float y, const SScreenPoint (&corners)[4])
{
    return IsPointInTriangle(x, y, corners[0], corners[1], corners[2]) ||
           IsPointInTriangle(x, y, corners[2], corners[1], corners[3]);
}

} // namespace partsengine
