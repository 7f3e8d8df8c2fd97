/*
 * Tests single instances: how the clock moves, what SetName and the motion loads bring in, how
 * failures are reported, and where bones, picks and collision lines end up. Loads run inline or on
 * the worker. Inline failures are collected as boxes and worker failures as queued reports, and
 * taking either empties the collection. The worker tests close a gate that holds file reads, so
 * that a job can be looked at while it runs or waits, and then open it and wait for the worker
 * before judging the result.
 */
#include "engine3d/core/LightParamList.h"
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/scene/InstanceTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/scene/InstanceFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace instancetest;
using sealengine::SMotionClock;
namespace texts = sealengine::texts;

using Instance = CInstanceFixture;

// Builds the expected text from the same format the instance uses, so a reworded message does not
// break the tests. The format must take exactly one string; messages with two names call
// FormatString directly.
std::string Said(const char* format, const std::string& name)
{
    return FormatString(format, name.c_str());
}

TEST(MotionClock, LoopsWrapPlayOnceStopsAndFramesStayInRange)
{
    // The clock's values are mode, frame, first and last frame, then first and last loop frame.
    // The mode and frame after them are what is expected after one step.
    struct SCase {
        const char* what;
        SMotionClock clock;
        float milliseconds;
        std::int32_t mode;
        float frame;
    };
    // At 30 frames a second, 100 ms are 3 frames.
    const SCase cases[] = {
        {"stopped", {0, 1, 0, 10, 0, 10}, 100, 0, 1},
        {"loop inside", {2, 1, 0, 10, 2, 8}, 100, 2, 4},
        {"loop wraps", {2, 7, 0, 10, 2, 8}, 100, 2, 4},
        {"empty loop range sits on loop first", {2, 7, 0, 10, 3, 3}, 100, 2, 3},
        {"play once stops exactly at the last frame", {1, 7, 0, 10, 0, 10}, 100, 0, 10},
        {"play once short of it goes on", {1, 6, 0, 10, 0, 10}, 100, 1, 9},
        {"past the last frame clamps", {1, 9, 0, 10, 0, 10}, 1000, 0, 10},
        {"below the first frame clamps", {1, 5, 4, 10, 0, 10}, -100, 1, 4},
    };
    // Worked through: the wrapping loop goes from 7 to 10, past its end at 8, and drops back by
    // the length of 6 to 4. Play once from 7 reaches 10 and changes to mode 0, while from 6 it
    // reaches 9 and keeps mode 1. A step of -100 ms takes 5 to 2, which clamps to the first frame,
    // 4, without stopping the clock.
    for (const SCase& c : cases) {
        SMotionClock clock = c.clock;
        sealengine::AdvanceMotionClock(clock, c.milliseconds, 30.0f);
        EXPECT_EQ(clock.mode, c.mode) << c.what;
        EXPECT_NEAR(clock.frame, c.frame, 1e-4f) << c.what;
    }
    // A stopped play-once clock stays where it stopped.
    SMotionClock stopped{1, 7, 0, 10, 0, 10};
    sealengine::AdvanceMotionClock(stopped, 100, 30.0f);
    // The second step is the one under test: the first has already put the clock into mode 0.
    sealengine::AdvanceMotionClock(stopped, 100, 30.0f);
    EXPECT_EQ(stopped.frame, 10.0f);
}

