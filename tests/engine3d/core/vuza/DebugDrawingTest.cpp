/*
 * Checks the library functions that fill a line list with a model's bones and shapes, the easing
 * curve, and the two calls that apply definition texts again. The tests go through Call with a
 * function number and arguments, as a script would, then look at the instances behind the handles.
 * Setup leaves a line instance and a walker posed in its walk, and the drawing checks compare line
 * ends with points moved by that pose. The last tests cover a busy worker and an application that
 * has no layer yet.
 */
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"

#include <cmath>
#include <thread>

namespace {

using layertest::InstanceLibraryTest;
using layertest::LayerAppTest;
using layertest::Result;
using math3d::S3D;
namespace archive = testsupport::instancearchive;
namespace keys = sealengine::keys;

using layertest::kFalse;
using layertest::kTrue;

float Distance(const S3D& a, const S3D& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A line list and the walker posed at frame 7 of its walk.
class DebugDrawingFunctions : public InstanceLibraryTest {
protected:
    void SetUp() override
    {
        InstanceLibraryTest::SetUp();
        // This comes before the models are made, so that the calls right after can use them
        // without waiting for a worker.
        SetThreadLoading(false);
        m_lines = Make(9);
        m_walker = Make(2, archive::kWalker);
        ASSERT_EQ(Call(45, {I(0), I(m_walker), S("walk")}), kTrue);
        ASSERT_EQ(Call(50, {I(0), I(m_walker), F(7.0f)}), kTrue);
        StartClock();
        // The list starts with one line in it. Drawing the bones must then give 36 lines; 37 would
        // mean that it added to the list.
        ASSERT_EQ(Call(119, {I(0), I(m_lines), F(0), F(0), F(0), I(1), F(1), F(1), F(1), I(1)}), kTrue);
    }
    const std::vector<sealengine::SDebugLine>& Lines() { return Instance(m_lines)->debugLines; }
    // Moves a point from the bone's own space to where the current pose puts it; the empty point
    // gives the bone's origin.
    S3D BonePoint(int bone, const S3D& point) { return Instance(m_walker)->TransformByBone(point, bone); }

    int m_lines = -1;
    int m_walker = -1;
};

// Twelve lines a bone, replacing what the list held; a leaf bone 0.1 long,
// one bone marked twice in the first mark's colour.
TEST_F(DebugDrawingFunctions, BonesAreTwelveLinesEach)
{
    EXPECT_EQ(Call(128, {I(0), I(m_lines), I(m_walker), I(1), I(1)}), kTrue);
    ASSERT_EQ(Lines().size(), 36u);
    for (std::size_t i = 0; i < 36; ++i) {
        // Whole division turns a line number into its bone: 0 to 11 give 0, 12 to 23 give 1, 24 to
        // 35 give 2.
        const std::uint32_t colour = i / 12 == 1 ? 0x0000C0 : 0xC0C0C0;
        EXPECT_EQ(Lines()[i].startColour, colour) << i;
        EXPECT_EQ(Lines()[i].endColour, colour) << i;
    }
    for (int bone = 0; bone < 3; ++bone) {
        SCOPED_TRACE(bone);
        const auto& lines = Lines();
        const std::size_t first = static_cast<std::size_t>(bone) * 12;
        const S3D origin = BonePoint(bone, {});
        // The place of a line within its twelve is part of what is tested: number 4 starts at the
        // bone's origin and number 8 at its tip.
        EXPECT_NEAR(Distance(lines[first + 4].start, origin), 0.0f, 1e-6f);
        const S3D tip = lines[first + 8].start;
        // The bones form a chain, so a bone reaches to the origin of the next one. Bone 2 has no
        // next one and gets the fixed length.
        const float length = bone == 2 ? 0.1f : Distance(BonePoint(bone + 1, {}), origin);
        EXPECT_NEAR(Distance(tip, origin), length, 1e-5f);
        // The cross sits a quarter of the way, 0.01 to either side.
        EXPECT_NEAR(Distance(lines[first].start, lines[first + 2].start), 0.02f, 1e-5f);
    }
    EXPECT_EQ(Call(128, {I(0), I(m_lines), I(m_walker), I(0), I(2)}), kTrue);
    EXPECT_EQ(Lines()[0].startColour, 0x0000C0u);
    EXPECT_EQ(Lines()[24].startColour, 0xFF0000u);
    // No model to draw, or no line instance: false.
    EXPECT_EQ(Call(128, {I(0), I(m_lines), I(Make(2)), I(0), I(0)}), kFalse);
    EXPECT_EQ(Call(128, {I(0), I(99), I(m_walker), I(0), I(0)}), kFalse);
    // The failed calls must leave the earlier drawing in place.
    EXPECT_EQ(Lines().size(), 36u);
}

// The walker's sphere on bone 1 is 60 lines scaled by the line instance's
// x scale; a capsule 124; a shape of no bone none.
TEST_F(DebugDrawingFunctions, ShapesAreSphereOutlines)
{
    // The scale of 2 doubles the sphere on bone 1, whose outline is then expected 0.2 from its
    // centre.
    ASSERT_EQ(Call(24, {I(0), I(m_lines), F(2.0f)}), kTrue);
    EXPECT_EQ(Call(129, {I(0), I(m_lines), I(m_walker), I(0), I(-1)}), kTrue);
    ASSERT_EQ(Lines().size(), 60u);
    EXPECT_EQ(Lines()[0].startColour, 0x40FFFFu);
    const S3D centre = BonePoint(1, Instance(m_walker)->GetSkeleton().GetShapes()[0].pointA);
    EXPECT_NEAR(Distance(Lines()[0].start, centre), 0.2f, 1e-5f);

    // The pairs are a kind and a bone: a capsule on bone 2, a sphere with no bone, and a sphere on
    // bone 3, which a walker with bones 0 to 2 does not have. The last two must add no lines.
    for (const auto& [kind, bone] : {std::pair{1, 2}, std::pair{0, -1}, std::pair{0, 3}}) {
        ASSERT_EQ(Call(102, {I(0), I(m_walker)}), kTrue);
        // The new shape is the last one, so its index is the count less one.
        const int shape = Call(91, {I(0), I(m_walker)}).value - 1;
        ASSERT_EQ(Call(97, {I(0), I(m_walker), I(shape), I(kind)}), kTrue);
        ASSERT_EQ(Call(101, {I(0), I(m_walker), I(shape), I(bone)}), kTrue);
        ASSERT_EQ(Call(100, {I(0), I(m_walker), I(shape), F(0.05f)}), kTrue);
    }
    // Here -1 marks no shape first, and shape 1 is the second mark. Shape 0 therefore takes the
    // unmarked colour.
    EXPECT_EQ(Call(129, {I(0), I(m_lines), I(m_walker), I(-1), I(1)}), kTrue);
    ASSERT_EQ(Lines().size(), 60u + 124u);
    EXPECT_EQ(Lines()[0].startColour, 0xFF40FFu);
    EXPECT_EQ(Lines()[60].startColour, 0xFFFF40u);
    // The capsule's spheres keep their radius.
    const S3D end = BonePoint(2, Instance(m_walker)->GetSkeleton().GetShapes()[1].pointA);
    // The list's scale is still 2, and the distance is the plain 0.05 set above.
    EXPECT_NEAR(Distance(Lines()[60].start, end), 0.05f, 1e-5f);
    EXPECT_EQ(Call(129, {I(0), I(99), I(m_walker), I(0), I(0)}), kFalse);
}

TEST_F(DebugDrawingFunctions, EasingCurve)
{
    const auto ease = [&](float x1, float y1, float x2, float y2, float x) {
        const Result result = Call(253, {F(x1), F(y1), F(x2), F(y2), F(x)});
        EXPECT_EQ(result.type, 11);
        // The float comes back as raw bits in an integer field, so the bits are reinterpreted; a
        // conversion would give a huge number.
        return std::bit_cast<float>(result.value);
    };
    // With all control points at zero the input must come back exactly, hence the comparison
    // without a tolerance.
    EXPECT_EQ(ease(0, 0, 0, 0, 0.3f), 0.3f);
    for (const float x : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f})
        EXPECT_NEAR(ease(0.25f, 0.25f, 0.75f, 0.75f, x), x, 1e-4f) << x;
    // The end of a steep curve must be exactly 1, with no remainder from the approximation.
    EXPECT_EQ(ease(0.9f, 0.1f, 0.1f, 0.9f, 1.0f), 1.0f);
}

// Re-applied texts change what is cached, and what the next draw reads.
TEST_F(DebugDrawingFunctions, DefinitionsReapplyToCachedModelsAndMotions)
{
    const int hero = Make(1, archive::kHero);
    // The count before the change is the base for the check, so the test does not depend on how
    // many polygons the model has.
    const int polygons = Call(104, {I(0), I(hero)}).value;
    ASSERT_GT(polygons, 0);
    const std::string bothSides =
        std::string(keys::kMeshSettings) + "\n* \"\"\n** " + keys::kDoubleSided + " = 1\n";
    EXPECT_EQ(Call(254, {S(archive::kHero), S(bothSides)}), kTrue);
    // The hero made earlier shows the change without being loaded again: drawing both sides counts
    // each polygon twice.
    EXPECT_EQ(Call(104, {I(0), I(hero)}), Result::Int(2 * polygons));
    // A name with no cached model gives false.
    EXPECT_EQ(Call(254, {S("chara\\nobody"), S(bothSides)}), kFalse);

    const std::string tint = std::string(keys::kMotionAdditionalData) + "\n* walk\n** \"0\"\n*** " +
                             keys::kMeshDiffuseMultiply + "\n**** body = [0.5, 0.25, 1, 1]\n";
    EXPECT_EQ(Call(255, {S(archive::kWalker), S("walk"), S(tint)}), kTrue);
    // Read after the call, so that the test looks at the motion as the new text left it.
    const sealengine::CMotionData* walk = Instance(m_walker)->GetMotion()->Get();
    ASSERT_TRUE(walk);
    const auto track = walk->GetMeshDiffuseKeys().find("body");
    ASSERT_NE(track, walk->GetMeshDiffuseKeys().end());
    // The track has one key, at 0, and its value still holds at 3. The y part is the second number
    // of the text, 0.25.
    EXPECT_EQ(sealengine::GetVectorKeyOrOne(track->second, 3.0f).y, 0.25f);
    // The model is cached but has no such motion cached, and that alone makes the call fail.
    EXPECT_EQ(Call(255, {S(archive::kWalker), S("run"), S(tint)}), kFalse);
}

// A held worker job may read the cached model: the text waits for it.
TEST_F(DebugDrawingFunctions, ReapplyingWaitsUntilTheWorkerIsIdle)
{
    Make(1, archive::kHero);
    layertest::CWorkerGate* gate = HoldWorker();
    ASSERT_TRUE(App().GetWorker().IsBusy());
    // The call below blocks this thread while the worker is busy, so another thread has to open
    // the gate; opening it here after the call would never be reached. The checks hold whether the
    // gate opens before the call or during it.
    std::thread opener([gate] { gate->Open(); });
    const std::string scale = std::string(keys::kScale) + " = 2.0\n";
    EXPECT_EQ(Call(254, {S(archive::kHero), S(scale)}), kTrue);
    // The call may return only once the worker has finished, so it must be idle at this point.
    EXPECT_FALSE(App().GetWorker().IsBusy());
    // A thread must be joined before its object goes out of scope, or the program is terminated.
    opener.join();
}

// Before the first layer there is nothing to re-apply to.
TEST_F(LayerAppTest, ReapplyingNeedsALayer)
{
    // The strings come from the caller object directly because this fixture is the plain
    // application one. Both calls must answer false and not fail on the absent layer.
    EXPECT_EQ(Call(254, {m_caller.String("chara\\hero"), m_caller.String("x = 1\n")}), Result::Bool(false));
    EXPECT_EQ(Call(255, {m_caller.String("chara\\hero"), m_caller.String("walk"), m_caller.String("x = 1\n")}),
              Result::Bool(false));
}

} // namespace
