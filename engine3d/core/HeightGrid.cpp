/*
 * Answers ground queries on a model: the height below a point and the hit of a line segment. Build
 * keeps the upward-facing triangles with their planes, takes the bounds from them and lists each
 * triangle's index in the cells its bounding box touches; it must run before a query can succeed.
 * GetHeight then tests the triangles of one cell, while HitSegment goes through CollectTriangles
 * and GetCellRange to narrow the candidates before the exact test. The queries change no member.
 */
#include "engine3d/core/HeightGrid.h"

#include "foundation/math3d/TriangleNormal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sealengine {

namespace {

bool IsFinite(const math3d::S3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether two segments of the x-z plane meet, ends included; parallel ones
// never do.
bool SegmentsMeet(float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz)
{
    // Solves a + t*r = c + u*s; the segments meet when both t and u lie in 0 to 1. For (0,0)-(2,2)
    // and (0,2)-(2,0) the denominator is -8 and t = u = -4 / -8 = 0.5, the shared middle.
    const float rx = bx - ax, rz = bz - az;
    const float sx = dx - cx, sz = dz - cz;
    const float denominator = rx * sz - rz * sx;
    if (denominator == 0.0f)
        return false;
    const float qx = cx - ax, qz = cz - az;
    const float t = (qx * sz - qz * sx) / denominator;
    const float u = (qx * rz - qz * rx) / denominator;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

} // namespace

float CHeightGrid::CellOf(float value, float minimum, float maximum, int count)
{
    // With bounds 0 to 256 and 128 cells, 5 gives 2.5 and so cell 2. The maximum itself gives 128,
    // one past the last cell, and -1 gives -0.5, which truncates to -0 and still compares as cell
    // 0. Callers therefore clamp or reject the result themselves.
    return std::trunc((value - minimum) * static_cast<float>(count) * (1.0f / (maximum - minimum)));
}

void CHeightGrid::Build(const std::vector<std::array<math3d::S3D, 3>>& triangles)
{
    m_triangles.clear();
    m_cells.clear();
    m_minX = m_maxX = m_minZ = m_maxZ = 0.0f;
    for (const auto& corners : triangles) {
        if (!IsFinite(corners[0]) || !IsFinite(corners[1]) || !IsFinite(corners[2]))
            continue;
        SHeightTriangle triangle{corners[0], corners[1], corners[2], {}, 0.0f};
        triangle.n = math3d::CalcTriangleNormal(triangle.a, triangle.b, triangle.c);
        // Written as a negation so that a NaN normal is dropped as well. GetHeight divides by n.y
        // and relies on it being above zero.
        if (!(triangle.n.y > 0.0f))
            continue;
        // The plane is stored as Dot(n, p) + d = 0, the form that both height and segment queries
        // solve.
        triangle.d = -Dot(triangle.n, triangle.a);
        m_triangles.push_back(triangle);
    }
    // m_cells stays empty here, which is what the queries test to recognise a grid without ground.
    if (m_triangles.empty())
        return;
    // The bounds start at a real corner, since starting at zero would stretch the grid to the
    // origin for ground that lies far from it.
    m_minX = m_maxX = m_triangles.front().a.x;
    m_minZ = m_maxZ = m_triangles.front().a.z;
    for (const SHeightTriangle& t : m_triangles) {
        for (const math3d::S3D* p : {&t.a, &t.b, &t.c}) {
            m_minX = std::min(m_minX, p->x);
            m_maxX = std::max(m_maxX, p->x);
            m_minZ = std::min(m_minZ, p->z);
            m_maxZ = std::max(m_maxZ, p->z);
        }
    }
    m_cells.assign(std::size_t(kColumns) * kRows, {});
    const auto cell = [](float value, float minimum, float maximum, int count) {
        const float c = CellOf(value, minimum, maximum, count);
        // A NaN (a grid without width) lands in cell 0.
        return c >= 1.0f ? static_cast<int>(std::min(c, static_cast<float>(count - 1))) : 0;
    };
    // A cell may list a triangle that only its bounding box reaches, so a listing is a candidate
    // and the queries still test the triangle itself.
    for (int i = 0; i < static_cast<int>(m_triangles.size()); ++i) {
        const SHeightTriangle& t = m_triangles[static_cast<std::size_t>(i)];
        const float lowX = std::min({t.a.x, t.b.x, t.c.x}), highX = std::max({t.a.x, t.b.x, t.c.x});
        const float lowZ = std::min({t.a.z, t.b.z, t.c.z}), highZ = std::max({t.a.z, t.b.z, t.c.z});
        const int firstColumn = cell(lowX, m_minX, m_maxX, kColumns);
        const int lastColumn = cell(highX, m_minX, m_maxX, kColumns);
        const int firstRow = cell(lowZ, m_minZ, m_maxZ, kRows);
        const int lastRow = cell(highZ, m_minZ, m_maxZ, kRows);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                m_cells[std::size_t(column + row * kColumns)].push_back(i);
    }
}

bool CHeightGrid::GetHeight(float x, float z, float& height) const
{
    if (m_cells.empty())
        return false;
    // A point exactly on the far edge gives 128 and counts as outside. In a grid without width the
    // division gives NaN or an infinity, which the range test below also turns away.
    const float column = std::trunc((x - m_minX) * kColumns / (m_maxX - m_minX));
    const float row = std::trunc((z - m_minZ) * kRows / (m_maxZ - m_minZ));
    // NaN queries and coordinates fail these comparisons too.
    if (!(column >= 0.0f && column < kColumns && row >= 0.0f && row < kRows))
        return false;
    bool found = false;
    float highest = -std::numeric_limits<float>::max();
    for (int index : m_cells[std::size_t(static_cast<int>(column) + static_cast<int>(row) * kColumns)]) {
        const SHeightTriangle& t = m_triangles[std::size_t(index)];
        // One test per edge, in the x-z plane; a positive value puts the point outside, while zero
        // keeps points on an edge, so neighbouring triangles leave no gap. With a (0,0), b (0,1),
        // c (1,0) as (x,z), the point (0.25,0.25) gives -0.25, -0.25 and -0.5 and is inside; (1,1)
        // gives 1 in the last test and is out.
        if ((z - t.a.z) * (t.a.x - t.c.x) - (x - t.a.x) * (t.a.z - t.c.z) > 0.0f ||
            (t.b.x - t.a.x) * (z - t.b.z) - (t.b.z - t.a.z) * (x - t.b.x) > 0.0f ||
            (t.c.x - t.b.x) * (z - t.c.z) - (x - t.c.x) * (t.c.z - t.b.z) > 0.0f)
            continue;
        const float y = (-t.n.x * x - t.n.z * z - t.d) / t.n.y;
        if (!found || y > highest)
            highest = y;
        found = true;
    }
    // The caller's height is left untouched when nothing was found.
    if (found)
        height = highest;
    return found;
}

bool CHeightGrid::GetCellRange(const SSegment& segment, int& firstColumn, int& lastColumn, int& firstRow,
                               int& lastRow) const
{
    if (m_cells.empty() || !IsFinite(segment.p0) || !IsFinite(segment.p1))
        return false;
    const float c0 = CellOf(segment.p0.x, m_minX, m_maxX, kColumns);
    const float c1 = CellOf(segment.p1.x, m_minX, m_maxX, kColumns);
    const float r0 = CellOf(segment.p0.z, m_minZ, m_maxZ, kRows);
    const float r1 = CellOf(segment.p1.z, m_minZ, m_maxZ, kRows);
    const float first = std::min(c0, c1), last = std::max(c0, c1);
    const float top = std::min(r0, r1), bottom = std::max(r0, r1);
    // The range is tested and clamped while still float, because converting a float that does not
    // fit an int is undefined. Columns -3 to 200 become 0 to 127.
    if (!(first < kColumns && last >= 0.0f && top < kRows && bottom >= 0.0f))
        return false;
    firstColumn = static_cast<int>(std::max(first, 0.0f));
    lastColumn = static_cast<int>(std::min(last, static_cast<float>(kColumns - 1)));
    firstRow = static_cast<int>(std::max(top, 0.0f));
    lastRow = static_cast<int>(std::min(bottom, static_cast<float>(kRows - 1)));
    return true;
}

std::vector<int> CHeightGrid::CollectTriangles(const SSegment& segment) const
{
    std::vector<int> found;
    int firstColumn, lastColumn, firstRow, lastRow;
    if (!GetCellRange(segment, firstColumn, lastColumn, firstRow, lastRow))
        return found;
    // A triangle can be listed in several crossed cells; one flag per triangle removes the repeats
    // and yields ascending indices.
    std::vector<bool> taken(m_triangles.size(), false);
    const float width = m_maxX - m_minX, depth = m_maxZ - m_minZ;
    const math3d::S3D& p = segment.p0;
    const math3d::S3D& q = segment.p1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const float x0 = column * width * (1.0f / kColumns) + m_minX;
            const float x1 = (column + 1) * width * (1.0f / kColumns) + m_minX;
            const float z0 = row * depth * (1.0f / kRows) + m_minZ;
            const float z1 = (row + 1) * depth * (1.0f / kRows) + m_minZ;
            const auto inside = [&](const math3d::S3D& v) { return x0 <= v.x && v.x < x1 && z0 <= v.z && v.z < z1; };
            // The last test catches a segment that lies wholly within the cell and touches no
            // side. A vertical segment is a single point in x and z, so SegmentsMeet rejects it as
            // parallel and only this test finds its cell.
            const bool crosses = SegmentsMeet(p.x, p.z, q.x, q.z, x0, z0, x1, z0) ||
                                 SegmentsMeet(p.x, p.z, q.x, q.z, x1, z0, x1, z1) ||
                                 SegmentsMeet(p.x, p.z, q.x, q.z, x1, z1, x0, z1) ||
                                 SegmentsMeet(p.x, p.z, q.x, q.z, x0, z1, x0, z0) || (inside(p) && inside(q));
            if (!crosses)
                continue;
            for (int index : m_cells[std::size_t(column + row * kColumns)])
                taken[std::size_t(index)] = true;
        }
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (taken[i])
            found.push_back(static_cast<int>(i));
    }
    return found;
}

