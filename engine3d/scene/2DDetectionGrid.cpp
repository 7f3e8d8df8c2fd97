/*
 * Answers questions about a fixed set of ground triangles: the height at a point, where a moving
 * disc ends, what a segment hits and which way leads from one point to another. The constructor
 * copies the triangles into one array, sorts them into x-z cells and links those that share an
 * edge. Queries gather candidates from the cells and then test them exactly, in triangle order, so
 * ties resolve the same way each time. Cells, wide list and neighbours point into the array, which
 * must therefore not grow after construction. FindPath writes into the triangles and the stored
 * paths, so calls on one grid must not overlap with it.
 */
#include "engine3d/scene/2DDetectionGrid.h"

#include "engine3d/scene/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace sealengine {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
// Squared x-z distance from a boundary edge under which a straight walk is
// blocked.
constexpr float kBlockedDistance = 0.25f;

float SquaredDistance(const math3d::S3D& a, const math3d::S3D& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

float SquaredDistanceXZ(const math3d::S3D& a, const math3d::S3D& b)
{
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}

float Dot(const math3d::S3D& a, const math3d::S3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

math3d::S3D Cross(const math3d::S3D& a, const math3d::S3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Points on an edge are inside.
bool ContainsXZ(const SDetectTriangle& t, float x, float z)
{
    // Each term is the side of one edge on which the point lies, and a positive one means outside,
    // so the answer depends on the winding. With (x, z) corners (0, 0), (0, 4), (4, 0) the point
    // (1, 1) gives -4, -4 and -8 and is inside; the same corners in reverse order would put it
    // outside.
    const auto& v = t.vertices;
    return !((v[0].x - v[2].x) * (z - v[0].z) - (v[0].z - v[2].z) * (x - v[0].x) > 0.0f ||
             (v[1].x - v[0].x) * (z - v[1].z) - (v[1].z - v[0].z) * (x - v[1].x) > 0.0f ||
             (v[2].x - v[1].x) * (z - v[2].z) - (v[2].z - v[1].z) * (x - v[2].x) > 0.0f);
}

float PlaneHeight(const SDetectTriangle& t, float x, float z)
{
    // Solves normal · p + d = 0 for y, so normal.y must not be zero: normal (0, 1, 0) with d = -3
    // gives height 3.
    return (-t.normal.x * x - t.normal.z * z - t.d) / t.normal.y;
}

// The inner side of the edge from a to b, of unit length unless it has
// none.
math3d::S3D InnerSide(const math3d::S3D& a, const math3d::S3D& b)
{
    // Relies on the same winding as ContainsXZ: the edge from (0, 0) to (0, 4) in x-z gives (1, 0,
    // 0), towards the side where a third corner at (4, 0) lies.
    const float hx = b.x - a.x, hz = b.z - a.z;
    math3d::S3D n;
    math3d::Normalize(n, {hz, 0.0f, -hx});
    return n;
}

// Whether the segments p-q and a-b of the x-z plane meet, ends included;
// parallel ones count as meeting.
bool CrossesBorder(const math3d::S3D& p, const math3d::S3D& q, float ax, float az, float bx, float bz)
{
    const float ex = q.x - p.x, ez = q.z - p.z;
    const float hx = bx - ax, hz = bz - az;
    const float u = ex * hz - ez * hx;
    // Errs towards taking a cell. A vertical pick has no x-z extent and ends up here; an extra
    // cell only adds candidates, which the exact triangle test then drops.
    if (u == 0.0f)
        return true;
    const float s = ((p.z - az) * hx - (p.x - ax) * hz) / u;
    const float t = ((p.z - az) * ex - (p.x - ax) * ez) / u;
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

// Calls visit(a, b) for every boundary edge a -> b of the triangles, in
// order, until it answers true; true when it did.
template <class Visit>
bool VisitBoundaryEdges(const std::vector<SDetectTriangle*>& triangles, Visit&& visit)
{
    // neighbours[k] belongs to the edge from corner k to corner k + 1. An edge without a neighbour
    // is the rim of the ground and acts as a wall.
    for (const SDetectTriangle* t : triangles) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (!t->neighbours[k] && visit(t->vertices[k], t->vertices[(k + 1) % 3]))
                return true;
        }
    }
    return false;
}

int ClampToGrid(float cell, int count)
{
    // A NaN lands in the first cell.
    if (!(cell > 0.0f))
        return 0;
    // Compared as float before the cast, because converting a float outside the int range is
    // undefined.
    return cell >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(cell);
}

} // namespace

C2DDetectionGrid::C2DDetectionGrid(const std::vector<CDetectPolygonListRef>& lists)
{
    // This leaves m_cellStarts empty, which RangeOf and VisitCellAt test for before they compute
    // any cell.
    if (lists.empty())
        return;
    // Copied because the lists are shared and const, while each grid keeps its own links and
    // search values in its triangles. The array must be complete before the loops below take
    // addresses in it.
    for (const CDetectPolygonListRef& list : lists) {
        if (list)
            m_triangles.insert(m_triangles.end(), list->GetTriangles().begin(), list->GetTriangles().end());
    }
    m_minX = m_minZ = kFloatMax;
    m_maxX = m_maxZ = -kFloatMax;
    for (const SDetectTriangle& t : m_triangles) {
        for (const math3d::S3D& v : t.vertices) {
            m_minX = std::min(m_minX, v.x);
            m_maxX = std::max(m_maxX, v.x);
            m_minZ = std::min(m_minZ, v.z);
            m_maxZ = std::max(m_maxZ, v.z);
        }
    }
    // Ground without extent along an axis would make ColumnOf or RowOf divide by zero; with 1 its
    // triangles start at cell 0.
    m_width = m_maxX - m_minX == 0.0f ? 1.0f : m_maxX - m_minX;
    m_depth = m_maxZ - m_minZ == 0.0f ? 1.0f : m_maxZ - m_minZ;
    // The cells' triangles lie in one array, cell after cell, each cell's
    // in triangle order: counted first, then placed.
    m_cellStarts.assign(std::size_t(kColumns) * kRows + 1, 0);
    m_ranges.reserve(m_triangles.size());
    for (SDetectTriangle& t : m_triangles) {
        const auto& v = t.vertices;
        // One cell more on every side, so that a point query needs only
        // its own cell.
        SDetectCellRange range;
        // A triangle over columns 3 to 5 is entered in 2 to 6; one that starts at column 0 stays
        // at 0.
        range.firstColumn = std::max(ClampToGrid(ColumnOf(std::min({v[0].x, v[1].x, v[2].x})), kColumns) - 1, 0);
        range.lastColumn = std::min(ClampToGrid(ColumnOf(std::max({v[0].x, v[1].x, v[2].x})), kColumns) + 1, kColumns - 1);
        range.firstRow = std::max(ClampToGrid(RowOf(std::min({v[0].z, v[1].z, v[2].z})), kRows) - 1, 0);
        range.lastRow = std::min(ClampToGrid(RowOf(std::max({v[0].z, v[1].z, v[2].z})), kRows) + 1, kRows - 1);
        m_ranges.push_back(range);
        // A triangle over too many cells goes to one separate list instead of being repeated in
        // each cell. Its range is stored before this test because m_ranges is indexed like
        // m_triangles, and lookups of wide triangles need it.
        if (range.CellCount() > kMaxCellsPerTriangle) {
            m_wide.push_back(&t);
            continue;
        }
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                ++m_cellStarts[std::size_t(column + row * kColumns) + 1];
        }
    }
    // Each count was put one place after its cell, so the running sum turns counts into starts.
    // Counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5: the third cell owns places 2
    // to 4, and the last value is the total.
    for (std::size_t cell = 1; cell < m_cellStarts.size(); ++cell)
        m_cellStarts[cell] += m_cellStarts[cell - 1];
    m_cellTriangles.resize(m_cellStarts.back());
    // Write positions that move on as cells fill, so that m_cellStarts itself stays intact.
    std::vector<std::size_t> next(m_cellStarts.begin(), m_cellStarts.end() - 1);
    // Must skip exactly the triangles that the counting pass skipped, or a cell would run into the
    // next one. Going through them in index order leaves each cell sorted by address, which the
    // merge in VisitCellAt needs.
    for (std::size_t i = 0; i < m_triangles.size(); ++i) {
        const SDetectCellRange& range = m_ranges[i];
        if (range.CellCount() > kMaxCellsPerTriangle)
            continue;
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                m_cellTriangles[next[std::size_t(column + row * kColumns)]++] = &m_triangles[i];
        }
    }
    // Runs last, as it needs the triangles at their final addresses and a range for each, wide
    // ones included.
    LinkSharedEdges(m_triangles, m_ranges, kColumns);
}

