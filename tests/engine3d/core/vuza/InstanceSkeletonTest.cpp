/*
 * Checks the targets, bones, bone physics and shapes of an instance through numbered script calls.
 * Instances are made with the walker model, which has three bones, or without a model, which gives
 * the answers for an instance that has no bones. What the calls set is compared with the
 * skeleton's own data, and a posed point with one worked out by hand. The last test closes the
 * circle: settings are changed, written to the model's file and read back through a second
 * instance.
 */
#include "engine3d/core/Skeleton.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"

#include <cmath>

namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
namespace archive = testsupport::instancearchive;

std::vector<float> Triple(const math3d::S3D& point)
{
    return {point.x, point.y, point.z};
}

// The size check guards the indexing of expected below. Being an ASSERT inside a helper, it ends
// this function alone; the calling test goes on.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-4f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

// An instance has 16 targets that start at -1. The loop also asks for index 16, one past the end,
// which reads -1 as well. Setting index 20 answers true but stores nothing, as the unchanged list
// shows, while a missing instance makes the setter answer false. Functions 65 to 67 answer 0 or
// false even on a live instance and leave target 15 alone.
TEST_F(InstanceLibraryTest, TargetsAndTheReservedRows)
{
    const int instance = Make(2);
    for (int index = 0; index <= 16; ++index)
        EXPECT_EQ(Call(69, {I(0), I(instance), I(index)}), Result::Int(-1)) << index;
    EXPECT_EQ(Call(68, {I(0), I(instance), I(20), I(5)}), Result::Bool(true));
    EXPECT_EQ(Instance(instance)->targets, std::vector<std::int32_t>(16, -1));
    EXPECT_EQ(Call(68, {I(0), I(instance), I(15), I(5)}), Result::Bool(true));
    EXPECT_EQ(Call(69, {I(0), I(instance), I(15)}), Result::Int(5));
    EXPECT_EQ(Call(68, {I(0), I(99), I(0), I(5)}), Result::Bool(false));
    EXPECT_EQ(Call(69, {I(0), I(99), I(0)}), Result::Int(-1));

    EXPECT_EQ(Call(65, {I(0), I(instance), I(1), I(2)}), Result::Float(0.0f));
    EXPECT_EQ(Call(66, {I(0), I(instance), I(1), I(2), F(3.0f)}), Result::Bool(false));
    EXPECT_EQ(Call(67, {I(0), I(instance)}), Result::Bool(false));
    EXPECT_EQ(Instance(instance)->targets[15], 5);
}

