#include "engine3d/core/PolyNormalIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using sealengine::CPolyNormalIndex;
using sealengine::SPolyNormal;

// The index a search of the list from its start gives.
std::int32_t SearchFromStart(std::vector<SPolyNormal>& list, const SPolyNormal& normal)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == normal)
            return static_cast<std::int32_t>(i);
    }
    list.push_back(normal);
    return static_cast<std::int32_t>(list.size() - 1);
}

// Every record twice, as the corners of a model may bring them: one vertex
// with more normals than a chain holds, keys and objects apart, zeros of
// both signs, NaN, and vertices outside the reserved range.
TEST(PolyNormalIndex, GivesTheIndicesOfASearchFromTheStart)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<SPolyNormal> queries;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 100; ++i)
            queries.push_back({{static_cast<float>(i), 1.0f, 0.0f}, 3, 0, i % 3});
        for (std::int32_t vertex : {0, 1, 2, 7, -1, 8, 1000})
            queries.push_back({{0.0f, pass == 0 ? 0.0f : -0.0f, 1.0f}, vertex, vertex % 2, 0});
        queries.push_back({{0.0f, 1.0f, 0.0f}, 3, 1, 0});
        queries.push_back({{kNaN, 1.0f, 0.0f}, 3, 0, 0});
        queries.push_back({{kNaN, 1.0f, 0.0f}, 5, 0, 0});
    }
    CPolyNormalIndex index;
    index.Reset(8);
    std::vector<SPolyNormal> normals;
    std::vector<SPolyNormal> expected;
    for (const SPolyNormal& query : queries) {
        const std::int32_t want = SearchFromStart(expected, query);
        EXPECT_EQ(index.Share(normals, query), want)
            << query.normal.x << " " << query.vertexIndex << " " << query.subMaterialKey;
    }
    EXPECT_EQ(normals.size(), expected.size());

    index.Reset(8);
    normals.clear();
    EXPECT_EQ(index.Share(normals, queries[0]), 0);
}

} // namespace