// Column and row must lie within the grid, as nothing is checked here. A cell without triangles
// gives an empty span, since its start equals the next one.
std::span<SDetectTriangle* const> C2DDetectionGrid::Cell(int column, int row) const
{
    const std::size_t cell = std::size_t(column + row * kColumns);
    return {m_cellTriangles.data() + m_cellStarts[cell], m_cellTriangles.data() + m_cellStarts[cell + 1]};
}

// Stays a float so that callers can reject NaN and huge values before casting. With m_minX = -50
// and a width of 100, x = 0 gives half of kColumns. The far edge gives kColumns itself, which
// ClampToGrid brings back to the last column and VisitCellAt takes as outside.
float C2DDetectionGrid::ColumnOf(float x) const
{
    return std::trunc((x - m_minX) * static_cast<float>(kColumns) / m_width);
}

float C2DDetectionGrid::RowOf(float z) const
{
    return std::trunc((z - m_minZ) * static_cast<float>(kRows) / m_depth);
}

SDetectCellRange C2DDetectionGrid::RangeOf(float lowX, float highX, float lowZ, float highZ) const
{
    SDetectCellRange range;
    if (m_cellStarts.empty())
        return range;
    const float first = ColumnOf(lowX), last = ColumnOf(highX);
    const float top = RowOf(lowZ), bottom = RowOf(highZ);
    // Written as a negation so that NaN bounds also end here. A range that only partly overlaps
    // the grid is cut to it: columns -3 to 2 become 0 to 2.
    if (!(first < kColumns && last >= 0.0f && top < kRows && bottom >= 0.0f))
        return range;
    range.firstColumn = ClampToGrid(first, kColumns);
    range.lastColumn = ClampToGrid(last, kColumns);
    range.firstRow = ClampToGrid(top, kRows);
    range.lastRow = ClampToGrid(bottom, kRows);
    return range;
}

