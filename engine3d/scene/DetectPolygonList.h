#pragma once

#include "foundation/math3d/Vector.h"

#include <array>
#include <memory>
#include <vector>

namespace sealengine {

// One upward-facing ground triangle of the collision grid. Edge k runs from
// vertex k to vertex k + 1 (mod 3); its neighbour is the triangle across
// it, null at a boundary, where the ground ends.
struct SDetectTriangle {
    std::array<math3d::S3D, 3> vertices;
    std::array<SDetectTriangle*, 3> neighbours{};
    // Of unit length, y above 0.
    math3d::S3D normal;
    // -(normal . vertex 0).
    float d = 0.0f;
    math3d::S3D centroid;
    // The path search's own.
    SDetectTriangle* parent = nullptr;
    float cost = 0.0f;
    float estimate = 0.0f;
    bool searchable = false;
};

// The ground triangles of one model instance, moved to its position. Made
// once and shared between the registry and the grids built from it.
class CDetectPolygonList {
public:
    // Triangles facing down or sideways, and those with a corner that is no
    // finite number, are left out.
    CDetectPolygonList(const std::vector<std::array<math3d::S3D, 3>>& triangles, const math3d::S3D& offset);

    const std::vector<SDetectTriangle>& GetTriangles() const { return m_triangles; }

private:
    std::vector<SDetectTriangle> m_triangles;
};

using CDetectPolygonListRef = std::shared_ptr<const CDetectPolygonList>;

} // namespace sealengine
