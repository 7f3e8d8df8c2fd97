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
// both signs, NaN, a vertex one corner alone uses, a vertex nobody noted,
// and vertices outside the index; with room for every record and with
// room that runs out halfway.
TEST(PolyNormalIndex, GivesTheIndicesOfASearchFromTheStart)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<SPolyNormal> queries;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 100; ++i)
            queries.push_back({{static_cast<float>(i), 1.0f, 0.0f}, 3, 0, i % 3});
        for (std::int32_t vertex : {0, 1, 2, 6, 7, -1, 8, 1000})
            queries.push_back({{0.0f, pass == 0 ? 0.0f : -0.0f, 1.0f}, vertex, vertex % 2, 0});
        queries.push_back({{0.0f, 1.0f, 0.0f}, 3, 1, 0});
        queries.push_back({{kNaN, 1.0f, 0.0f}, 3, 0, 0});
        queries.push_back({{kNaN, 1.0f, 0.0f}, 5, 0, 0});
    }
    queries.push_back({{0.0f, 0.0f, 0.0f}, 4, 0, 0});
    for (std::size_t room : {queries.size(), std::size_t{60}}) {
        CPolyNormalIndex index;
        index.Reset(8, room);
        for (const SPolyNormal& query : queries) {
            if (query.vertexIndex != 6)
                index.NoteCorner(query.vertexIndex);
        }
        std::vector<SPolyNormal> normals;
        std::vector<SPolyNormal> expected;
        for (const SPolyNormal& query : queries) {
            const std::int32_t want = SearchFromStart(expected, query);
            EXPECT_EQ(index.Share(normals, query), want)
                << room << ": " << query.normal.x << " " << query.vertexIndex << " " << query.subMaterialKey;
        }
        EXPECT_EQ(normals.size(), expected.size());

        // Back faces: the negated records, the zero normal of the vertex one
        // corner used among them, found again by a rebuilt index.
        index.Rebuild(normals, 8, expected.size());
        EXPECT_EQ(normals.size(), expected.size());
        for (std::size_t i = 0, front = expected.size(); i < front; ++i) {
            SPolyNormal negated = expected[i];
            negated.normal = {-negated.normal.x, -negated.normal.y, -negated.normal.z};
            const std::int32_t want = SearchFromStart(expected, negated);
            EXPECT_EQ(index.Share(normals, negated), want) << room << ": " << negated.vertexIndex;
        }
        EXPECT_EQ(normals.size(), expected.size());
    }
}

} // namespace
