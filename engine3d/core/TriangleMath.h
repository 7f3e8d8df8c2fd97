#pragma once

#include "foundation/math3d/Vector.h"

namespace sealengine {

inline math3d::S3D Subtract(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline math3d::S3D Cross(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Dot(const math3d::S3D& a, const math3d::S3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A triangle with its plane: n . p + d = 0 for every point p of the plane,
// n of unit length.
struct STrianglePlane {
    math3d::S3D a, b, c;
    math3d::S3D n;
    float d = 0.0f;
};

// Whether a point of the triangle's plane lies in the triangle, edges
// included.
bool IsPointInTriangle(const STrianglePlane& triangle, const math3d::S3D& p);

// The direction of a triangle's texture v across its plane, for normal
// maps: from the corners and the v coordinates of their first UV set, of
// unit length; (1, 0, 0) when it vanishes.
math3d::S3D TriangleTangent(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, float v0, float v1,
                            float v2);

} // namespace sealengine