// Passes the triangles entered for the cell under the point to visit, in triangle order. They are
// candidates only: visit must still test whether the point is inside. False means the point is
// outside the grid.
template <class Visit>
bool C2DDetectionGrid::VisitCellAt(float x, float z, Visit&& visit) const
{
    if (m_cellStarts.empty())
        return false;
    const float columnAt = ColumnOf(x);
    const float rowAt = RowOf(z);
    // NaN fails these too.
    if (!(columnAt >= 0.0f && columnAt < kColumns && rowAt >= 0.0f && rowAt < kRows))
        return false;
    const int column = static_cast<int>(columnAt), row = static_cast<int>(rowAt);
    const std::span<SDetectTriangle* const> cell = Cell(column, row);
    // Both lists are in triangle order: merge them.
    auto narrow = cell.begin();
    // With 2 and 7 in the cell and 4 in the wide list, the visits go 2, 4, 7. FindTriangle depends
    // on this order, since it keeps the first match.
    for (SDetectTriangle* wide : m_wide) {
        if (!m_ranges[std::size_t(wide - m_triangles.data())].Contains(column, row))
            continue;
        for (; narrow != cell.end() && *narrow < wide; ++narrow)
            visit(*narrow);
        visit(wide);
    }
    for (; narrow != cell.end(); ++narrow)
        visit(*narrow);
    return true;
}

std::vector<SDetectTriangle*> C2DDetectionGrid::Collect(const SDetectCellRange& range) const
{
    std::vector<SDetectTriangle*> found;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const std::span<SDetectTriangle* const> cell = Cell(column, row);
            found.insert(found.end(), cell.begin(), cell.end());
        }
    }
    for (SDetectTriangle* wide : m_wide) {
        if (m_ranges[std::size_t(wide - m_triangles.data())].Overlaps(range))
            found.push_back(wide);
    }
    // A triangle entered in several cells was found several times. Sorting by address brings the
    // copies together for unique and also restores triangle order.
    std::sort(found.begin(), found.end(), std::less<>());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Ignores the point's height: where triangles lie above one another, the first in triangle order