TEST_F(Instance, EachTypeLoadsWhatItsNameNames)
{
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    EXPECT_EQ(model->GetBoneCount(), 3);
    EXPECT_FALSE(model->IsLoading());
    // Kept to compare addresses: an unchanged pointer after the second SetName shows that the data
    // was not fetched anew.
    const sealengine::CPolyData* data = model->GetPolyData().Get();
    // The same name loads nothing, not even after the cache let it go.
    m_manager->PurgeCaches();
    EXPECT_TRUE(model->SetName(kHero));
    EXPECT_EQ(model->GetPolyData().Get(), data);

    // A line list has nothing to load, so SetName returns false but still stores the name. False
    // therefore does not always mean a failed load, and no box appears.
    const auto lines = Make(CInstance::kLineList);
    EXPECT_FALSE(lines->SetName("anything"));
    EXPECT_EQ(lines->GetName(), "anything");
    const auto empty = Make(CInstance::kEmpty);
    EXPECT_FALSE(empty->SetName("anything"));

    const auto light = Make(CInstance::kLightParams);
    ASSERT_TRUE(light->SetName("light\\day.litp"));
    ASSERT_NE(light->GetLightParams(), nullptr);
    EXPECT_EQ(light->GetLightParams()->Get(3), 0.5f);

    const auto effect = Make(CInstance::kParticleEffect);
    ASSERT_TRUE(effect->SetName("fx\\fire"));
    ASSERT_TRUE(effect->GetParticleEffect());
    std::int32_t first = 0, last = 0;
    // The clock takes its first and last frame from the effect, so the expected values are asked
    // of the effect. Only the loop range is given as fixed numbers.
    effect->GetParticleEffect()->GetFrameRange(first, last);
    const SMotionClock clock = effect->GetMotionClock();
    EXPECT_EQ(clock.firstFrame, static_cast<float>(first));
    EXPECT_EQ(clock.lastFrame, static_cast<float>(last));
    EXPECT_EQ(clock.loopFirstFrame, 2.0f);
    EXPECT_EQ(clock.loopLastFrame, 5.0f);

    // N.png, N[1].png, N[2].png: three (N[4] is past the gap). Numbered
    // pictures without the base one count nothing.
    const auto billboard = Make(CInstance::kBillboard);
    EXPECT_TRUE(billboard->SetName("bb\\three"));
    EXPECT_EQ(billboard->GetBillboardFrameCount(), 3);
    EXPECT_FALSE(billboard->SetName("bb\\headless"));
    // The failed name also replaces the count of 3 left by the name before it.
    EXPECT_EQ(billboard->GetBillboardFrameCount(), 0);
    EXPECT_TRUE(TakeBoxes().empty());
}

// An inline failure has to leave the instance as if it had no name. If the name stayed, the next
// SetName with it would take the resource as loaded and return true without trying.
TEST_F(Instance, InlineFailuresSayWhatFailedAndLeaveNoName)
{
    struct SCase {
        std::int32_t type;
        const char* name;
        std::string text;
    };
    const SCase cases[] = {
        {CInstance::kPolygonModel, "chara\\none", Said(texts::kPolyDataLoadFailed, "chara\\none")},
        {CInstance::kMotionModel, "chara\\bad", Said(texts::kSkeletonBuildFailed, "chara\\bad")},
        {CInstance::kLightParams, "light\\none", Said(texts::kLightParamsLoadFailed, "light\\none")},
        {CInstance::kParticleEffect, "fx\\none", Said(texts::kParticleEffectLoadFailed, "fx\\none")},
    };
    for (const SCase& c : cases) {
        const auto instance = Make(c.type);
        EXPECT_FALSE(instance->SetName(c.name)) << c.name;
        // Comparing the whole list also proves that one failure raises one box, not several.
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.text});
        EXPECT_FALSE(instance->IsLoading()) << c.name;
        EXPECT_TRUE(instance->GetName().empty()) << c.name;
        // Not a success the second time: the name loads again.
        EXPECT_FALSE(instance->SetName(c.name)) << c.name;
        EXPECT_EQ(TakeBoxes().size(), 1u) << c.name;
    }

    // Without a model there is nothing to move, so both motion loads fail with a text of their own
    // before any file matters: walk itself exists and loads further down.
    const auto model = Make(CInstance::kMotionModel);
    EXPECT_FALSE(model->LoadMotion("walk"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Said(texts::kMotionWithoutObject, "walk")});
    EXPECT_FALSE(model->LoadNextMotion("walk"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Said(texts::kNextMotionWithoutObject, "walk")});
    // With a model in place the same calls get as far as the file, and the texts now name both the
    // model and the motion.
    ASSERT_TRUE(model->SetName(kHero));
    EXPECT_FALSE(model->LoadMotion("none"));
    EXPECT_FALSE(model->LoadNextMotion("none"));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{FormatString(texts::kMotionLoadFailed, kHero, "none"),
                                                     FormatString(texts::kNextMotionLoadFailed, kHero, "none")}));
    EXPECT_FALSE(model->IsLoading());
}

