/*
 * Checks what a layer can tell about its ground: floor heights (216), moves held back by walls
 * (217), picks under a pixel (218) and path searches (219) with their two readers (220 and 221).
 * The fixture puts one room into layer 0 and a camera above it; its helpers turn points into
 * library calls and the outputs back into points. The readers give what the last search left in
 * the layer, so 219 has to run before them, and a failed search leaves them empty.
 */
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"
#include "vm/tarnvm/ArrayPage.h"

#include <limits>

namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
namespace archive = testsupport::instancearchive;

// A NaN compares false with every number, so a range check written the wrong way round would let
// it through. The height, move and path functions must answer false when given one.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Layer 0 holds the room: the floor from (0, 0, 0) to (4, 0, 4) and the
// step from x = 4 to 5 at height 0.5; the camera looks down on it.
class LayerGroundTest : public InstanceLibraryTest {
protected:
    void SetUp() override
    {
        InstanceLibraryTest::SetUp();
        // Comes before the room is made, so that the room is not loaded on a thread and the tests
        // can query its ground straight away.
        SetThreadLoading(false);
        m_room = Make(1, archive::kRoom);
        // The viewport and the projection get the same 64 by 48, so the pixels a pick can take run
        // from 0 to 63 and from 0 to 47.
        ASSERT_EQ(Call(181, {I(0), I(0), I(0), I(64), I(48)}), Result::Bool(true));
        ASSERT_EQ(Call(182, {I(0), F(64), F(48), F(0.5f), F(100), F(60)}), Result::Bool(true));
        ASSERT_EQ(Call(133, {I(0), F(2.5f), F(6), F(-3)}), Result::Bool(true));
        ASSERT_EQ(Call(135, {I(0), F(-50)}), Result::Bool(true));
    }
    std::pair<Result, std::vector<float>> Height(float x, float z) { return CallFloats(216, {I(0), F(x), F(z)}, 1); }
    std::pair<Result, std::vector<float>> Move(const math3d::S3D& from, const math3d::S3D& to, float radius)
    {
        return CallFloats(217, {I(0), F(from.x), F(from.y), F(from.z), F(to.x), F(to.y), F(to.z), F(radius)}, 3);
    }
    // Answers only whether a path was found; the points stay with the layer until 220 or 221
    // copies them out.
    Result FindPath(const math3d::S3D& from, const math3d::S3D& to)
    {
        return Call(219, {I(0), F(from.x), F(from.y), F(from.z), F(to.x), F(to.y), F(to.z)});
    }
    // The three arrays 220 or 221 fill, as points.
    std::vector<math3d::S3D> Path(unsigned number, Result* result = nullptr)
    {
        std::int32_t arrays[3];
        for (std::int32_t& array : arrays) {
            array = m_caller.NewArray(tarnvm::typecode::Float);
            // Each array starts with seven elements, so the library has to set the size itself: an
            // empty path must come back as 0 points, not as seven old ones.
            m_caller.Table().GetArrayPage(array)->Alloc(7);
        }
        const Result answer = Call(number, {I(0), m_caller.RefArray(arrays[0]), m_caller.RefArray(arrays[1]),
                                            m_caller.RefArray(arrays[2])});
        if (result)
            *result = answer;
        std::vector<math3d::S3D> points;
        tarnvm::CArrayPage* x = m_caller.Table().GetArrayPage(arrays[0]);
        tarnvm::CArrayPage* y = m_caller.Table().GetArrayPage(arrays[1]);
        tarnvm::CArrayPage* z = m_caller.Table().GetArrayPage(arrays[2]);
        // EXPECT and not ASSERT, because ASSERT can be used only in a function that returns void.
        EXPECT_EQ(x->GetCount(), y->GetCount());
        EXPECT_EQ(x->GetCount(), z->GetCount());
        for (int i = 0; i < x->GetCount(); ++i)
            points.push_back({*x->GetFloatPtr(i), *y->GetFloatPtr(i), *z->GetFloatPtr(i)});
        return points;
    }