// that contains x and z is taken.
SDetectTriangle* C2DDetectionGrid::FindTriangle(const math3d::S3D& point) const
{
    SDetectTriangle* found = nullptr;
    VisitCellAt(point.x, point.z, [&](SDetectTriangle* t) {
        if (!found && ContainsXZ(*t, point.x, point.z))
            found = t;
    });
    return found;
}

// With a floor at 0 and a bridge at 5 over the same point the result is 5. y is left as it was
// when no triangle contains the point.
bool C2DDetectionGrid::GetHeight(float x, float z, float& y) const
{
    bool found = false;
    float highest = -kFloatMax;
    VisitCellAt(x, z, [&](const SDetectTriangle* t) {
        if (!ContainsXZ(*t, x, z))
            return;
        const float height = PlaneHeight(*t, x, z);
        if (!found || height > highest)
            highest = height;
        found = true;
    });
    if (found)
        y = highest;
    return found;
}

// Works in two stages in the x-z plane: the move is first cut at the nearest wall it crosses, then
// the end is pushed clear of the walls around it. The height is looked up last, so false means
// that the end is off the ground, although out has been written by then.
bool C2DDetectionGrid::Move(float r, const math3d::S3D& from, const math3d::S3D& to, math3d::S3D& out) const
{
    out = to;
    const auto candidates = Collect(RangeOf(std::min(from.x, to.x) - r, std::max(from.x, to.x) + r,
                                            std::min(from.z, to.z) - r, std::max(from.z, to.z) + r));
    // The boundary edge crossed nearest to the start stops the move.
    const float ex = to.x - from.x, ez = to.z - from.z;
    float nearest = kFloatMax;
    bool crossed = false;
    // The visitor answers false throughout, because the nearest crossing is known only after all
    // candidate edges were seen.
    VisitBoundaryEdges(candidates, [&](const math3d::S3D& a, const math3d::S3D& b) {
        const float hx = b.x - a.x, hz = b.z - a.z;
        const float u = ex * hz - ez * hx;
        if (u == 0.0f)
            return false;
        // s is the place along the move and v the place along the edge. Moving in x-z from (0, 0)
        // to (10, 0) against the edge from (4, 5) to (4, -5) gives u = -100, s = 0.4 and v = 0.5,
        // so the crossing is at (4, 0). The inner side is (-1, 0), and a radius of 0.5 leaves the
        // disc at (3.5, 0).
        const float s = ((from.z - a.z) * hx - (from.x - a.x) * hz) / u;
        const float v = ((from.z - a.z) * ex - (from.x - a.x) * ez) / u;
        if (!(s >= 0.0f && s <= 1.0f && v >= 0.0f && v <= 1.0f))
            return false;
        const math3d::S3D p{from.x + s * ex, from.y + s * (to.y - from.y), from.z + s * ez};
        const float distance = SquaredDistanceXZ(p, from);
        // Of two crossings equally far away, the first visited stays.
        if (crossed && !(distance < nearest))
            return false;
        crossed = true;
        nearest = distance;
        const math3d::S3D n = InnerSide(a, b);
        out = {p.x + r * n.x, 0.0f, p.z + r * n.z};
        return false;
    });
    // Then kept the radius away from every boundary edge and corner near
    // where it ended.
    const float rr = r * r;
    // Handles the ends of an edge, where the projection in the loop below falls outside 0 to 1.
    // The push goes straight away from the corner, which rounds it.
    const auto pushFromCorner = [&](const math3d::S3D& corner) {
        if (!(SquaredDistanceXZ(out, corner) <= rr))
            return;
        math3d::S3D away;
        math3d::Normalize(away, {out.x - corner.x, 0.0f, out.z - corner.z});
        out = {corner.x + r * away.x, 0.0f, corner.z + r * away.z};
    };
    // The candidates are collected once, around the end of the first stage. out changes while the
    // edges are visited, so each test sees the earlier pushes, and the order of the edges can
    // affect the result.
    VisitBoundaryEdges(Collect(RangeOf(out.x - r, out.x + r, out.z - r, out.z + r)),
                       [&](const math3d::S3D& a, const math3d::S3D& b) {
                           const float hx = b.x - a.x, hz = b.z - a.z;
                           const float length = hx * hx + hz * hz;
                           // An edge of no length has no direction to project on; only its corners
                           // push.
                           if (length != 0.0f) {
                               const float along = ((out.z - a.z) * hz + (out.x - a.x) * hx) / length;
                               const math3d::S3D c{a.x + along * hx, 0.0f, a.z + along * hz};
                               // Pushes along the inner side, not away from the edge, so a point
                               // slightly past the wall comes back onto the ground. For the edge
                               // from (0, 0) to (0, 4), a radius of 0.5 and a point at (0.2, 1),
                               // along is 0.25, the squared distance is 0.04 <= 0.25, and the
                               // point moves to (0.5, 1).
                               if (along >= 0.0f && along <= 1.0f && SquaredDistanceXZ(out, c) <= rr) {
                                   const math3d::S3D n = InnerSide(a, b);
                                   out = {c.x + r * n.x, 0.0f, c.z + r * n.z};
                               }
                           }
                           pushFromCorner(a);
                           pushFromCorner(b);
                           return false;
                       });
    return GetHeight(out.x, out.z, out.y);
}

