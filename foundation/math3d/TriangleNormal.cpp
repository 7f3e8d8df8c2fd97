/*
 * Crosses two successive edges, so corner order picks the side: (0, 0, 0), (1, 0, 0), (0, 1, 0)
 * gives (0, 0, 1).
 */
#include "foundation/math3d/TriangleNormal.h"

namespace math3d {

S3D CalcTriangleNormal(const S3D& a, const S3D& b, const S3D& c)
{
    const S3D u{b.x - a.x, b.y - a.y, b.z - a.z};
    const S3D v{c.x - b.x, c.y - b.y, c.z - b.z};
    S3D normal;
    Normalize(normal, {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
    return normal;
}

} // namespace math3d
