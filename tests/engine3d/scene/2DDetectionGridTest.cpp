#include "engine3d/scene/2DDetectionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace sealengine {
namespace {

using math3d::S3D;
using STriangles = std::vector<std::array<S3D, 3>>;

// A square of two upward-facing triangles at height y, joined along the
// diagonal from (x, z) to (x + size, z + size).
STriangles Square(float x, float z, float size, float y = 0.0f)
{
    return {{S3D{x, y, z}, S3D{x, y, z + size}, S3D{x + size, y, z + size}},
            {S3D{x, y, z}, S3D{x + size, y, z + size}, S3D{x + size, y, z}}};
}

CDetectPolygonListRef List(const STriangles& triangles, const S3D& offset = {})
{
    return std::make_shared<const CDetectPolygonList>(triangles, offset);
}

// A camera behind the ground, looking along +z over all of it.
const CCamera kCamera{{5.0f, 5.0f, -50.0f}, 0.0f, 0.0f};

SProjectionRecord Projection()
{
    SProjectionRecord projection;
    projection.width = 640;
    projection.height = 640;
    projection.nearDistance = 0.1f;
    projection.farDistance = 1000.0f;
    projection.fieldOfView = 90.0f;
    return projection;
}

void ExpectPoint(const S3D& actual, const S3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

void ExpectPath(const std::vector<S3D>& actual, const std::vector<S3D>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ExpectPoint(actual[i], expected[i]);
}

// The three points wound so that the triangle faces up.
std::array<S3D, 3> Upward(const S3D& a, const S3D& b, const S3D& c)
{
    const float y = (b.z - a.z) * (c.x - b.x) - (b.x - a.x) * (c.z - b.z);
    return y > 0.0f ? std::array<S3D, 3>{a, b, c} : std::array<S3D, 3>{a, c, b};
}

// The neighbour across the triangle's edge between the two points.
const SDetectTriangle* Across(const SDetectTriangle& t, const S3D& a, const S3D& b)
{
    const auto same = [](const S3D& p, const S3D& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    for (std::size_t k = 0; k < 3; ++k) {
        const S3D& p = t.vertices[k];
        const S3D& q = t.vertices[(k + 1) % 3];
        if ((same(p, a) && same(q, b)) || (same(p, b) && same(q, a)))
            return t.neighbours[k];
    }
    ADD_FAILURE() << "no such edge";
    return nullptr;
}

TEST(DetectPolygonList, KeepsOnlyFiniteUpwardTrianglesMovedByTheOffset)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    STriangles triangles = Square(0, 0, 10);
    // Facing down, standing on edge, and with a corner that is no number.
    triangles.push_back({S3D{0, 0, 0}, S3D{10, 0, 10}, S3D{0, 0, 10}});
    triangles.push_back({S3D{0, 0, 0}, S3D{0, 5, 0}, S3D{0, 5, 5}});
    triangles.push_back({S3D{0, 0, 0}, S3D{0, 0, nan}, S3D{10, 0, 10}});
    const CDetectPolygonList list(triangles, {1, 2, 3});
    ASSERT_EQ(list.GetTriangles().size(), 2u);
    const SDetectTriangle& t = list.GetTriangles()[0];
    ExpectPoint(t.vertices[0], {1, 2, 3});
    ExpectPoint(t.normal, {0, 1, 0});
    EXPECT_FLOAT_EQ(t.d, -2.0f);
    ExpectPoint(t.centroid, {1 + 10.0f / 3, 2, 3 + 20.0f / 3});
    EXPECT_EQ(t.parent, nullptr);
    EXPECT_FALSE(t.searchable);
}

TEST(DetectionGrid, HeightsAndNeighbours)
{
    // A floor, a step of height 1 sharing its x-z edge at x = 10, and a
    // second list of one triangle far off.
    STriangles step = Square(10, 0, 10, 1.0f);
    const C2DDetectionGrid grid({List(Square(0, 0, 10)), List(step), List({Square(40, 40, 2)[0]})});
    ASSERT_EQ(grid.GetTriangles().size(), 5u);
    const auto& t = grid.GetTriangles();
    // The diagonals join each square; the step is not joined to the floor.
    EXPECT_EQ(t[0].neighbours[2], &t[1]);
    EXPECT_EQ(t[1].neighbours[0], &t[0]);
    EXPECT_EQ(t[1].neighbours[1], nullptr);
    EXPECT_EQ(t[2].neighbours[2], &t[3]);

    struct SCase {
        float x, z;
        bool found;
        float y;
    } cases[] = {
        {5, 5, true, 0},
        {15, 5, true, 1},
        // On the edge both squares share in x-z: the higher plane.
        {10, 5, true, 1},
        {0, 0, true, 0},
        {25, 25, false, 0},
        {-1, 5, false, 0},
        {std::numeric_limits<float>::quiet_NaN(), 5, false, 0},
        {std::numeric_limits<float>::infinity(), 5, false, 0},
    };
    for (const SCase& c : cases) {
        float y = -99.0f;
        EXPECT_EQ(grid.GetHeight(c.x, c.z, y), c.found) << c.x << ", " << c.z;
        EXPECT_FLOAT_EQ(y, c.found ? c.y : -99.0f) << c.x << ", " << c.z;
    }

    std::vector<SDebugLine> lines;
    grid.AppendDebugLines(lines);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0].startColour, C2DDetectionGrid::kBoundaryEdgeColour);
    EXPECT_EQ(lines[2].startColour, C2DDetectionGrid::kLinkedEdgeColour);
    EXPECT_EQ(lines[2].endColour, 0xFF800000u);
    EXPECT_EQ(lines[4].endColour, 0xFF00FFFFu);
    ExpectPoint(lines[2].start, {10, 0, 10});
    ExpectPoint(lines[2].end, {0, 0, 0});
}