// Finds candidates through the cells that the segment passes in x-z, then intersects the segment
// with each one in space. Of several hits the one with the smallest projected depth wins, which
// need not be the one nearest to start. out is written only on a hit.
bool C2DDetectionGrid::PickSegment(const math3d::S3D& start, const math3d::S3D& end,
                                   const math3d::SMatrix& m, math3d::S3D& out) const
{
    const SDetectCellRange range =
        RangeOf(std::min(start.x, end.x), std::max(start.x, end.x), std::min(start.z, end.z), std::max(start.z, end.z));
    std::vector<SDetectTriangle*> candidates;
    std::vector<std::pair<int, int>> taken;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const float x0 = m_minX + static_cast<float>(column) * m_width / kColumns;
            const float x1 = m_minX + static_cast<float>(column + 1) * m_width / kColumns;
            const float z0 = m_minZ + static_cast<float>(row) * m_depth / kRows;
            const float z1 = m_minZ + static_cast<float>(row + 1) * m_depth / kRows;
            const auto inside = [&](const math3d::S3D& p) { return x0 <= p.x && p.x < x1 && z0 <= p.z && p.z < z1; };
            // A segment that lies wholly within one cell meets none of its four borders, hence the
            // extra test of both ends.
            if (CrossesBorder(start, end, x0, z0, x1, z0) || CrossesBorder(start, end, x1, z0, x1, z1) ||
                CrossesBorder(start, end, x1, z1, x0, z1) || CrossesBorder(start, end, x0, z1, x0, z0) ||
                (inside(start) && inside(end))) {
                const std::span<SDetectTriangle* const> cell = Cell(column, row);
                candidates.insert(candidates.end(), cell.begin(), cell.end());
                // Recorded even when the cell's own list is empty, because wide triangles are
                // found only through the cells taken.
                taken.emplace_back(column, row);
            }
        }
    }
    for (SDetectTriangle* wide : m_wide) {
        const SDetectCellRange& cells = m_ranges[std::size_t(wide - m_triangles.data())];
        if (std::any_of(taken.begin(), taken.end(), [&](const auto& at) { return cells.Contains(at.first, at.second); }))
            candidates.push_back(wide);
    }
    std::sort(candidates.begin(), candidates.end(), std::less<>());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    const math3d::S3D direction{end.x - start.x, end.y - start.y, end.z - start.z};
    bool found = false;
    float nearest = kFloatMax;
    for (const SDetectTriangle* t : candidates) {
        // Zero means that the segment runs parallel to the plane; dividing by it would give no
        // usable s.
        const float c = Dot(t->normal, direction);
        if (c == 0.0f)
            continue;
        // Solves the plane equation along the segment. From y = 10 down to y = 0 with normal (0,
        // 1, 0) and d = -4, c is -10 and s is (4 - 10) / -10 = 0.6, which is y = 4.
        const float s = (-t->d - Dot(t->normal, start)) / c;
        if (!(s >= 0.0f && s <= 1.0f))
            continue;
        const math3d::S3D p{start.x + s * direction.x, start.y + s * direction.y, start.z + s * direction.z};
        bool inside = true;
        for (std::size_t k = 0; k < 3 && inside; ++k) {
            const math3d::S3D& a = t->vertices[k];
            const math3d::S3D& b = t->vertices[(k + 1) % 3];
            // The point is inside when, for each edge, the cross product of the vectors to its two
            // ends does not point against the normal; zero, on the edge itself, counts as inside.
            // Done in space, this also works for vertical triangles, which have no area in x-z.
            inside = Dot(Cross({a.x - p.x, a.y - p.y, a.z - p.z}, {b.x - p.x, b.y - p.y, b.z - p.z}), t->normal) >= 0.0f;
        }
        if (!inside)
            continue;
        // Transforms the hit as a row vector, computing only z and w. With z = 30 and w = 40 the
        // depth is 0.75; a w of 0 is not divided by, and z is compared as it is.
        const float z = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
        const float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
        const float depth = (w != 0.0f && w != 1.0f) ? z / w : z;
        if (!found || depth < nearest) {
            nearest = depth;
            out = p;
            found = true;
        }
    }
    return found;
}

