#pragma once

#include "engine3d/scene/DebugLine.h"
#include "engine3d/scene/DetectEdgeLinker.h"
#include "engine3d/scene/DetectPolygonList.h"
#include "engine3d/scene/ViewFrustum.h"
#include "foundation/math3d/Matrix.h"

#include <span>
#include <vector>

namespace sealengine {

// The ground of a layer: the triangles of every instance's list in a
// 128 x 128 grid over x and z, linked to their neighbours across shared
// edges. Answers height, move, pick and path queries; built whole and
// replaced whole, used by one thread at a time. A triangle whose box
// reaches more than kMaxCellsPerTriangle cells is kept once in a list of
// wide triangles, which every query also reads, rather than in each of its
// cells: a damaged model of many huge triangles would otherwise fill every
// cell with all of them.
class C2DDetectionGrid {
public:
    static constexpr int kColumns = 128;
    static constexpr int kRows = 128;
    static constexpr std::uint32_t kLinkedEdgeColour = 0xFF800000u;
    static constexpr std::uint32_t kBoundaryEdgeColour = 0xFF00FFFFu;
    static constexpr long long kMaxCellsPerTriangle = 256;

    explicit C2DDetectionGrid(const std::vector<CDetectPolygonListRef>& lists);
    C2DDetectionGrid(const C2DDetectionGrid&) = delete;
    C2DDetectionGrid& operator=(const C2DDetectionGrid&) = delete;

    // The highest ground at (x, z); false off the ground.
    bool GetHeight(float x, float z, float& y) const;
    // Where a body of the radius moving from one point to another ends:
    // stopped at the first boundary edge it crosses and kept the radius
    // away from boundary edges and corners. out is filled also when the
    // end lies off the ground, which answers false.
    bool Move(float radius, const math3d::S3D& from, const math3d::S3D& to, math3d::S3D& out) const;
    // The ground point of the segment nearest the viewer of the matrix.
    bool PickSegment(const math3d::S3D& start, const math3d::S3D& end, const math3d::SMatrix& viewProjection,
                     math3d::S3D& out) const;
    // A walk over linked triangles in the camera's view from start to goal;
    // the paths are kept for GetPath and GetSmoothPath. False, both paths
    // empty, when either point is off the ground or no walk joins them.
    bool FindPath(const math3d::S3D& start, const math3d::S3D& goal, const CCamera& camera,
                  const SProjectionRecord& projection);
    // Every triangle's edges, linked ones and boundaries in their colours.
    void AppendDebugLines(std::vector<SDebugLine>& lines) const;

    const std::vector<math3d::S3D>& GetPath() const { return m_path; }
    const std::vector<math3d::S3D>& GetSmoothPath() const { return m_smoothPath; }
    const std::vector<SDetectTriangle>& GetTriangles() const { return m_triangles; }

private:
    // The cell of a coordinate, truncated toward zero but still a float,
    // so that no huge or non-finite value is converted before it is
    // compared with the grid.
    float ColumnOf(float x) const;
    float RowOf(float z) const;
    // The cells that an x-z box reaches, clamped to the grid; empty when
    // the box lies wholly beside it or is no number.
    SDetectCellRange RangeOf(float lowX, float highX, float lowZ, float highZ) const;
    std::span<SDetectTriangle* const> Cell(int column, int row) const;
    // Calls visit(triangle) for the triangles of the point's cell, wide
    // ones included, in address order; false when the point lies beside
    // the grid.
    template <class Visit>
    bool VisitCellAt(float x, float z, Visit&& visit) const;
    // The triangles of the range's cells, each once, in address order.
    std::vector<SDetectTriangle*> Collect(const SDetectCellRange& range) const;
    SDetectTriangle* FindTriangle(const math3d::S3D& point) const;
    bool IsBlocked(const math3d::S3D& a, const math3d::S3D& b) const;

    std::vector<SDetectTriangle> m_triangles;
    // Cell c holds m_cellTriangles[m_cellStarts[c], m_cellStarts[c + 1]);
    // no starts at all without lists.
    std::vector<std::size_t> m_cellStarts;
    std::vector<SDetectTriangle*> m_cellTriangles;
    // The cells of each triangle, in triangle order.
    std::vector<SDetectCellRange> m_ranges;
    std::vector<SDetectTriangle*> m_wide;
    float m_minX = 0.0f;
    float m_maxX = 0.0f;
    float m_minZ = 0.0f;
    float m_maxZ = 0.0f;
    // The cell formula's divisors: a grid without extent in x or z counts
    // it as 1, so that every triangle falls in the first column or row.
    float m_width = 1.0f;
    float m_depth = 1.0f;
    std::vector<math3d::S3D> m_path;
    std::vector<math3d::S3D> m_smoothPath;
};

} // namespace sealengine