TEST(DetectionGrid, MovesStopAtBoundariesAndKeepTheRadius)
{
    const C2DDetectionGrid grid({List(Square(0, 0, 10))});
    struct SCase {
        const char* what;
        float radius;
        S3D from, to;
        bool onGround;
        S3D out;
    } cases[] = {
        {"inside", 1.0f, {2, 0, 2}, {5, 0, 6}, true, {5, 0, 6}},
        {"stopped on the edge", 0.0f, {5, 0, 5}, {-5, 0, 5}, true, {0, 0, 5}},
        // The grid's maximum x lies outside its last column.
        {"stopped on the far edge", 0.0f, {5, 0, 5}, {15, 0, 5}, false, {10, 0, 5}},
        {"stopped the radius inside", 1.0f, {5, 0, 5}, {15, 0, 5}, true, {9, 0, 5}},
        {"the nearest crossing", 0.0f, {5, 0, 5}, {5, 0, -20}, true, {5, 0, 0}},
        {"pushed off an edge", 0.5f, {5, 0, 5}, {9.8f, 0, 5}, true, {9.5f, 0, 5}},
        // Outside and near a corner: pushed to the radius from it, and off
        // the ground after that.
        {"beside a corner", 0.5f, {10.3f, 0, 10.3f}, {10.3f, 0, 10.3f}, false,
         {10 + 0.5f / std::sqrt(2.0f), 0, 10 + 0.5f / std::sqrt(2.0f)}},
        {"far off", 0.5f, {50, 0, 50}, {60, 0, 60}, false, {60, 0, 60}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        S3D out;
        EXPECT_EQ(grid.Move(c.radius, c.from, c.to, out), c.onGround);
        ExpectPoint(out, c.out);
    }
}

TEST(DetectionGrid, PicksTheHitNearestTheViewer)
{
    // Two floors over each other; the matrix's depth is -y, so the upper
    // floor is nearer.
    const C2DDetectionGrid grid({List(Square(0, 0, 10)), List(Square(0, 0, 10, 2.0f))});
    math3d::SMatrix depthIsMinusY;
    math3d::MatrixIdentity(depthIsMinusY);
    depthIsMinusY(2, 2) = 0.0f;
    depthIsMinusY(1, 2) = -1.0f;
    S3D out;
    ASSERT_TRUE(grid.PickSegment({3, 10, 4}, {3, -10, 4}, depthIsMinusY, out));
    ExpectPoint(out, {3, 2, 4});
    ASSERT_TRUE(grid.PickSegment({3, 1, 4}, {3, -10, 4}, depthIsMinusY, out));
    ExpectPoint(out, {3, 0, 4});
    // A slanting ray.
    ASSERT_TRUE(grid.PickSegment({0, 4, 0}, {8, -4, 8}, depthIsMinusY, out));
    ExpectPoint(out, {2, 2, 2});
    EXPECT_FALSE(grid.PickSegment({20, 10, 20}, {20, -10, 20}, depthIsMinusY, out));
    EXPECT_FALSE(grid.PickSegment({3, -1, 4}, {3, -10, 4}, depthIsMinusY, out));
}

TEST(DetectionGrid, PathsWalkLinkedTrianglesInView)
{
    // One large triangle, then a strip of squares joined along x.
    const STriangles one = {{S3D{0, 0, 0}, S3D{0, 0, 20}, S3D{20, 0, 20}}};
    C2DDetectionGrid single({List(one)});
    const S3D centroid{20.0f / 3, 0, 40.0f / 3};
    struct SCase {
        const char* what;
        S3D start, goal;
        std::vector<S3D> smooth;
    } cases[] = {
        {"nothing blocks", {3, 0, 10}, {5, 0, 15}, {{3, 0, 10}, {5, 0, 15}}},
        {"along the boundary", {0.2f, 0, 10}, {0.2f, 0, 15}, {{0.2f, 0, 10}, centroid, {0.2f, 0, 15}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(single.FindPath(c.start, c.goal, kCamera, Projection()));
        ExpectPath(single.GetPath(), {c.start, centroid, c.goal});
        ExpectPath(single.GetSmoothPath(), c.smooth);
    }

    STriangles strip = Square(0, 0, 4);
    for (const auto& t : Square(4, 0, 4))
        strip.push_back(t);
    // Two squares side by side share the edge x = 4 in both triangles' lists.
    C2DDetectionGrid joined({List(strip)});
    ASSERT_TRUE(joined.FindPath({1, 0, 3}, {7, 0, 1}, kCamera, Projection()));
    ASSERT_EQ(joined.GetPath().size(), 6u);
    ExpectPoint(joined.GetPath()[1], joined.GetTriangles()[0].centroid);
    ExpectPoint(joined.GetPath()[4], joined.GetTriangles()[3].centroid);
    ExpectPath(joined.GetSmoothPath(), {{1, 0, 3}, {7, 0, 1}});

    // Not joined, off the ground, or out of the camera's view: false, and
    // nothing left of the last path.
    C2DDetectionGrid apart({List(Square(0, 0, 4)), List(Square(6, 0, 4))});
    const CCamera away{{5.0f, 5.0f, -50.0f}, 180.0f, 0.0f};
    const struct {
        C2DDetectionGrid* grid;
        S3D start, goal;
        const CCamera* camera;
    } failures[] = {
        {&apart, {1, 0, 3}, {7, 0, 3}, &kCamera},
        {&joined, {1, 0, 3}, {9, 0, 3}, &kCamera},
        {&joined, {1, 0, 3}, {7, 0, 1}, &away},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(f.grid->FindPath(f.start, f.goal, *f.camera, Projection()));
        EXPECT_TRUE(f.grid->GetPath().empty());
        EXPECT_TRUE(f.grid->GetSmoothPath().empty());
    }
}

TEST(DetectionGrid, LinksEdgesSharedInACell)
{
    // Three triangles on one edge: the pair that shares a cell first links
    // first, and a later pair takes the middle one's edge over.
    const S3D a{10, 0, 10}, b{10, 0, 11};
    const C2DDetectionGrid fan({List({Upward(a, b, {30, 0, 30}), Upward(a, b, {0, 0, 0}), Upward(a, b, {1, 0, 5})})});
    const auto& t = fan.GetTriangles();
    EXPECT_EQ(Across(t[0], a, b), &t[1]);
    EXPECT_EQ(Across(t[1], a, b), &t[0]);
    EXPECT_EQ(Across(t[2], a, b), &t[1]);

    // Corners within the match distance, 0.031 apart, link; when the
    // ground is so small that they lie cells apart, they do not.
    const auto nearlyJoined = [](float size) {
        return C2DDetectionGrid({List({Upward({0, 0, 0}, {0, 0, size}, {-size, 0, 0}),
                                       Upward({0.031f, 0, 0}, {0.031f, 0, size}, {size, 0, 0})})});
    };
    const C2DDetectionGrid large = nearlyJoined(10.0f);
    EXPECT_EQ(Across(large.GetTriangles()[0], {0, 0, 0}, {0, 0, 10}), &large.GetTriangles()[1]);
    const C2DDetectionGrid small = nearlyJoined(0.5f);
    EXPECT_EQ(Across(small.GetTriangles()[0], {0, 0, 0}, {0, 0, 0.5f}), nullptr);

    // Thousands of copies of a triangle over the whole ground, as a damaged
    // model may hold: they pair up in order, and the ground still answers.
    const std::array<S3D, 3> huge = Upward({0, 0, 0}, {0, 0, 100}, {100, 0, 100});
    const C2DDetectionGrid copies({List(STriangles(4000, huge))});
    const auto& c = copies.GetTriangles();
    ASSERT_EQ(c.size(), 4000u);
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2500), std::size_t(3999)}) {
        for (const SDetectTriangle* n : c[i].neighbours)
            EXPECT_EQ(n, &c[i ^ 1]) << i;
    }
    float y = -1.0f;
    EXPECT_TRUE(copies.GetHeight(10, 50, y));
    EXPECT_EQ(y, 0.0f);
}