// A best-first search from triangle to triangle over shared edges. Costs and estimates are squared
// distances between centroids, so two steps of 1 cost 2 while one step of 2 costs 4: many short
// steps are preferred to a few long ones. Both stored paths are cleared first, so a failed search
// leaves them empty.
bool C2DDetectionGrid::FindPath(const math3d::S3D& start, const math3d::S3D& goal, const CCamera& camera,
                                const SProjectionRecord& projection)
{
    m_path.clear();
    m_smoothPath.clear();
    SDetectTriangle* first = FindTriangle(start);
    SDetectTriangle* last = FindTriangle(goal);
    if (!first || !last)
        return false;
    SViewFrustum frustum;
    frustum.Build(camera, projection);
    // One corner in view is enough; a triangle whose three corners are all out of view is not
    // entered, even if its middle is visible. If the start's triangle is not searchable, nothing
    // reaches the heap and the search fails at once.
    for (SDetectTriangle& t : m_triangles) {
        t.searchable = std::any_of(t.vertices.begin(), t.vertices.end(),
                                   [&](const math3d::S3D& v) { return frustum.Contains(v); });
    }
    enum : std::uint8_t { kUnseen, kOpen, kClosed };
    const std::size_t count = m_triangles.size();
    std::vector<std::uint8_t> state(count, kUnseen);
    // Each open triangle's place in the open list: the triangle chosen is
    // the searchable one of least cost + estimate, the earliest opened on a
    // tie. The heap holds an entry per opening and per cheaper cost found
    // while open; entries that no longer match their triangle are skipped.
    std::vector<std::uint64_t> openedAs(count, 0);
    std::uint64_t openings = 0;
    struct SOpen {
        float total;
        std::uint64_t order;
        std::size_t triangle;
        // std::greater turns the queue, which normally yields the largest entry, into one that
        // yields the smallest total, and the lower opening number on a tie.
        bool operator>(const SOpen& other) const
        {
            return total > other.total || (total == other.total && order > other.order);
        }
    };
    std::priority_queue<SOpen, std::vector<SOpen>, std::greater<>> open;
    const auto indexOf = [&](const SDetectTriangle* t) { return static_cast<std::size_t>(t - m_triangles.data()); };
    // Triangles out of view stay open but are never chosen.
    const auto offer = [&](const SDetectTriangle* t) {
        if (t->searchable)
            open.push({t->cost + t->estimate, openedAs[indexOf(t)], indexOf(t)});
    };
    first->parent = nullptr;
    first->cost = 0.0f;
    first->estimate = SquaredDistance(first->centroid, last->centroid);
    state[indexOf(first)] = kOpen;
    openedAs[indexOf(first)] = openings++;
    offer(first);
    while (true) {
        // No searchable triangle open, or none open at all: nothing joins
        // the two points.
        if (open.empty())
            return false;
        const SOpen best = open.top();
        open.pop();
        SDetectTriangle& current = m_triangles[best.triangle];
        // Offering a triangle at 9 and later at 7 leaves both entries in the heap: 7 is taken
        // first, and 9 then finds the triangle closed or its total different. The exact float
        // comparison is meant, since both sides come from the same sum.
        if (state[best.triangle] != kOpen || openedAs[best.triangle] != best.order ||
            !(current.cost + current.estimate == best.total))
            continue;
        // Tested when the goal is taken from the heap, not when it is first reached, so cheaper
        // ways found in between still count.
        if (&current == last)
            break;
        for (SDetectTriangle* next : current.neighbours) {
            if (!next)
                continue;
            const float tentative = current.cost + SquaredDistance(current.centroid, next->centroid);
            std::uint8_t& nextState = state[indexOf(next)];
            // An unseen triangle skips the cost comparison because its cost may be left over from
            // an earlier search. Others need a strictly lower cost, and a closed one that gets it
            // is opened again.
            if (nextState != kUnseen && !(tentative < next->cost))
                continue;
            next->parent = &current;
            next->cost = tentative;
            next->estimate = SquaredDistance(next->centroid, last->centroid);
            // A triangle that is still open keeps its place among ties; a new or reopened one goes
            // behind those already opened.
            if (nextState != kOpen)
                openedAs[indexOf(next)] = openings++;
            nextState = kOpen;
            offer(next);
        }
        state[best.triangle] = kClosed;
    }

    std::vector<math3d::S3D> centroids;
    for (const SDetectTriangle* t = last; t; t = t->parent) {
        centroids.push_back(t->centroid);
        // A parent chain never loops, but a damaged one must not hang.
        if (centroids.size() > m_triangles.size())
            return false;
    }
    m_path.push_back(start);
    // The chain was walked from the goal back, so it is inserted in reverse: centroids C, B, A
    // give start, A, B, C, goal.
    m_path.insert(m_path.end(), centroids.rbegin(), centroids.rend());
    m_path.push_back(goal);

    // A greedy string pull: a point stays only where the straight line past
    // it is blocked.
    m_smoothPath.push_back(m_path.front());
    // Each test runs from the last point kept to the one after the candidate. For S, A, B, G: if S
    // to B is blocked, A stays; if A to G is then free, B is dropped, and the result is S, A, G.
    for (std::size_t i = 1; i + 1 < m_path.size(); ++i) {
        if (IsBlocked(m_smoothPath.back(), m_path[i + 1]))
            m_smoothPath.push_back(m_path[i]);
    }
    m_smoothPath.push_back(m_path.back());
    return true;
}

