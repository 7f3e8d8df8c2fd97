#pragma once

#include "engine3d/core/TriangleMath.h"
#include "foundation/math3d/Matrix.h"

#include <array>
#include <vector>

namespace sealengine {

using SHeightTriangle = STrianglePlane;

// A line segment for the ground queries.
struct SSegment {
    math3d::S3D p0, p1;
};

// The ground of a model: its upward-facing triangles in a 128 x 128 grid
// over x and z, so that a height query looks at one cell only.
class CHeightGrid {
public:
    static constexpr int kColumns = 128;
    static constexpr int kRows = 128;

    // Replaces the contents with the triangles (three corners each) that
    // face up; triangles with a corner that is no finite number are left
    // out.
    void Build(const std::vector<std::array<math3d::S3D, 3>>& triangles);

    // The highest ground at (x, z); false outside the grid or where no
    // triangle of the cell holds the point.
    bool GetHeight(float x, float z, float& height) const;
    // The cells the segment's x and z span, clamped to the grid; false when
    // it lies beside the grid.
    bool GetCellRange(const SSegment& segment, int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const;
    // Indices of the triangles of the cells the segment crosses, each once,
    // in triangle order.
    std::vector<int> CollectTriangles(const SSegment& segment) const;
    // The hit of the segment nearest the viewer of the matrix.
    bool HitSegment(const SSegment& segment, const math3d::SMatrix& matrix, math3d::S3D& point) const;

    const std::vector<SHeightTriangle>& GetTriangles() const { return m_triangles; }
    bool IsEmpty() const { return m_triangles.empty(); }

private:
    // The cell of a coordinate, truncated toward zero but still a float, so
    // that it is compared with the grid before any conversion to int.
    static float CellOf(float value, float minimum, float maximum, int count);

    std::vector<SHeightTriangle> m_triangles;
    std::vector<std::vector<int>> m_cells;
    float m_minX = 0.0f;
    float m_maxX = 0.0f;
    float m_minZ = 0.0f;
    float m_maxZ = 0.0f;
};

} // namespace sealengine
