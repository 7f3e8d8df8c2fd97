/*
 * Calls instance functions of the script library by number and checks what they leave behind. A
 * call names layer 0 and an instance first, then the function's own arguments. The answer is
 * compared with an expected result, and the stored state is read back a second way, through float
 * references or from the CInstance itself. Plain settings come first, then the rotation matrix
 * made from three angles, then the ground found by the scene's detection, which is queried after
 * waiting for the worker.
 */
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"

#include <cmath>
#include <limits>

namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
using sealengine::kVuzaFunctions;
namespace archive = testsupport::instancearchive;

// What each setter stores, as its getter and the instance's own field read
// it back, and the edges of the index arguments.
TEST_F(InstanceLibraryTest, SettersStoreWhatTheGettersAndTheViewsRead)
{
    // Function 5 takes the second instance away again, so its number is still known but has
    // nothing behind it; the reads after the loop show the fallback answers.
    const int n = Make(1);
    const int gone = Make(1);
    ASSERT_EQ(Call(5, {I(0), I(gone)}), Result::Bool(true));
    struct SStep {
        unsigned number;
        std::vector<tarnvm::CHLLArg> arguments;
        Result expected;
    };
    // The steps run in order on one instance, so a read depends on the writes above it: 22 still
    // finds 1 because 24 and 26 changed the other scales, and 120 finds 0.1 until 121 stores 0.5.
    // Functions 27 and 28 take index 3 and refuse 4; 43 takes 2 and refuses 3.
    const SStep steps[] = {
        {13, {F(1), F(2), F(3)}, Result::Bool(true)},
        {15, {F(90)}, Result::Bool(true)},
        {24, {F(2)}, Result::Bool(true)},
        {26, {F(4)}, Result::Bool(true)},
        {22, {}, Result::Float(1.0f)},
        {23, {}, Result::Float(4.0f)},
        {27, {I(3), F(1), F(2), F(3)}, Result::Bool(true)},
        {27, {I(4), F(1), F(2), F(3)}, Result::Bool(false)},
        {27, {I(-1), F(1), F(2), F(3)}, Result::Bool(false)},
        {28, {I(3), F(0.5f), F(0.25f)}, Result::Bool(true)},
        {28, {I(4), F(0.5f), F(0.25f)}, Result::Bool(false)},
        {29, {F(0.5f), F(0.25f), F(0.125f)}, Result::Bool(true)},
        {31, {F(0.1f), F(0.2f), F(0.3f)}, Result::Bool(true)},
        {33, {F(0.75f)}, Result::Bool(true)},
        {35, {F(0.5f)}, Result::Bool(true)},
        {37, {B(false)}, Result::Bool(true)},
        {40, {}, Result::Bool(false)},
        {38, {B(true)}, Result::Bool(true)},
        {41, {}, Result::Bool(true)},
        {39, {B(true)}, Result::Bool(true)},
        {42, {}, Result::Bool(true)},
        {43, {I(2), I(5)}, Result::Bool(true)},
        {43, {I(3), I(5)}, Result::Bool(false)},
        {43, {I(-1), I(5)}, Result::Bool(false)},
        {120, {}, Result::Float(0.1f)},
        {121, {F(0.5f)}, Result::Bool(true)},
        {120, {}, Result::Float(0.5f)},
        {126, {}, Result::Bool(false)},
        {127, {B(true)}, Result::Bool(true)},
        {126, {}, Result::Bool(true)},
    };
    // A step lists just its own arguments; the layer and instance numbers go in front here. The
    // function table is indexed by the same number, which puts the function's name into a failure
    // message.
    for (const SStep& step : steps) {
        std::vector<tarnvm::CHLLArg> arguments{I(0), I(n)};
        for (const tarnvm::CHLLArg& argument : step.arguments)
            arguments.push_back(argument);
        EXPECT_EQ(Call(step.number, std::move(arguments)), step.expected) << kVuzaFunctions[step.number].name;
    }
    EXPECT_EQ(Call(21, {I(0), I(gone)}), Result::Float(1.0f));
    EXPECT_EQ(Call(120, {I(0), I(gone)}), Result::Float(0.0f));

    EXPECT_EQ(CallFloats(14, {I(0), I(n)}, 3).second, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(CallFloats(18, {I(0), I(n)}, 1).second, std::vector<float>{90});
    EXPECT_EQ(CallFloats(19, {I(0), I(n)}, 1).second, std::vector<float>{0});
    EXPECT_EQ(CallFloats(30, {I(0), I(n)}, 3).second, (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(CallFloats(32, {I(0), I(n)}, 3).second, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(CallFloats(34, {I(0), I(n)}, 1).second, std::vector<float>{0.75f});
    EXPECT_EQ(CallFloats(36, {I(0), I(n)}, 1).second, std::vector<float>{0.5f});
    // The variable starts at -9 so that a value read is seen to be written. Switch 0 was not set
    // and reads 1, switch 2 reads the 5 stored by 43, and the refused index 3 leaves that 5 in
    // place.
    const std::int32_t option = m_caller.NewInt(-9);
    EXPECT_EQ(Call(44, {I(0), I(n), I(0), m_caller.RefInt(option)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntOf(option), 1);
    EXPECT_EQ(Call(44, {I(0), I(n), I(2), m_caller.RefInt(option)}), Result::Bool(true));
    EXPECT_EQ(m_caller.IntOf(option), 5);
    EXPECT_EQ(Call(44, {I(0), I(n), I(3), m_caller.RefInt(option)}), Result::Bool(false));
    EXPECT_EQ(m_caller.IntOf(option), 5);

    const sealengine::CInstance& instance = *Instance(n);
    EXPECT_EQ(instance.scale.x, 2.0f);
    EXPECT_EQ(instance.corners[3].z, 3.0f);
    EXPECT_EQ(instance.uvs[3], (std::pair{0.5f, 0.25f}));
    EXPECT_EQ(instance.diffuse.w, 1.0f);
    EXPECT_EQ(instance.ambient.z, 0.3f);
    EXPECT_EQ(instance.ambient.w, 0.0f);
    EXPECT_EQ(instance.alpha, 0.75f);
    EXPECT_EQ(instance.greyScale, 0.5f);
    EXPECT_FALSE(instance.visible);
    EXPECT_TRUE(instance.receivesShadow);
    EXPECT_TRUE(instance.castsShadow);
    EXPECT_EQ(instance.switches, (std::vector<std::int32_t>{1, 1, 5}));
    EXPECT_EQ(instance.GetBoundingMargin(), 0.5f);
    EXPECT_TRUE(instance.userFlag);
}

// Angle x of 90 turns about y, as the rows of the rotation formula say; an
// equal angle leaves the matrix alone.
TEST_F(InstanceLibraryTest, AnglesMakeTheRotationOfTheFormula)
{
    const int n = Make(1);
    // Gives the nine entries row by row from angles in degrees. For (90, 0, 0) the cosine of x is
    // 0 and its sine 1, so the rows come out as (0, 0, -1), (0, 1, 0) and (1, 0, 0), up to float
    // rounding.
    const auto rotation = [](float ax, float ay, float az) {
        const float r = 3.14159265f / 180.0f;
        const float cx = std::cos(ax * r), sx = std::sin(ax * r);
        const float cy = std::cos(ay * r), sy = std::sin(ay * r);
        const float cz = std::cos(az * r), sz = std::sin(az * r);
        return std::vector<float>{cz * cx - sy * sx * sz, sy * sx * cz + sz * cx, -cy * sx,
                                  -sz * cy,               cz * cy,               sy,
                                  sy * cx * sz + cz * sx, sz * sx - sy * cx * cz, cy * cx};
    };
    const auto matrix = [&] {
        const math3d::SMatrix& m = Instance(n)->GetRotation();
        std::vector<float> rows;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rows.push_back(m(row, column));
        return rows;
    };
    // The loop runs over the expected values, so actual must hold at least as many. The tolerance
    // is needed because the float cosine of 90 degrees is not exactly 0.
    const auto expectNear = [](const std::vector<float>& actual, const std::vector<float>& expected) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
    };
    ASSERT_EQ(Call(15, {I(0), I(n), F(90)}), Result::Bool(true));
    expectNear(matrix(), rotation(90, 0, 0));
    ASSERT_EQ(Call(16, {I(0), I(n), F(30)}), Result::Bool(true));
    ASSERT_EQ(Call(17, {I(0), I(n), F(-45)}), Result::Bool(true));
    expectNear(matrix(), rotation(90, 30, -45));
    EXPECT_EQ(CallFloats(20, {I(0), I(n)}, 1).second, std::vector<float>{-45});
    // Scribbled on, the matrix stays as it is when the angle does not change.
    const_cast<math3d::SMatrix&>(Instance(n)->GetRotation())(3, 3) = 7.0f;
    ASSERT_EQ(Call(16, {I(0), I(n), F(30)}), Result::Bool(true));
    EXPECT_EQ(Instance(n)->GetRotation()(3, 3), 7.0f);
}

// A position that is no number would make no cell of the ground: refused,
// the old one kept. Without a model nothing reaches the ground.
TEST_F(InstanceLibraryTest, PositionsMoveTheGroundOnlyWhenFinite)
{
    SetThreadLoading(false);
    const int ground = Make(1, archive::kGround);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The ground's height under (x, z), as a move on the spot finds it.
    const auto floor = [&](float x, float z) {
        // All three point arguments are this one variable, and the height is read back from its y.
        // As y begins at 0, the flag is what tells ground at height 0 from no ground.
        math3d::S3D at{x, 0, z};
        const bool found = Scene(0).GetDetection().Move(0.1f, at, at, at);
        return std::pair{Result::Bool(found), std::vector<float>{at.y}};
    };
    WaitForWorker();
    ASSERT_EQ(floor(1, 1), (std::pair{Result::Bool(true), std::vector<float>{0}}));
    // Moved by (10, 2, 0), the ground has its own point (1, 1) under (11, 1), and the height there
    // goes from 0 to 2.
    ASSERT_EQ(Call(13, {I(0), I(ground), F(10), F(2), F(0)}), Result::Bool(true));
    WaitForWorker();
    EXPECT_EQ(floor(11, 1), (std::pair{Result::Bool(true), std::vector<float>{2}}));
    // One coordinate is bad at a time and the other two are 0, so a partly stored position would
    // show a 0 in place of the 10 or the 2.
    for (const auto& [x, y, z] : {std::tuple{nan, 0.0f, 0.0f}, std::tuple{0.0f, infinity, 0.0f},
                                  std::tuple{0.0f, 0.0f, -infinity}}) {
        EXPECT_EQ(Call(13, {I(0), I(ground), F(x), F(y), F(z)}), Result::Bool(false));
        EXPECT_EQ(CallFloats(14, {I(0), I(ground)}, 3).second, (std::vector<float>{10, 2, 0}));
    }
    const int empty = Make(1);
    EXPECT_EQ(Call(13, {I(0), I(empty), F(1), F(1), F(1)}), Result::Bool(true));
    WaitForWorker();
    EXPECT_EQ(floor(11, 1), (std::pair{Result::Bool(true), std::vector<float>{2}}));
    EXPECT_TRUE(Notices().empty());
}

} // namespace