    int m_room = -1;
};

// The outputs hold -9 before a call, so finding it afterwards shows that a refused call wrote
// nothing.
const std::vector<float> kUntouched{-9.0f};
const std::vector<float> kUntouchedPoint{-9.0f, -9.0f, -9.0f};

TEST_F(LayerGroundTest, FloorHeightsAreTheHighestFloorOverThePoint)
{
    EXPECT_EQ(Height(2.0f, 2.0f), (std::pair{Result::Bool(true), std::vector<float>{0.0f}}));
    EXPECT_EQ(Height(4.5f, 1.0f), (std::pair{Result::Bool(true), std::vector<float>{0.5f}}));
    // On the edge the floor and the step share: the step.
    EXPECT_EQ(Height(4.0f, 2.5f), (std::pair{Result::Bool(true), std::vector<float>{0.5f}}));
    // x at the grid's largest x is past its last column; beside the grid;
    // coordinates that are no numbers.
    for (const auto& [x, z] : {std::pair{5.0f, 2.0f}, std::pair{-0.5f, 2.0f}, std::pair{2.0f, 4.5f},
                               std::pair{kNaN, 2.0f}, std::pair{2.0f, kInfinity}})
        EXPECT_EQ(Height(x, z), (std::pair{Result::Bool(false), kUntouched})) << x << " " << z;
    EXPECT_EQ(CallFloats(216, {I(5), F(2.0f), F(2.0f)}, 1), (std::pair{Result::Bool(false), kUntouched}));
    // A layer without ground.
    ASSERT_EQ(App().CreateLayer(), 1);
    EXPECT_EQ(CallFloats(216, {I(1), F(2.0f), F(2.0f)}, 1), (std::pair{Result::Bool(false), kUntouched}));
    EXPECT_EQ(CallFloats(217, {I(1), F(2), F(0), F(2), F(2), F(0), F(3), F(0.1f)}, 3),
              (std::pair{Result::Bool(false), kUntouchedPoint}));
}

TEST_F(LayerGroundTest, MovesStopAtTheWallsAndStandOnTheFloor)
{
    // Inside: the end point on the floor.
    auto moved = Move({1.0f, 3.0f, 1.0f}, {2.0f, 3.0f, 3.0f}, 0.25f);
    ASSERT_EQ(moved.first, Result::Bool(true));
    EXPECT_NEAR(moved.second[0], 2.0f, 1e-5f);
    // Start and end were both given at height 3, so the 0 is the height of the floor and not the
    // one asked for.
    EXPECT_EQ(moved.second[1], 0.0f);
    EXPECT_NEAR(moved.second[2], 3.0f, 1e-5f);
    // Towards the wall at z = 0: stopped the radius inside it.
    moved = Move({2.0f, 0.0f, 2.0f}, {2.0f, 0.0f, -3.0f}, 0.25f);
    ASSERT_EQ(moved.first, Result::Bool(true));
    EXPECT_NEAR(moved.second[0], 2.0f, 1e-4f);
    EXPECT_EQ(moved.second[1], 0.0f);
    // The wall is at z = 0 and the radius is 0.25, so the centre stops at z = 0.25 although -3 was
    // asked for. Moving straight at the wall, it does not slide, and x stays 2.
    EXPECT_NEAR(moved.second[2], 0.25f, 1e-4f);
    // A start, an end or a radius that is no number.
    for (const auto& [from, to, radius] :
         {std::tuple{math3d::S3D{kNaN, 0, 2}, math3d::S3D{2, 0, 3}, 0.25f},
          std::tuple{math3d::S3D{2, 0, 2}, math3d::S3D{2, kInfinity, 3}, 0.25f},
          std::tuple{math3d::S3D{2, 0, 2}, math3d::S3D{2, 0, 3}, kNaN}})
        EXPECT_EQ(Move(from, to, radius), (std::pair{Result::Bool(false), kUntouchedPoint}));
}

