/*
 * Filters and moves a model's triangles once, in the constructor, and stores the plane and
 * centroid of each one kept. Neighbours stay null here; LinkSharedEdges fills them in on a mutable
 * list.
 */
#include "engine3d/scene/DetectPolygonList.h"

#include "foundation/math3d/TriangleNormal.h"

#include <cmath>

namespace sealengine {

CDetectPolygonList::CDetectPolygonList(const std::vector<std::array<math3d::S3D, 3>>& triangles,
                                       const math3d::S3D& offset)
{
    m_triangles.reserve(triangles.size());
    for (const auto& corners : triangles) {
        SDetectTriangle triangle;
        bool finite = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const math3d::S3D& p = corners[k];
            triangle.vertices[k] = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
            const math3d::S3D& moved = triangle.vertices[k];
            // Tested after the move, so a sum that overflows to infinity also drops the triangle.
            finite = finite && std::isfinite(moved.x) && std::isfinite(moved.y) && std::isfinite(moved.z);
        }
        if (!finite)
            continue;
        const auto& v = triangle.vertices;
        triangle.normal = math3d::CalcTriangleNormal(v[0], v[1], v[2]);
        // Negated so that a normal with a NaN y is dropped too.
        if (!(triangle.normal.y > 0.0f))
            continue;
        const math3d::S3D& n = triangle.normal;
        // Makes normal . p + d zero on the plane: level ground at height 2 has d = -2.
        triangle.d = -(n.x * v[0].x + n.y * v[0].y + n.z * v[0].z);
        triangle.centroid = {(v[0].x + v[1].x + v[2].x) * 0.33333334f, (v[0].y + v[1].y + v[2].y) * 0.33333334f,
                             (v[0].z + v[1].z + v[2].z) * 0.33333334f};
        m_triangles.push_back(triangle);
    }
}

} // namespace sealengine
