#include "engine3d/core/TriangleMath.h"

namespace sealengine {

bool IsPointInTriangle(const STrianglePlane& t, const math3d::S3D& p)
{
    const math3d::S3D a = Subtract(t.a, p);
    const math3d::S3D b = Subtract(t.b, p);
    const math3d::S3D c = Subtract(t.c, p);
    return Dot(Cross(a, b), t.n) >= 0.0f && Dot(Cross(b, c), t.n) >= 0.0f && Dot(Cross(c, a), t.n) >= 0.0f;
}

} // namespace sealengine