TEST_F(Instance, WorkerJobsClearTheirFlagsWhateverTheResult)
{
    struct SCase {
        std::int32_t type;
        const char* name;
        CInstance::Resource resource;
        std::vector<std::string> texts;
    };
    // An empty list of texts marks the case that succeeds; the others expect one report each.
    const SCase cases[] = {
        {CInstance::kMotionModel, kHero, CInstance::kPolyResource, {}},
        {CInstance::kPolygonModel, "chara\\none", CInstance::kPolyResource,
         {Said(texts::kPolyDataLoadFailed, "chara\\none")}},
        {CInstance::kMotionModel, "chara\\bad", CInstance::kPolyResource,
         {Said(texts::kSkeletonBuildFailed, "chara\\bad")}},
        {CInstance::kLightParams, "light\\none", CInstance::kLightResource,
         {Said(texts::kLightParamsLoadFailed, "light\\none")}},
        {CInstance::kParticleEffect, "fx\\none", CInstance::kEffectResource,
         {Said(texts::kParticleEffectLoadFailed, "fx\\none")}},
    };
    // A missing file never reaches the gate: a light job held at it keeps
    // the case's job queued behind it.
    const auto holdWorker = [this] {
        m_gate->Close();
        const auto blocker = Make(CInstance::kLightParams, true);
        EXPECT_TRUE(blocker->SetName("light\\day.litp"));
        // Returns only when the worker stands at the gate, so jobs queued from here on cannot
        // start until the gate opens.
        m_gate->WaitForReader();
        return blocker;
    };
    for (const SCase& c : cases) {
        const auto instance = Make(c.type, true);
        auto blocker = holdWorker();
        // On the worker, true means that the job was queued. Even a name without a file gets true
        // here, and the failure shows up later.
        ASSERT_TRUE(instance->SetName(c.name)) << "queued: " << c.name;
        EXPECT_TRUE(instance->IsLoading(c.resource)) << c.name;
        EXPECT_TRUE(m_table->IsThreadLoading()) << c.name;
        m_gate->Open();
        m_worker.WaitAll();
        EXPECT_FALSE(instance->IsLoading()) << c.name;
        EXPECT_FALSE(m_table->IsThreadLoading()) << c.name;
        EXPECT_EQ(TakeQueuedReports().size(), c.texts.empty() ? 0u : 1u) << c.name;
        if (!c.texts.empty()) {
            EXPECT_EQ(instance->GetName(), c.name) << "until the next model build";
            // A job that failed on the worker leaves the name standing. The table's next advance
            // clears it, and only then does the same name load again.
            m_table->AdvanceClocks(1, 1);
            EXPECT_TRUE(instance->GetName().empty()) << c.name;
            blocker = holdWorker();
            EXPECT_TRUE(instance->SetName(c.name)) << "loads again: " << c.name;
            EXPECT_TRUE(instance->IsLoading(c.resource)) << c.name;
            m_gate->Open();
            m_worker.WaitAll();
            TakeQueuedReports();
        }
        // Empties the table, so that the next case does not meet instances of this one.
        m_table->ReleaseAll();
    }

    // Motions on the worker, failed or not.
    const auto model = Make(CInstance::kMotionModel);
    // Loaded inline first, because the motion loads below need a finished model. Thread loading
    // goes on only afterwards.
    ASSERT_TRUE(model->SetName(kHero));
    model->SetThreadLoading(true);
    // Closed before the two loads, so that both flags can be seen set together, whichever job the
    // worker takes first.
    m_gate->Close();
    ASSERT_TRUE(model->LoadMotion("walk"));
    ASSERT_TRUE(model->LoadNextMotion("none"));
    EXPECT_TRUE(model->IsLoading(CInstance::kMotionResource));
    EXPECT_TRUE(model->IsLoading(CInstance::kNextMotionResource));
    m_gate->Open();
    m_worker.WaitAll();
    EXPECT_FALSE(model->IsLoading());
    ASSERT_NE(model->GetMotion(), nullptr);
    EXPECT_EQ(model->GetMotionClock().lastFrame, 9.0f);
    EXPECT_EQ(model->GetNextMotion(), nullptr);
    // A queued report ends with a line break, which the inline box does not have.
    EXPECT_EQ(TakeQueuedReports(),
              std::vector<std::string>{FormatString(texts::kNextMotionLoadFailed, kHero, "none") + "\n"});
}

