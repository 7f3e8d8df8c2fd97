#include "engine3d/core/HeightGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using sealengine::CHeightGrid;
using Triangle = std::array<math3d::S3D, 3>;

// The square (x0, z0)-(x1, z1) at height y as two upward triangles.
std::vector<Triangle> Floor(float x0, float z0, float x1, float z1, float y)
{
    return {{{{x0, y, z0}, {x0, y, z1}, {x1, y, z0}}}, {{{x0, y, z1}, {x1, y, z1}, {x1, y, z0}}}};
}

std::vector<Triangle> Join(std::vector<Triangle> a, const std::vector<Triangle>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

math3d::SMatrix DepthAlongY(float sign)
{
    math3d::SMatrix m;
    m(1, 2) = sign;
    m(3, 3) = 1.0f;
    return m;
}

TEST(HeightGrid, HeightsOfTheFloorWithTheWallDropped)
{
    CHeightGrid grid;
    std::vector<Triangle> triangles = Floor(0, 0, 10, 10, 2);
    triangles.push_back({{{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}}); // a wall
    grid.Build(triangles);
    EXPECT_EQ(grid.GetTriangles().size(), 2u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, z;
        bool found;
    } cases[] = {
        {3, 4, true},    {9.5f, 9.5f, true}, {0, 5, true},   // the minimum x is inside
        {10, 5, false},  {5, 10, false},                    // the maximum x or z is not
        {-1, 5, false},  {5, 11, false},    {nan, 5, false}, {1e30f, 5, false},
        {-1e30f, 5, false},
    };
    for (const auto& c : cases) {
        float height = -7.0f;
        EXPECT_EQ(grid.GetHeight(c.x, c.z, height), c.found) << c.x << ", " << c.z;
        EXPECT_EQ(height, c.found ? 2.0f : -7.0f) << c.x << ", " << c.z;
    }
}

TEST(HeightGrid, TheHighestOfStackedFloorsAndNothingBesideTheGround)
{
    CHeightGrid grid;
    // Ground only over the left half's far corner and the right half.
    grid.Build(Join(Join(Floor(0, 0, 10, 10, 0), Floor(0, 0, 10, 10, 5)), Floor(20, 0, 30, 10, 1)));
    float height = 0.0f;
    ASSERT_TRUE(grid.GetHeight(5, 5, height));
    EXPECT_EQ(height, 5.0f);
    ASSERT_TRUE(grid.GetHeight(25, 5, height));
    EXPECT_EQ(height, 1.0f);
    EXPECT_FALSE(grid.GetHeight(15, 5, height));
    EXPECT_FALSE(CHeightGrid().GetHeight(0, 0, height));
    // The cell under the far corner lists the first triangle, which does
    // not hold the point there.
    grid.Build({Floor(0, 0, 10, 10, 0)[0]});
    EXPECT_TRUE(grid.GetHeight(0.5f, 0.5f, height));
    EXPECT_FALSE(grid.GetHeight(9.5f, 9.5f, height));
}

TEST(HeightGrid, TrianglesWithoutFiniteCornersAreLeftOut)
{
    CHeightGrid grid;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Triangle> triangles = Floor(0, 0, 10, 10, 1);
    triangles.push_back({{{0, 0, 0}, {0, 0, inf}, {1e6f, 0, 0}}});
    triangles.push_back({{{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0, 1}, {1, 0, 0}}});
    grid.Build(triangles);
    EXPECT_EQ(grid.GetTriangles().size(), 2u);
    float height = 0.0f;
    EXPECT_TRUE(grid.GetHeight(5, 5, height));
}

TEST(HeightGrid, SegmentsHitTheGroundNearestTheViewer)
{
    CHeightGrid grid;
    grid.Build(Floor(0, 0, 10, 10, 0));
    math3d::S3D point;
    math3d::SMatrix identity;
    for (int i = 0; i < 4; ++i)
        identity(i, i) = 1.0f;
    ASSERT_TRUE(grid.HitSegment({{3, 10, 4}, {3, -10, 4}}, identity, point));
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    EXPECT_FLOAT_EQ(point.x, 3.0f);
    EXPECT_FALSE(grid.HitSegment({{3, 10, 4}, {3, 1, 4}}, identity, point));

    grid.Build(Join(Floor(0, 0, 10, 10, 0), Floor(0, 0, 10, 10, 5)));
    ASSERT_TRUE(grid.HitSegment({{3, 10, 4}, {3, -10, 4}}, DepthAlongY(1), point));
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    ASSERT_TRUE(grid.HitSegment({{3, 10, 4}, {3, -10, 4}}, DepthAlongY(-1), point));
    EXPECT_FLOAT_EQ(point.y, 5.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(grid.HitSegment({{nan, 10, 4}, {3, -10, 4}}, identity, point));
}

TEST(HeightGrid, CellRangesAndTheTrianglesOfCrossedCells)
{
    CHeightGrid grid;
    // 128 floors of one cell's width each.
    std::vector<Triangle> triangles;
    for (int i = 0; i < 128; ++i)
        triangles = Join(triangles, Floor(float(i), 0, float(i + 1), 128, 0));
    grid.Build(triangles);
    int c0, c1, r0, r1;
    ASSERT_TRUE(grid.GetCellRange({{-5, 0, 3.5f}, {2.5f, 0, 200}}, c0, c1, r0, r1));
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(r0, 3);
    EXPECT_EQ(r1, 127);
    EXPECT_FALSE(grid.GetCellRange({{200, 0, 3}, {300, 0, 5}}, c0, c1, r0, r1));
    EXPECT_FALSE(grid.GetCellRange({{-3, 0, 3}, {-1, 0, 5}}, c0, c1, r0, r1));

    // A segment inside one cell collects that cell's triangles: column 5
    // lists the floors whose x reaches it, 4 and 5.
    EXPECT_EQ(grid.CollectTriangles({{5.2f, 0, 7.2f}, {5.7f, 0, 7.6f}}), (std::vector<int>{8, 9, 10, 11}));
    // One across three columns collects theirs, each once, in order.
    EXPECT_EQ(grid.CollectTriangles({{5.5f, 0, 7.5f}, {7.5f, 0, 7.5f}}),
              (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(grid.CollectTriangles({{500, 0, 7}, {600, 0, 7}}).empty());
}

} // namespace