bool CHeightGrid::HitSegment(const SSegment& segment, const math3d::SMatrix& m, math3d::S3D& point) const
{
    const math3d::S3D direction = Subtract(segment.p1, segment.p0);
    bool found = false;
    float nearest = std::numeric_limits<float>::max();
    for (int index : CollectTriangles(segment)) {
        const SHeightTriangle& t = m_triangles[std::size_t(index)];
        // Zero means that the segment runs parallel to the plane or has no length, so there is no
        // single crossing.
        const float denominator = Dot(t.n, direction);
        if (denominator == 0.0f)
            continue;
        // The fraction of the way from p0 to p1 at which the plane is met. For the plane y = 0
        // with normal (0,1,0) and a segment from y = 10 to y = -10, s = -10 / -20 = 0.5.
        const float s = (-t.d - Dot(t.n, segment.p0)) / denominator;
        if (!(s >= 0.0f && s <= 1.0f))
            continue;
        const math3d::S3D q{segment.p0.x + s * direction.x, segment.p0.y + s * direction.y,
                            segment.p0.z + s * direction.z};
        if (!IsPointInTriangle(t, q))
            continue;
        // The hit is multiplied as a row vector, and only the z and w columns are needed for its
        // depth. Hits compare by this depth and not by s, so the result may differ from the hit
        // closest to p0. On equal depths the lower triangle index wins.
        const float zw = q.x * m(0, 2) + q.y * m(1, 2) + q.z * m(2, 2) + m(3, 2);
        const float w = q.x * m(0, 3) + q.y * m(1, 3) + q.z * m(2, 3) + m(3, 3);
        const float depth = (w != 1.0f && w != 0.0f) ? zw / w : zw;
        if (depth < nearest) {
            nearest = depth;
            point = q;
            found = true;
        }
    }
    return found;
}

} // namespace sealengine