TEST_F(Instance, AReleaseWaitsForTheRunningJob)
{
    const auto model = Make(CInstance::kMotionModel, true);
    m_gate->Close();
    ASSERT_TRUE(model->SetName(kHero));
    m_gate->WaitForReader();
    // The gate opens a little after the release has begun; a release that
    // did not wait would come back before the job had read anything.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_gate->Open();
    });
    model->ReleasePolyData();
    // Read before the join. If the release had come back early, the gate would still be closed and
    // the count 0; after the join the job could have passed anyway and the check would prove
    // nothing.
    const int passed = m_gate->GetPassed();
    opener.join();
    EXPECT_GE(passed, 1);
    EXPECT_FALSE(model->IsLoading());
    EXPECT_FALSE(model->GetPolyData());

    // A queued job is withdrawn unrun.
    const auto light = Make(CInstance::kLightParams, true);
    m_gate->Close();
    // This job only keeps the worker busy at the gate, so that the light job stays in the queue
    // behind it.
    ASSERT_TRUE(Make(CInstance::kMotionModel, true)->SetName("chara\\bad"));
    m_gate->WaitForReader();
    ASSERT_TRUE(light->SetName("light\\day.litp"));
    // The gate is still closed here, so a Clear that waited for the worker would not return. It
    // has to take the waiting job out of the queue instead.
    light->Clear();
    EXPECT_FALSE(light->IsLoading());
    m_gate->Open();
    m_worker.WaitAll();
    EXPECT_EQ(light->GetLightParams(), nullptr);
    // Drains the report of the failed skeleton build, which is not what this test is about.
    TakeQueuedReports();
}

TEST_F(Instance, APlayModeSetWhileTheEffectLoadsAppliesOnArrival)
{
    const auto effect = Make(CInstance::kParticleEffect, true);
    m_gate->Close();
    ASSERT_TRUE(effect->SetName("fx\\fire"));
    effect->SetPlayMode(SMotionClock::kLoop);
    // The mode is held back while the effect loads and the clock stays stopped. The arriving
    // effect sets the clock's frames, and the mode is applied with it.
    EXPECT_EQ(effect->GetMotionClock().mode, SMotionClock::kStopped);
    m_gate->Open();
    m_worker.WaitAll();
    EXPECT_EQ(effect->GetMotionClock().mode, SMotionClock::kLoop);
    // Once it is there, a mode applies at once.
    effect->SetPlayMode(SMotionClock::kPlayOnce);
    EXPECT_EQ(effect->GetMotionClock().mode, SMotionClock::kPlayOnce);
}