TEST_F(LayerGroundTest, PicksFindTheFloorUnderThePixel)
{
    const std::int32_t x = m_caller.NewInt(-1);
    const std::int32_t y = m_caller.NewInt(-1);
    ASSERT_EQ(Call(222, {I(0), F(3), F(0), F(2), m_caller.RefInt(x), m_caller.RefInt(y)}), Result::Bool(true));
    const auto hit = CallFloats(218, {I(0), I(m_caller.IntOf(x)), I(m_caller.IntOf(y))}, 3);
    ASSERT_EQ(hit.first, Result::Bool(true));
    // 222 gives whole pixels, so the way back through 218 meets the floor near the point and not
    // exactly on it; x and z are allowed 0.15. The height needs no such room, as the floor is flat
    // there.
    EXPECT_NEAR(hit.second[0], 3.0f, 0.15f);
    EXPECT_NEAR(hit.second[1], 0.0f, 1e-4f);
    EXPECT_NEAR(hit.second[2], 2.0f, 0.15f);
    // One pixel left of the viewport, then the first column and the first row past it.
    for (const auto& [px, py] : {std::pair{-1, 10}, std::pair{64, 10}, std::pair{10, 48}})
        EXPECT_EQ(CallFloats(218, {I(0), I(px), I(py)}, 3), (std::pair{Result::Bool(false), kUntouchedPoint}));
}

TEST_F(LayerGroundTest, PathsRunFromTheStartAndEmptyAfterAFailedSearch)
{
    Result result;
    EXPECT_TRUE(Path(220, &result).empty()) << "no search yet";
    // Having no path to give is not a failure: the reader answers true and sets the arrays to no
    // points.
    EXPECT_EQ(result, Result::Bool(true));

    const math3d::S3D start{0.5f, 0.0f, 0.5f};
    ASSERT_EQ(FindPath(start, {3.5f, 0.0f, 3.25f}), Result::Bool(true));
    const std::vector<math3d::S3D> raw = Path(220, &result);
    EXPECT_EQ(result, Result::Bool(true));
    const std::vector<math3d::S3D> smooth = Path(221, &result);
    EXPECT_EQ(result, Result::Bool(true));
    ASSERT_GE(raw.size(), 2u);
    EXPECT_NEAR(raw.front().x, start.x, 1e-5f);
    EXPECT_NEAR(raw.front().z, start.z, 1e-5f);
    // The path ends at the very point asked for, not at the middle of some grid cell near it.
    EXPECT_NEAR(raw.back().x, 3.5f, 1e-5f);
    EXPECT_NEAR(raw.back().z, 3.25f, 1e-5f);
    EXPECT_GE(smooth.size(), 2u);
    EXPECT_LE(smooth.size(), raw.size());

    // An int array takes no point.
    const std::int32_t ints = m_caller.NewArray(tarnvm::typecode::Int);
    const std::int32_t floats = m_caller.NewArray(tarnvm::typecode::Float);
    // One array of the wrong kind is enough to fail the call, even though the other two could take
    // the points.
    EXPECT_EQ(Call(220, {I(0), m_caller.RefArray(floats), m_caller.RefArray(ints), m_caller.RefArray(floats)}),
              Result::Bool(false));
    EXPECT_EQ(Call(220, {I(9), m_caller.RefArray(floats), m_caller.RefArray(floats), m_caller.RefArray(floats)}),
              Result::Bool(false));

    // From off the floor: no path, both lists empty.
    EXPECT_EQ(FindPath({-3.0f, 0.0f, 1.0f}, {3.5f, 0.0f, 3.25f}), Result::Bool(false));
    // The path found earlier must not outlive the failed search, or a caller that ignores the
    // answer would walk the old one.
    EXPECT_TRUE(Path(220).empty());
    EXPECT_TRUE(Path(221).empty());
    EXPECT_EQ(FindPath({kNaN, 0.0f, 1.0f}, {3.5f, 0.0f, 3.25f}), Result::Bool(false));
}

} // namespace
