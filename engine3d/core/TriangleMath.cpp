/*
 * Tests points against a triangle's edges and derives a tangent from its v coordinates.
 */
#include "engine3d/core/TriangleMath.h"

namespace sealengine {

bool IsPointInTriangle(const STrianglePlane& t, const math3d::S3D& p)
{
    const math3d::S3D a = Subtract(t.a, p);
    const math3d::S3D b = Subtract(t.b, p);
    const math3d::S3D c = Subtract(t.c, p);
    // Holds inside only for corners running counter-clockwise seen from the tip of n; a zero is an
    // edge.
    return Dot(Cross(a, b), t.n) >= 0.0f && Dot(Cross(b, c), t.n) >= 0.0f && Dot(Cross(c, a), t.n) >= 0.0f;
}

math3d::S3D TriangleTangent(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2, float v0, float v1,
                            float v2)
{
    const math3d::S3D e1 = Subtract(p1, p0);
    const math3d::S3D e2 = Subtract(p2, p0);
    const float d2 = v2 - v0;
    const float d1 = v1 - v0;
    // Along t, v changes by d1 * d2 - d2 * d1 = 0; equal v at all corners makes t vanish.
    const math3d::S3D t{e1.x * d2 - e2.x * d1, e1.y * d2 - e2.y * d1, e1.z * d2 - e2.z * d1};
    if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    math3d::S3D unit;
    math3d::Normalize(unit, t);
    return unit;
}

} // namespace sealengine