TEST_F(Instance, CollisionMapFailuresAreReported)
{
    // The cached model's ground names a corner it does not have.
    const common::CCountedRef<sealengine::CPolyData> data = m_manager->GetPolyData(kHero, false);
    ASSERT_TRUE(data);
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    model->SetPosition({1, 0, 1});
    EXPECT_TRUE(TakeBoxes().empty());
    math3d::S3D ground;
    EXPECT_TRUE(m_detection.Move(0.0f, {2, 0, 2}, {2, 0, 2}, ground)) << "on the moved ground";

    // The instances share this data through the cache, so damaging it here reaches the model that
    // is already loaded as well as the one made below. Index 1000 lies beyond the mesh's vertices.
    for (const auto& mesh : data->GetMeshes()) {
        if (mesh->IsCollision())
            mesh->triangles[0].corners[0].vertexIndex = 1000;
    }
    // Moving the model builds its collision map again, which is where the bad index is noticed,
    // although the model loaded without trouble.
    model->SetPosition({2, 0, 2});
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{texts::kPositionCollisionFailed});
    // A new instance gets the same damaged data. For it the map fails during SetName, so the whole
    // load counts as failed and the model is given up with the name.
    const auto other = Make(CInstance::kMotionModelApart);
    EXPECT_FALSE(other->SetName(kHero));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Said(texts::kCollisionMapFailed, kHero)});
    EXPECT_FALSE(other->GetPolyData());
    EXPECT_TRUE(other->GetName().empty());
}

TEST_F(Instance, BonesIncludeTheBaseMatrixAndPicksHitTheGround)
{
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    ASSERT_TRUE(model->LoadMotion("walk"));
    model->scale = {2, 2, 2};
    model->SetPosition({10, 0, 0});
    // Poses the skeleton once; before the first pose it has no matrices to read.
    m_table->AdvanceClocks(1, 1);
    // Bone 1 of the chain sits one unit above bone 0, turned by the motion.
    const math3d::SMatrix bone = model->GetSkeleton().GetMatrices()[1];
    const math3d::S3D placed = model->TransformByBone({0, 0, 0}, 1);
    // The bone's own translation, in row 3 of the matrix, is scaled by 2 and then moved by the
    // position: x is 10 + 2 * bone(3, 0).
    EXPECT_NEAR(placed.x, 10 + 2 * bone(3, 0), 1e-4f);
    EXPECT_NEAR(placed.y, 2 * bone(3, 1), 1e-4f);
    const math3d::SMatrix world = model->GetBoneWorldMatrix(1);
    EXPECT_NEAR(world(3, 0), placed.x, 1e-4f);
    // The model has bones 0 to 2. For index 3 the point comes back as it was given, without scale
    // or position.
    const math3d::S3D unchanged = model->TransformByBone({1, 2, 3}, 3);
    EXPECT_EQ(unchanged.y, 2.0f);
    // A bone that does not exist gives no translation at all, not even the model's own 10.
    EXPECT_EQ(model->GetBoneWorldMatrix(-1)(3, 0), 0.0f);
    math3d::S3D angles;
    EXPECT_TRUE(model->GetBoneAngles(2, angles));
    EXPECT_FALSE(model->GetBoneAngles(3, angles));

    // The ground, 20 x 20 after scaling, from (10, 0, 0).
    math3d::SMatrix identity;
    math3d::MatrixIdentity(identity);
    math3d::S3D hit;
    // The ground reaches from x 10 to 30 and z 0 to 20. A line down at (15, 5) meets it at y 0,
    // one at x 5 passes beside it, and one that ends at y 1 stops above it, so a pick covers the
    // given stretch only and does not extend it.
    ASSERT_TRUE(model->Pick({15, 5, 5}, {15, -5, 5}, identity, hit));
    EXPECT_NEAR(hit.y, 0.0f, 1e-5f);
    EXPECT_FALSE(model->Pick({5, 5, 5}, {5, -5, 5}, identity, hit)) << "beside it";
    EXPECT_FALSE(model->Pick({15, 5, 5}, {15, 1, 5}, identity, hit)) << "short of it";
    EXPECT_FALSE(Make(CInstance::kMotionModel)->Pick({15, 5, 5}, {15, -5, 5}, identity, hit)) << "no model";
}

