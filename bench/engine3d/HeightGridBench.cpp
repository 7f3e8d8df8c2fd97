// Ground heights: queries through the height grid of a 20,000-triangle
// ground against testing every triangle of it, the same points in the same
// run (each iteration is 1,000 queries).
#include "engine3d/core/HeightGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Compares the cost of a height lookup in the grid with a search through its whole triangle list.
// Ground() makes the surface, the grid and the query points once, before either timing loop
// starts, and both benchmarks then only read them. The heights found are kept from being optimized
// away but are not compared with each other.
constexpr int kSide = 100; // 100 x 100 quads, 20,000 triangles
constexpr int kQueries = 1000;

struct SGround {
    SGround()
    {
        const auto at = [](int x, int z) {
            return math3d::S3D{float(x), std::sin(x * 0.1f) + std::cos(z * 0.13f), float(z)};
        };
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                // The two halves of a quad go the same way round in x and z; the reference's edge
                // test depends on that direction.
                triangles.push_back({{at(x, z), at(x, z + 1), at(x + 1, z)}});
                triangles.push_back({{at(x, z + 1), at(x + 1, z + 1), at(x + 1, z)}});
            }
        grid.Build(triangles);
        std::mt19937 random(7);
        // Points stay within 0 to 100 on both axes, the extent of the ground, so each query has
        // ground under it.
        std::uniform_real_distribution<float> coordinate(0.0f, float(kSide));
        for (int i = 0; i < kQueries; ++i)
            points.push_back({coordinate(random), coordinate(random)});
    }
    std::vector<std::array<math3d::S3D, 3>> triangles;
    sealengine::CHeightGrid grid;
    // First is x, second is z.
    std::vector<std::pair<float, float>> points;
};

const SGround& Ground()
{
    static const SGround ground;
    return ground;
}

void HeightMerel(benchmark::State& state)
{
    const SGround& ground = Ground();
    for (auto _ : state) {
        for (const auto& [x, z] : ground.points) {
            float height = 0.0f;
            benchmark::DoNotOptimize(ground.grid.GetHeight(x, z, height));
            benchmark::DoNotOptimize(height);
        }
    }
    // Counts single queries, so the items rate is heights per second although an iteration is a
    // whole batch.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
}

// The same inside test and height over every triangle.
void HeightReference(benchmark::State& state)
{
    const SGround& ground = Ground();
    const std::vector<sealengine::SHeightTriangle>& triangles = ground.grid.GetTriangles();
    for (auto _ : state) {
        for (const auto& [x, z] : ground.points) {
            float highest = -std::numeric_limits<float>::max();
            for (const sealengine::SHeightTriangle& t : triangles) {
                // A positive term puts the point outside that edge. The comparison is strict, so a
                // point on a shared edge belongs to both triangles and the larger height is taken.
                if ((z - t.a.z) * (t.a.x - t.c.x) - (x - t.a.x) * (t.a.z - t.c.z) > 0.0f ||
                    (t.b.x - t.a.x) * (z - t.b.z) - (t.b.z - t.a.z) * (x - t.b.x) > 0.0f ||
                    (t.c.x - t.b.x) * (z - t.c.z) - (x - t.c.x) * (t.c.z - t.b.z) > 0.0f)
                    continue;
                // Solves the triangle's plane for y: a level plane with n = (0, 1, 0) and d = -2
                // gives a height of 2.
                highest = std::max(highest, (-t.n.x * x - t.n.z * z - t.d) / t.n.y);
            }
            benchmark::DoNotOptimize(highest);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
}

} // namespace

BENCHMARK(HeightMerel)->Name("GroundHeight1000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(HeightReference)->Name("GroundHeight1000/reference")->Unit(benchmark::kMicrosecond);