// Bone names and parents are the model's; a point through a posed bone
// lands where the bone's matrix and then the instance's placement put it.
TEST_F(InstanceLibraryTest, BonePointsGoThroughTheBoneAndThePlacement)
{
    SetThreadLoading(false);
    const int empty = Make(2);
    EXPECT_EQ(Call(72, {I(0), I(empty)}), Result::Int(0));
    EXPECT_EQ(CallString(73, {I(0), I(empty), I(0)}), "unset");
    EXPECT_EQ(CallFloats(76, {I(0), I(empty), I(0), F(1.0f), F(2.0f), F(3.0f)}, 3),
              (std::pair{Result::Bool(true), std::vector<float>{1.0f, 2.0f, 3.0f}}));

    const int walker = Make(2, archive::kWalker);
    EXPECT_EQ(Call(72, {I(0), I(walker)}), Result::Int(3));
    // Starts at 9 so that the -1 for bone 0 is seen to be written. The bones form a chain: the
    // parents read are -1, 0 and 1.
    const std::int32_t parent = m_caller.NewInt(9);
    for (int bone = 0; bone < 3; ++bone) {
        EXPECT_EQ(CallString(73, {I(0), I(walker), I(bone)}), "bone" + std::to_string(bone));
        EXPECT_EQ(Call(74, {I(0), I(walker), I(bone), m_caller.RefInt(parent)}), Result::Bool(true));
        EXPECT_EQ(m_caller.IntOf(parent), bone - 1);
    }
    Result outside;
    EXPECT_EQ(CallString(73, {I(0), I(walker), I(3)}, &outside), "unset");
    EXPECT_EQ(outside, Result::Bool(false));
    EXPECT_EQ(Call(74, {I(0), I(walker), I(-1), m_caller.RefInt(parent)}), Result::Bool(false));

    // Motion, frame and placement are all set before the clock starts, so the bone matrices and
    // the rotation read below belong to one and the same pose.
    ASSERT_EQ(Call(45, {I(0), I(walker), S("walk")}), Result::Bool(true));
    ASSERT_EQ(Call(50, {I(0), I(walker), F(7.0f)}), Result::Bool(true));
    ASSERT_EQ(Call(13, {I(0), I(walker), F(1.0f), F(-2.0f), F(0.5f)}), Result::Bool(true));
    ASSERT_EQ(Call(16, {I(0), I(walker), F(30.0f)}), Result::Bool(true));
    ASSERT_EQ(Call(24, {I(0), I(walker), F(2.0f)}), Result::Bool(true));
    StartClock();
    const std::shared_ptr<sealengine::CInstance> instance = Instance(walker);
    ASSERT_EQ(instance->GetSkeleton().GetMatrices().size(), 3u);
    // The reference: bone matrix, then scale, rotation and position by hand.
    const math3d::S3D point{0.25f, 0.5f, -1.0f};
    for (int bone = 0; bone < 3; ++bone) {
        const math3d::SMatrix& m = instance->GetSkeleton().GetMatrices()[static_cast<std::size_t>(bone)];
        const float p[3] = {point.x, point.y, point.z};
        float posed[3];
        // The point is a row vector multiplied from the left, so the bone's shift stands in row 3
        // of the matrix.
        for (int column = 0; column < 3; ++column)
            posed[column] = p[0] * m(0, column) + p[1] * m(1, column) + p[2] * m(2, column) + m(3, column);
        // Function 24 scaled x alone. The factor has to come before the rotation: afterwards it
        // would stretch along the world's x and not along the instance's own.
        posed[0] *= 2.0f;
        const math3d::SMatrix& r = instance->GetRotation();
        float world[3];
        for (int column = 0; column < 3; ++column)
            world[column] = posed[0] * r(0, column) + posed[1] * r(1, column) + posed[2] * r(2, column);
        const auto moved = CallFloats(76, {I(0), I(walker), I(bone), F(point.x), F(point.y), F(point.z)}, 3);
        EXPECT_EQ(moved.first, Result::Bool(true));
        ExpectNear(moved.second, {world[0] + 1.0f, world[1] - 2.0f, world[2] + 0.5f});
    }
    // A bone outside: the point as it was.
    EXPECT_EQ(CallFloats(76, {I(0), I(walker), I(3), F(1.0f), F(2.0f), F(3.0f)}, 3),
              (std::pair{Result::Bool(true), std::vector<float>{1.0f, 2.0f, 3.0f}}));
    // Bone 1's own turn at frame 7: (7 + 1) x 2 degrees about z.
    const auto angle = CallFloats(80, {I(0), I(walker), I(1)}, 3);
    EXPECT_EQ(angle.first, Result::Bool(true));
    ExpectNear(angle.second, {0.0f, 0.0f, 16.0f}, 1e-3f);
}

