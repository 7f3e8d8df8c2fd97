// Ground queries of a layer: 10,000 heights and 1,000 moves through the
// collision grid of a 20,000-triangle ground, against the same tests over
// every triangle, the same points in the same run.
#include "engine3d/scene/2DDetectionGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times two ways of answering the same ground questions. Ground() builds one wavy surface, its
// collision grid and the random queries, and both benchmarks read that shared constant data.
// QueriesMerel asks the grid, while QueriesReference walks the triangle list the grid itself
// holds, so both work on the same geometry. Results go only into DoNotOptimize: the two answers
// are not compared, so a wrong height would not show here.
constexpr int kSide = 100; // 100 x 100 quads, 20,000 triangles
constexpr int kHeights = 10000;
constexpr int kMoves = 1000;
constexpr float kRadius = 0.3f;

using math3d::S3D;

struct SGround {
    SGround()
    {
        const auto at = [](int x, int z) { return S3D{float(x), std::sin(x * 0.1f) + std::cos(z * 0.13f), float(z)}; };
        std::vector<std::array<S3D, 3>> triangles;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                // Both halves of a quad run the same way round in x and z, the way Inside() needs.
                // Shared corners come from the same at() arguments, so neighbouring triangles meet
                // exactly.
                triangles.push_back({{at(x, z), at(x, z + 1), at(x + 1, z)}});
                triangles.push_back({{at(x, z + 1), at(x + 1, z + 1), at(x + 1, z)}});
            }
        grid = std::make_unique<sealengine::C2DDetectionGrid>(
            std::vector<sealengine::CDetectPolygonListRef>{
                std::make_shared<const sealengine::CDetectPolygonList>(triangles, S3D{})});
        // The fixed seed repeats the same queries from run to run. Heights and moves draw from
        // this one generator in turn, so changing kHeights changes the moves too.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.0f, float(kSide));
        std::uniform_real_distribution<float> step(-2.0f, 2.0f);
        for (int i = 0; i < kHeights; ++i)
            points.push_back({coordinate(random), 0.0f, coordinate(random)});
        for (int i = 0; i < kMoves; ++i) {
            const S3D from{coordinate(random), 0.0f, coordinate(random)};
            // A step is up to 2 units on each axis, so a move near the rim can end off the ground:
            // from x = 99.5 a step of 1.5 ends at 101.
            moves.push_back({from, {from.x + step(random), 0.0f, from.z + step(random)}});
        }
    }
    std::unique_ptr<sealengine::C2DDetectionGrid> grid;
    std::vector<S3D> points;
    std::vector<std::pair<S3D, S3D>> moves;
};

const SGround& Ground()
{
    // Built on the first call, which both benchmarks make before their timing loop, so the set-up
    // stays out of the measured time.
    static const SGround ground;
    return ground;
}

void QueriesMerel(benchmark::State& state)
{
    const SGround& ground = Ground();
    for (auto _ : state) {
        for (const S3D& p : ground.points) {
            float height = 0.0f;
            benchmark::DoNotOptimize(ground.grid->GetHeight(p.x, p.z, height));
            benchmark::DoNotOptimize(height);
        }
        for (const auto& [from, to] : ground.moves) {
            S3D out;
            benchmark::DoNotOptimize(ground.grid->Move(kRadius, from, to, out));
            benchmark::DoNotOptimize(out);
        }
    }
}

// Tests the point against the triangle seen from above, heights ignored. Each term tells the side
// of one edge and is positive outside, so a point on an edge counts as inside. With vertices (0,
// 0), (0, 1), (1, 0) in x and z, the point (0.25, 0.25) gives -0.25, -0.25 and -0.5 and is in; (1,
// 1) gives 1 in the last term and is out.
bool Inside(const sealengine::SDetectTriangle& t, float x, float z)
{
    const auto& v = t.vertices;
    return !((v[0].x - v[2].x) * (z - v[0].z) - (v[0].z - v[2].z) * (x - v[0].x) > 0.0f ||
             (v[1].x - v[0].x) * (z - v[1].z) - (v[1].z - v[0].z) * (x - v[1].x) > 0.0f ||
             (v[2].x - v[1].x) * (z - v[2].z) - (v[2].z - v[1].z) * (x - v[2].x) > 0.0f);
}

float HighestOfAll(const std::vector<sealengine::SDetectTriangle>& triangles, float x, float z)
{
    float highest = -std::numeric_limits<float>::max();
    for (const sealengine::SDetectTriangle& t : triangles) {
        // The height is the plane equation solved for y, which needs a normal.y other than zero;
        // no triangle of this ground is vertical. With no triangle under the point, the lowest
        // float is returned.
        if (Inside(t, x, z))
            highest = std::max(highest, (-t.normal.x * x - t.normal.z * z - t.d) / t.normal.y);
    }
    return highest;
}

// Every triangle tested: the height as above; for a move, the crossing and
// the distance from the end to every boundary edge, then the height.
void QueriesReference(benchmark::State& state)
{
    const SGround& ground = Ground();
    const std::vector<sealengine::SDetectTriangle>& triangles = ground.grid->GetTriangles();
    for (auto _ : state) {
        for (const S3D& p : ground.points)
            benchmark::DoNotOptimize(HighestOfAll(triangles, p.x, p.z));
        for (const auto& [from, to] : ground.moves) {
            float nearest = std::numeric_limits<float>::max();
            const float ex = to.x - from.x, ez = to.z - from.z;
            for (const sealengine::SDetectTriangle& t : triangles) {
                for (std::size_t k = 0; k < 3; ++k) {
                    if (t.neighbours[k])
                        continue;
                    const S3D& a = t.vertices[k];
                    const S3D& b = t.vertices[(k + 1) % 3];
                    const float hx = b.x - a.x, hz = b.z - a.z;
                    const float u = ex * hz - ez * hx;
                    // s is the fraction of the move at which it meets the edge's line; u is zero
                    // when the two are parallel. A move from (1, 0) to (-1, 0) against the edge
                    // from (0, 0) to (0, 1) gives u = -2 and s = 0.5.
                    if (u != 0.0f) {
                        const float s = ((from.z - a.z) * hx - (from.x - a.x) * hz) / u;
                        nearest = std::min(nearest, s);
                    }
                    // The place along the edge, 0 at a and 1 at b, where the move's end projects
                    // onto it.
                    const float along = ((to.z - a.z) * hz + (to.x - a.x) * hx) / (hx * hx + hz * hz);
                    nearest = std::min(nearest, along);
                }
            }
            benchmark::DoNotOptimize(nearest);
            benchmark::DoNotOptimize(HighestOfAll(triangles, to.x, to.z));
        }
    }
}

} // namespace

BENCHMARK(QueriesMerel)->Name("GridQueries/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(QueriesReference)->Name("GridQueries/reference")->Unit(benchmark::kMillisecond);