// Heights are flattened to 0, so a rim edge far above or below the line blocks it just as one
// beside it does.
bool C2DDetectionGrid::IsBlocked(const math3d::S3D& a, const math3d::S3D& b) const
{
    const math3d::S3D flatA{a.x, 0.0f, a.z};
    const math3d::S3D flatB{b.x, 0.0f, b.z};
    // The margin of 0.5 is the root of kBlockedDistance, so edges near enough to block lie in the
    // cells searched. An edge 0.4 away gives 0.16 <= 0.25 and blocks.
    const auto candidates = Collect(RangeOf(std::min(a.x, b.x) - 0.5f, std::max(a.x, b.x) + 0.5f,
                                            std::min(a.z, b.z) - 0.5f, std::max(a.z, b.z) + 0.5f));
    return VisitBoundaryEdges(candidates, [&](const math3d::S3D& p, const math3d::S3D& q) {
        float s = 0.0f, u = 0.0f;
        math3d::S3D c1, c2;
        return ClosestPointsBetweenSegments(flatA, flatB, {p.x, 0.0f, p.z}, {q.x, 0.0f, q.z}, s, u, c1, c2) <=
               kBlockedDistance;
    });
}

// An edge shared by two triangles is added twice, once from each side.
void C2DDetectionGrid::AppendDebugLines(std::vector<SDebugLine>& lines) const
{
    for (const SDetectTriangle& t : m_triangles) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t colour = t.neighbours[k] ? kLinkedEdgeColour : kBoundaryEdgeColour;
            lines.push_back({t.vertices[k], colour, t.vertices[(k + 1) % 3], colour});
        }
    }
}

} // namespace sealengine