// The settings of the BON file read through 78 to 90, and set there reach
// the skeleton; outside a bone nothing is read or set.
TEST_F(InstanceLibraryTest, BoneSettingsReachTheSkeleton)
{
    SetThreadLoading(false);
    const int walker = Make(2, archive::kWalker);
    // Looks the bone up again on each call and returns a copy of its settings, so the checks after
    // the setters see the new values.
    const auto physics = [&](int bone) { return Instance(walker)->GetSkeleton().GetBones()[std::size_t(bone)].physics; };
    EXPECT_EQ(Call(78, {I(0), I(walker), I(0)}), Result::Bool(false));
    EXPECT_EQ(Call(78, {I(0), I(walker), I(2)}), Result::Bool(true));
    EXPECT_EQ(Call(88, {I(0), I(walker), I(2)}), Result::Float(2.0f));
    EXPECT_EQ(Call(89, {I(0), I(walker), I(2)}), Result::Float(0.25f));
    // The defaults of a bone the file leaves alone.
    EXPECT_EQ(Call(88, {I(0), I(walker), I(0)}), Result::Float(1.0f));
    EXPECT_EQ(Call(89, {I(0), I(walker), I(0)}), Result::Float(0.5f));
    EXPECT_EQ(Call(90, {I(0), I(walker), I(0)}), Result::Float(0.2f));
    ExpectNear(CallFloats(81, {I(0), I(walker), I(0)}, 3).second, {-180.0f, -180.0f, -180.0f});

    // Bone 0 started with physics off and default values, so what is read from here on comes from
    // these calls. The distinct numbers for minimum, maximum, mass, damping and push factor would
    // reveal a setter that writes the wrong field.
    EXPECT_EQ(Call(79, {I(0), I(walker), I(0), B(true)}), Result::Bool(true));
    EXPECT_EQ(Call(83, {I(0), I(walker), I(0), F(-10.0f), F(-20.0f), F(-30.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(84, {I(0), I(walker), I(0), F(10.0f), F(20.0f), F(30.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(85, {I(0), I(walker), I(0), F(3.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(86, {I(0), I(walker), I(0), F(0.75f)}), Result::Bool(true));
    EXPECT_EQ(Call(87, {I(0), I(walker), I(0), F(0.6f)}), Result::Bool(true));
    EXPECT_TRUE(physics(0).enabled);
    EXPECT_EQ(Triple(physics(0).minAngles), (std::vector<float>{-10.0f, -20.0f, -30.0f}));
    EXPECT_EQ(Triple(physics(0).maxAngles), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(std::vector<float>({physics(0).mass, physics(0).damping, physics(0).pushFactor}),
              std::vector<float>({3.0f, 0.75f, 0.6f}));
    EXPECT_EQ(Call(78, {I(0), I(walker), I(0)}), Result::Bool(true));
    ExpectNear(CallFloats(82, {I(0), I(walker), I(0)}, 3).second, {10.0f, 20.0f, 30.0f});
    EXPECT_EQ(Call(90, {I(0), I(walker), I(0)}), Result::Float(0.6f));

    // Outside the bones, and an instance without any.
    const int empty = Make(2);
    // One past the last bone, a negative number, and bone 0 of an instance that has none. The mass
    // reads 0 here, unlike the default of 1, and the float references keep the -9 they held before
    // the call.
    for (const auto& [instance, bone] : {std::pair{walker, 3}, std::pair{walker, -1}, std::pair{empty, 0}}) {
        EXPECT_EQ(Call(79, {I(0), I(instance), I(bone), B(true)}), Result::Bool(false));
        EXPECT_EQ(Call(85, {I(0), I(instance), I(bone), F(3.0f)}), Result::Bool(false));
        EXPECT_EQ(Call(88, {I(0), I(instance), I(bone)}), Result::Float(0.0f));
        EXPECT_EQ(CallFloats(81, {I(0), I(instance), I(bone)}, 3),
                  (std::pair{Result::Bool(false), std::vector<float>{-9, -9, -9}}));
        EXPECT_EQ(CallFloats(80, {I(0), I(instance), I(bone)}, 3).first, Result::Bool(false));
    }
}

// Shapes are added with their defaults, set, read and removed; 77 writes
// them with the bone settings to the model's BON file, which the next
// load of the model reads.
TEST_F(InstanceLibraryTest, ShapesAndSettingsGoToTheBONFile)
{
    SetThreadLoading(false);
    const int walker = Make(2, archive::kWalker);
    EXPECT_EQ(Call(91, {I(0), I(walker)}), Result::Int(1));
    EXPECT_EQ(Call(96, {I(0), I(walker), I(0)}), Result::Int(1));
    EXPECT_EQ(Call(95, {I(0), I(walker), I(0)}), Result::Float(0.1f));
    // New shapes go to the end: the count rises from 1 to 3, and the last one reads -1 through 96
    // where the file's shape reads 1.
    for (int added = 0; added < 2; ++added)
        EXPECT_EQ(Call(102, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Call(91, {I(0), I(walker)}), Result::Int(3));
    EXPECT_EQ(Call(92, {I(0), I(walker), I(2)}), Result::Int(0));
    EXPECT_EQ(Call(96, {I(0), I(walker), I(2)}), Result::Int(-1));
    // The edits go to shape 1, the first of the two added. Once shape 0 is removed it stands at
    // index 0, where the reads expect all its values together, so a removal that moved just part
    // of a shape would fail.
    EXPECT_EQ(Call(97, {I(0), I(walker), I(1), I(1)}), Result::Bool(true));
    EXPECT_EQ(Call(98, {I(0), I(walker), I(1), F(1.0f), F(2.0f), F(3.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(99, {I(0), I(walker), I(1), F(4.0f), F(5.0f), F(6.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(100, {I(0), I(walker), I(1), F(0.3f)}), Result::Bool(true));
    EXPECT_EQ(Call(101, {I(0), I(walker), I(1), I(2)}), Result::Bool(true));
    // Removing the first moves the others down.
    EXPECT_EQ(Call(103, {I(0), I(walker), I(0)}), Result::Bool(true));
    EXPECT_EQ(Call(91, {I(0), I(walker)}), Result::Int(2));
    EXPECT_EQ(Call(92, {I(0), I(walker), I(0)}), Result::Int(1));
    EXPECT_EQ(CallFloats(93, {I(0), I(walker), I(0)}, 3),
              (std::pair{Result::Bool(true), std::vector<float>{1.0f, 2.0f, 3.0f}}));
    EXPECT_EQ(CallFloats(94, {I(0), I(walker), I(0)}, 3),
              (std::pair{Result::Bool(true), std::vector<float>{4.0f, 5.0f, 6.0f}}));
    EXPECT_EQ(Call(95, {I(0), I(walker), I(0)}), Result::Float(0.3f));
    EXPECT_EQ(Call(96, {I(0), I(walker), I(0)}), Result::Int(2));
    // Outside the list.
    EXPECT_EQ(Call(92, {I(0), I(walker), I(2)}), Result::Int(-1));
    EXPECT_EQ(Call(95, {I(0), I(walker), I(-1)}), Result::Float(0.0f));
    EXPECT_EQ(CallFloats(93, {I(0), I(walker), I(2)}, 3).first, Result::Bool(false));
    EXPECT_EQ(Call(100, {I(0), I(walker), I(2), F(1.0f)}), Result::Bool(false));
    EXPECT_EQ(Call(103, {I(0), I(walker), I(2)}), Result::Bool(false));
    EXPECT_EQ(Call(91, {I(0), I(99)}), Result::Int(0));

    // Gives the file a changed bone setting to carry besides the shapes; the reload below looks
    // for this 0.75.
    EXPECT_EQ(Call(86, {I(0), I(walker), I(1), F(0.75f)}), Result::Bool(true));
    // Nothing to write without a model.
    EXPECT_EQ(Call(77, {I(0), I(Make(2))}), Result::Bool(false));
    m_frame->Folder().MakeHostFolder("DebugData/01_First/3D/chara/walker");
    ASSERT_EQ(Call(77, {I(0), I(walker)}), Result::Bool(true));
    // Made after the write, so its skeleton shows what was saved. The enabled physics of bone 2
    // was there from the start and has to survive the rewrite. Of the two shapes, the first has
    // the edited 0.3 and the second still the -1 it was added with.
    const int again = Make(2, archive::kWalker);
    const sealengine::CSkeleton& skeleton = Instance(again)->GetSkeleton();
    EXPECT_EQ(skeleton.GetBones()[1].physics.damping, 0.75f);
    EXPECT_TRUE(skeleton.GetBones()[2].physics.enabled);
    ASSERT_EQ(Call(91, {I(0), I(again)}), Result::Int(2));
    EXPECT_EQ(Call(95, {I(0), I(again), I(0)}), Result::Float(0.3f));
    EXPECT_EQ(Call(96, {I(0), I(again), I(1)}), Result::Int(-1));
}

} // namespace