TEST(DetectionGrid, WideTrianglesAnswerWithTheCellsOnes)
{
    // A ground of 16 x 16 unit squares, each in a few cells of its own,
    // and a roof over half of it at 0.5 that reaches most cells.
    STriangles ground;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            for (const auto& t : Square(float(x), float(z), 1.0f))
                ground.push_back(t);
    const STriangles roof = {Upward({0, 0.5f, 0}, {0, 0.5f, 16}, {16, 0.5f, 16})};
    C2DDetectionGrid roofFirst({List(roof), List(ground)});
    C2DDetectionGrid roofLast({List(ground), List(roof)});
    for (const C2DDetectionGrid* grid : {&roofFirst, &roofLast}) {
        float y = -1.0f;
        EXPECT_TRUE(grid->GetHeight(3.3f, 9.7f, y));
        EXPECT_FLOAT_EQ(y, 0.5f);
        EXPECT_TRUE(grid->GetHeight(9.7f, 3.3f, y));
        EXPECT_FLOAT_EQ(y, 0.0f);
        math3d::SMatrix depthIsMinusY;
        math3d::MatrixIdentity(depthIsMinusY);
        depthIsMinusY(2, 2) = 0.0f;
        depthIsMinusY(1, 2) = -1.0f;
        S3D out;
        ASSERT_TRUE(grid->PickSegment({2, 5, 12}, {2, -5, 12}, depthIsMinusY, out));
        ExpectPoint(out, {2, 0.5f, 12});
        // The roof's edges are boundaries; the ground has only its rim.
        EXPECT_TRUE(grid->Move(0.0f, {1, 0, 8}, {6, 0, 8}, out));
        ExpectPoint(out, {6, 0.5f, 8});
    }
    // A path starts in the first triangle of the cell that holds the point.
    ASSERT_TRUE(roofFirst.FindPath({2, 0, 12}, {3, 0, 13}, kCamera, Projection()));
    ExpectPath(roofFirst.GetPath(), {{2, 0, 12}, roofFirst.GetTriangles()[0].centroid, {3, 0, 13}});
    ASSERT_TRUE(roofLast.FindPath({2, 0, 12}, {3, 0, 13}, kCamera, Projection()));
    EXPECT_NE(roofLast.GetPath()[1].y, 0.5f);
}

TEST(DetectionGrid, GridsWithoutGroundAnswerNothing)
{
    const C2DDetectionGrid none({});
    const C2DDetectionGrid empty({List({}), List({{S3D{0, 0, 0}, S3D{10, 0, 10}, S3D{0, 0, 10}}})});
    for (const C2DDetectionGrid* grid : {&none, &empty}) {
        float y = 0.0f;
        S3D out;
        EXPECT_FALSE(grid->GetHeight(0, 0, y));
        EXPECT_FALSE(grid->Move(1.0f, {0, 0, 0}, {1, 0, 1}, out));
        ExpectPoint(out, {1, 0, 1});
        math3d::SMatrix identity;
        math3d::MatrixIdentity(identity);
        EXPECT_FALSE(grid->PickSegment({0, 1, 0}, {0, -1, 0}, identity, out));
        std::vector<SDebugLine> lines;
        grid->AppendDebugLines(lines);
        EXPECT_TRUE(lines.empty());
    }
}

} // namespace
} // namespace sealengine