// Before its first pose the model stands in its bind pose: bone i of the
// chain, whose record moves by (0, i, 0), stands at (0, -i, 0), and its
// shapes with it; the bones the model lacks stay refused.
TEST_F(Instance, BonesStandInTheBindPoseUntilTheFirstPose)
{
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    model->SetPosition({10, 0, 0});
    // Makes sure that the positions below cannot come from a posed skeleton.
    ASSERT_TRUE(model->GetSkeleton().GetMatrices().empty());
    for (int bone = 0; bone < 3; ++bone) {
        // The point lies 0.5 above its bone, so bone 2 gives 0.5 - 2 = -1.5.
        const math3d::S3D placed = model->TransformByBone({0, 0.5f, 0}, bone);
        EXPECT_NEAR(placed.x, 10.0f, 1e-5f) << bone;
        EXPECT_NEAR(placed.y, 0.5f - static_cast<float>(bone), 1e-5f) << bone;
        EXPECT_NEAR(model->GetBoneWorldMatrix(bone)(3, 1), -static_cast<float>(bone), 1e-5f) << bone;
    }
    EXPECT_EQ(model->TransformByBone({1, 2, 3}, 3).y, 2.0f);
    // Works without a pose as well, with the same number of lines as for a posed model.
    model->BuildCollisionLines(-1, -1);
    ASSERT_EQ(model->debugLines.size(), 60u + 124u + 60u);
    // The sphere of 0.5 on bone 2 (scale 1): its x-z circle starts half a
    // unit beside the bone.
    EXPECT_NEAR(model->debugLines[0].start.x, 10.5f, 1e-5f);
    EXPECT_NEAR(model->debugLines[0].start.y, -2.0f, 1e-5f);
}

TEST_F(Instance, CollisionLinesOutlineEachShape)
{
    const auto model = Make(CInstance::kMotionModelApart);
    ASSERT_TRUE(model->SetName(kHero));
    ASSERT_TRUE(model->LoadMotion("walk"));
    // Unequal on purpose: only with different factors does it show which axis scales a sphere.
    model->scale = {2, 1, 1};
    m_table->AdvanceClocks(1, 1);
    // Shapes: a sphere of 0.5 on bone 2 (a), a capsule on bone 1 (b), a
    // sphere on bone 0, a sphere on a bone the model lacks (no lines).
    model->BuildCollisionLines(0, 1);
    const auto& lines = model->debugLines;
    // A sphere takes three circles of 20 segments, 60 lines. The capsule takes 120 and four side
    // lines, so it fills 60 to 183 and the last sphere starts at 184. The shape on the missing
    // bone adds nothing.
    ASSERT_EQ(lines.size(), 60u + 124u + 60u);
    // The two arguments pick shapes by index, each with a colour of its own; the rest share a
    // third. With -1 for both, as at the end, the first shape gets that third colour too.
    EXPECT_EQ(lines[0].startColour, 0x40FFFFu);
    EXPECT_EQ(lines[60].endColour, 0xFFFF40u);
    EXPECT_EQ(lines[184].startColour, 0xFF40FFu);
    // The sphere is scaled by scale x: its x-z circle starts 1.0 from its
    // centre, each segment a tenth of a half turn.
    const math3d::S3D centre = model->TransformByBone({0, 0, 0}, 2);
    EXPECT_NEAR(lines[0].start.x - centre.x, 1.0f, 1e-4f);
    // One segment turns by 18 degrees, so z is sin(18°) * 1.0, about 0.309. With the z scale of 1
    // the radius would be 0.5 and the value half of that.
    EXPECT_NEAR(lines[0].end.z - centre.z, std::sin(0.31415927f), 1e-4f);
    EXPECT_NEAR(lines[19].end.x - centre.x, 1.0f, 1e-4f) << "closed";
    // The capsule's four side lines join its ends: y- first.
    const math3d::S3D low = model->TransformByBone({0, -0.25f, 0}, 1);
    const math3d::S3D high = model->TransformByBone({0, 0.75f, 0}, 1);
    EXPECT_NEAR(lines[180].start.y, low.y, 1e-4f);
    EXPECT_NEAR(lines[180].end.y, high.y, 1e-4f);
    model->BuildCollisionLines(-1, -1);
    EXPECT_EQ(model->debugLines[0].startColour, 0xFF40FFu);
}

} // namespace
