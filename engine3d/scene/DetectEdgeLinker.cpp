#include "engine3d/scene/DetectEdgeLinker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace sealengine {

namespace {

// Squared distance under which two corners are the same point.
constexpr float kSamePoint = 0.001f;
// Corners are sorted into boxes of 1/16 on a side, wider than the match
// distance (about 0.0316), so that matching corners lie in the same or
// neighbouring boxes.
constexpr double kBoxesPerUnit = 16.0;
constexpr double kBoxLimit = 1 << 30;
// How many corners of later triangles one edge is compared with at most.
constexpr std::size_t kMaxCompared = 64;

struct SBox {
    int x, y, z;
    bool operator==(const SBox&) const = default;
    bool operator<(const SBox& other) const { return std::tie(x, y, z) < std::tie(other.x, other.y, other.z); }
};

struct SBoxHash {
    std::size_t operator()(const SBox& box) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(box.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(box.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(box.z);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Far-away corners share the outermost boxes, which only makes them
// compared with more others.
int BoxOf(float value)
{
    const double box = std::floor(static_cast<double>(value) * kBoxesPerUnit);
    if (!(box > -kBoxLimit))
        return -static_cast<int>(kBoxLimit);
    return box < kBoxLimit ? static_cast<int>(box) : static_cast<int>(kBoxLimit);
}

SBox BoxOf(const math3d::S3D& v)
{
    return {BoxOf(v.x), BoxOf(v.y), BoxOf(v.z)};
}

struct SCorner {
    SBox box;
    std::uint32_t triangle;
};

struct SPair {
    std::uint32_t cell;
    std::uint32_t first;
    std::uint32_t second;
    bool operator==(const SPair&) const = default;
    bool operator<(const SPair& other) const
    {
        return std::tie(cell, first, second) < std::tie(other.cell, other.first, other.second);
    }
};

float SquaredDistance(const math3d::S3D& a, const math3d::S3D& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

bool SameEdge(const math3d::S3D& a0, const math3d::S3D& a1, const math3d::S3D& b0, const math3d::S3D& b1)
{
    return (SquaredDistance(a0, b0) <= kSamePoint && SquaredDistance(a1, b1) <= kSamePoint) ||
           (SquaredDistance(a0, b1) <= kSamePoint && SquaredDistance(a1, b0) <= kSamePoint);
}

bool HasEdge(const SDetectTriangle& t, const math3d::S3D& a, const math3d::S3D& b)
{
    for (std::size_t m = 0; m < 3; ++m) {
        if (SameEdge(a, b, t.vertices[m], t.vertices[(m + 1) % 3]))
            return true;
    }
    return false;
}

// Every free edge of a takes the first edge of b it matches; b's edge is
// linked back even when an earlier pair had linked it elsewhere.
void LinkPair(SDetectTriangle& a, SDetectTriangle& b)
{
    for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t m = 0; m < 3 && !a.neighbours[k]; ++m) {
            if (SameEdge(a.vertices[k], a.vertices[(k + 1) % 3], b.vertices[m], b.vertices[(m + 1) % 3])) {
                a.neighbours[k] = &b;
                b.neighbours[m] = &a;
            }
        }
    }
}

using SSpan = std::pair<const SCorner*, const SCorner*>;

class CCornerIndex {
public:
    explicit CCornerIndex(const std::vector<SDetectTriangle>& triangles)
    {
        m_corners.reserve(triangles.size() * 3);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            for (const math3d::S3D& v : triangles[i].vertices)
                m_corners.push_back({BoxOf(v), static_cast<std::uint32_t>(i)});
        }
        std::sort(m_corners.begin(), m_corners.end(), [](const SCorner& a, const SCorner& b) {
            return a.box < b.box || (a.box == b.box && a.triangle < b.triangle);
        });
        m_boxes.reserve(m_corners.size());
        for (std::size_t at = 0; at < m_corners.size();) {
            std::size_t end = at + 1;
            while (end < m_corners.size() && m_corners[end].box == m_corners[at].box)
                ++end;
            m_boxes.emplace(m_corners[at].box, std::make_pair(at, end));
            at = end;
        }
    }

    // The corners of triangles after the given one in the boxes around the
    // point; answers how many there are.
    std::size_t Around(const math3d::S3D& point, std::uint32_t after, std::array<SSpan, 27>& spans) const
    {
        const SBox centre = BoxOf(point);
        std::size_t count = 0;
        std::size_t n = 0;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // The outermost boxes hold everything beyond them.
                    const SBox box{std::clamp(centre.x + dx, -kLimit, kLimit), std::clamp(centre.y + dy, -kLimit, kLimit),
                                   std::clamp(centre.z + dz, -kLimit, kLimit)};
                    const bool repeated = (dx != 0 && box.x == centre.x) || (dy != 0 && box.y == centre.y) ||
                                          (dz != 0 && box.z == centre.z);
                    const auto found = m_boxes.find(box);
                    if (repeated || found == m_boxes.end()) {
                        spans[n++] = {nullptr, nullptr};
                        continue;
                    }
                    const SCorner* begin = m_corners.data() + found->second.first;
                    const SCorner* end = m_corners.data() + found->second.second;
                    begin = std::upper_bound(begin, end, after,
                                             [](std::uint32_t t, const SCorner& c) { return t < c.triangle; });
                    spans[n++] = {begin, end};
                    count += static_cast<std::size_t>(end - begin);
                }
            }
        }
        return count;
    }

private:
    static constexpr int kLimit = static_cast<int>(kBoxLimit);
    std::vector<SCorner> m_corners;
    std::unordered_map<SBox, std::pair<std::size_t, std::size_t>, SBoxHash> m_boxes;
};

} // namespace

void LinkSharedEdges(std::vector<SDetectTriangle>& triangles, const std::vector<SDetectCellRange>& ranges, int columns)
{
    for (SDetectTriangle& t : triangles)
        t.neighbours = {};
    if (triangles.size() < 2)
        return;
    const CCornerIndex index(triangles);
    std::vector<SPair> pairs;
    std::vector<std::uint32_t> partners;
    std::array<std::array<SSpan, 27>, 3> spans;
    std::array<std::size_t, 3> counts;
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        const SDetectTriangle& t = triangles[i];
        for (std::size_t k = 0; k < 3; ++k)
            counts[k] = index.Around(t.vertices[k], i, spans[k]);
        partners.clear();
        for (std::size_t k = 0; k < 3; ++k) {
            // Through the end of the edge with fewer corners around it: the
            // centre of a fan has many, its rim few.
            const std::size_t end = counts[k] <= counts[(k + 1) % 3] ? k : (k + 1) % 3;
            std::size_t compared = 0;
            for (const SSpan& span : spans[end]) {
                for (const SCorner* c = span.first; c != span.second && compared < kMaxCompared; ++c, ++compared) {
                    if (HasEdge(triangles[c->triangle], t.vertices[k], t.vertices[(k + 1) % 3]))
                        partners.push_back(c->triangle);
                }
            }
        }
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (std::uint32_t j : partners) {
            const SDetectCellRange& a = ranges[i];
            const SDetectCellRange& b = ranges[j];
            if (!a.Overlaps(b))
                continue;
            // The first cell both sit in, in cell order.
            const int column = std::max(a.firstColumn, b.firstColumn);
            const int row = std::max(a.firstRow, b.firstRow);
            pairs.push_back({static_cast<std::uint32_t>(column + row * columns), i, j});
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const SPair& pair : pairs)
        LinkPair(triangles[pair.first], triangles[pair.second]);
}

} // namespace sealengine
