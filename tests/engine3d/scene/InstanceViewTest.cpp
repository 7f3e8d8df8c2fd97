/*
 * Checks that the view list keeps in step with the instance table as instances load, change type
 * or resource, fail to load or have nothing to show. Most tests make an instance, name its
 * resource, call BuildViews and then look at the view, at the number of draws collected and at
 * MatchesInstances. Where views load on the worker, a job has to finish and another build has to
 * follow before anything is drawn. Some tests stop the worker to hold a job in the queue and look
 * at the state in between.
 */
#include "engine3d/scene/Billboard.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/InstanceTexts.h"
#include "engine3d/scene/LineListView.h"
#include "engine3d/scene/MotionObject.h"
#include "engine3d/scene/PolyObject.h"
#include "engine3d/scene/RendererTexts.h"
#include "engine3d/scene/SceneTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/scene/InstanceViewFixture.h"

#include <gtest/gtest.h>

namespace instancetest {
namespace {

using sealengine::SDisplaySettings;

// Uses the fixture's default constructor, so these tests run on the fake device.
class InstanceViewTest : public CInstanceViewFixture {};

TEST_F(InstanceViewTest, WithThreadLoadingAnObjectFirstDrawsOneBuildAfterItsJob)
{
    const auto instance = Make(CInstance::kPolygonModel);
    ASSERT_TRUE(instance->SetName(kPlain));
    m_views->SetThreadLoading(true);

    // The build queues the job and shows nothing in its own frame.
    m_worker.Stop();
    // With the worker stopped the job cannot run, so the loading flag and the empty frame are
    // checked without a race.
    ASSERT_TRUE(BuildViews());
    EXPECT_TRUE(m_views->IsLoading());
    EXPECT_EQ(Collected(), 0u);
    // The job has made the CPU half; the GPU half waits for the next build.
    ASSERT_TRUE(m_worker.Start());
    m_worker.WaitAll();
    // Loading ends with the job, one build before the object can be drawn: a false here does not
    // mean that something shows.
    EXPECT_FALSE(m_views->IsLoading());
    ASSERT_NE(View(0).GetPolyObject(), nullptr);
    EXPECT_EQ(Collected(), 0u);
    ASSERT_TRUE(BuildViews());
    EXPECT_GT(Collected(), 0u);
}

TEST_F(InstanceViewTest, AReplacedModelGetsANewObjectTheOldOneDeletedBeforeTheJobIsQueued)
{
    const auto instance = Make(CInstance::kPolygonModel);
    ASSERT_TRUE(instance->SetName(kPlain));
    // Without thread loading a single build is enough for the object to exist.
    ASSERT_TRUE(BuildViews());
    ASSERT_NE(View(0).GetPolyObject(), nullptr);
    EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));

    ASSERT_TRUE(instance->SetName(kHero));
    // The view still holds the object of the former model, so it is out of step until the next
    // build.
    EXPECT_FALSE(m_views->MatchesInstances(*m_table, false));
    m_views->SetThreadLoading(true);
    m_worker.Stop();
    ASSERT_TRUE(BuildViews());
    // The stopped worker cannot have made the new object yet, so null proves that the old one is
    // dropped at once and not kept until its successor is ready.
    EXPECT_EQ(View(0).GetPolyObject(), nullptr);
    EXPECT_TRUE(m_views->IsLoading());
    ASSERT_TRUE(m_worker.Start());
    m_worker.WaitAll();
    ASSERT_TRUE(BuildViews());
    ASSERT_NE(View(0).GetPolyObject(), nullptr);
    // Compares addresses: the object must be made from the data the instance holds now, not from
    // that of the first model.
    EXPECT_EQ(View(0).GetPolyObject()->GetPolyData(), instance->GetPolyData().Get());
    EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));
}

TEST_F(InstanceViewTest, ATypeChangeFromSkinnedModelToBillboardDropsTheModel)
{
    const auto instance = Make(CInstance::kMotionModel);
    ASSERT_TRUE(instance->SetName(kPlain));
    ASSERT_TRUE(BuildViews());
    ASSERT_NE(View(0).GetMotionObject(), nullptr);

    // The instance keeps its place in the table, so View(0) must change its kind instead of a
    // second view being added.
    instance->Clear();
    instance->SetType(CInstance::kBillboard);
    ASSERT_TRUE(instance->SetName("bb\\three"));
    ASSERT_TRUE(BuildViews());
    EXPECT_EQ(View(0).GetKind(), CInstance::kBillboard);
    EXPECT_EQ(View(0).GetMotionObject(), nullptr);
    ASSERT_NE(View(0).GetBillboard(), nullptr);
    EXPECT_EQ(View(0).GetBillboard()->frameCount, instance->GetBillboardFrameCount());
    EXPECT_TRUE(View(0).GetBillboard()->IsBuilt());
    EXPECT_EQ(Collected(), 1u);
}

TEST_F(InstanceViewTest, BoundingSpheresFollowTheDisplaySetting)
{
    // Three instances in the order of their views: 0 and 1 are the models, 2 is the effect.
    for (const std::int32_t type : {CInstance::kPolygonModel, CInstance::kMotionModel})
        ASSERT_TRUE(Make(type)->SetName(kPlain));
    ASSERT_TRUE(Make(CInstance::kParticleEffect)->SetName("fx\\fire"));
    SDisplaySettings shown;
    shown.showBoundingSpheres = true;
    ASSERT_TRUE(BuildViews(shown));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(View(i).GetShadowSphere(), nullptr) << i;
    const std::size_t withSpheres = Collected();

    ASSERT_TRUE(BuildViews());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(View(i).GetShadowSphere(), nullptr) << i;
    // Each sphere is one draw of its own, so n draws without spheres are n + 3 with them.
    // Comparing the two counts spares the test from knowing how many draws a model makes.
    EXPECT_EQ(Collected(), withSpheres - 3);
}

TEST_F(InstanceViewTest, ALineListIsMadeWhenItsFirstLineComes)
{
    const auto instance = Make(CInstance::kLineList);
    ASSERT_TRUE(BuildViews());
    // An empty line list is no failure: the build succeeds and the view simply has no object.
    EXPECT_EQ(View(0).GetLineList(), nullptr);
    EXPECT_EQ(Collected(), 0u);

    instance->AddLine({0, 0, 0}, 0xFFFF0000, {1, 0, 0}, 0xFF00FF00);
    ASSERT_TRUE(BuildViews());
    ASSERT_NE(View(0).GetLineList(), nullptr);
    EXPECT_EQ(View(0).GetLineList()->GetLineCount(), 1);
    EXPECT_EQ(Collected(), 1u);
}

TEST_F(InstanceViewTest, AnInvisibleInstanceContributesNothingAndAnUnknownTypeFails)
{
    const auto instance = Make(CInstance::kPolygonModel);
    ASSERT_TRUE(instance->SetName(kPlain));
    instance->visible = false;
    ASSERT_TRUE(BuildViews());
    // Being invisible is not an error either; the build above succeeds and only the draws are left
    // out.
    EXPECT_EQ(Collected(), 0u);

    instance->SetType(5);
    // Calls CreateViews directly, so that the failure is pinned to this step and not to the update
    // or the surfaces that BuildViews runs after it.
    EXPECT_FALSE(m_views->CreateViews(*m_table, false, *m_scene));
}

std::string HollowKey()
{
    // Returned by value; where the cases below call c_str on it, the temporary lives until the
    // whole expression has been evaluated.
    return "chara\\hollow";
}

std::string MeshWithoutMaterial()
{
    return FormatString(sealengine::texts::kMeshWithoutMaterial, "mesh");
}

// A job that fails clears its flag, says so once and leaves the view empty
// and matching, without trying again until the resource changes.
TEST_F(InstanceViewTest, AFailedObjectJobIsRememberedNotRetried)
{
    // One kind of resource: a name whose object cannot be made, a name that works, and the
    // messages expected from the first in the order they are reported.
    struct SCase {
        std::int32_t type;
        const char* failing;
        const char* working;
        std::vector<std::string> messages;
    };
    const std::vector<SCase> cases{
        {CInstance::kPolygonModel, "chara\\hollow", kPlain,
         {MeshWithoutMaterial(), FormatString(sealengine::texts::kPolyObjectFailed, HollowKey().c_str())}},
        {CInstance::kMotionModel, "chara\\hollow", kPlain,
         {MeshWithoutMaterial(), FormatString(sealengine::texts::kMotionObjectFailed, HollowKey().c_str())}},
        {CInstance::kBillboard, "bb\\broken", "bb\\three",
         {FormatString(sealengine::texts::kBillboardFailed, "bb\\broken")}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.failing);
        // Table and views are both emptied, so each case starts with its own instance and no
        // failure remembered from the case before.
        m_table->ReleaseAll();
        m_views->Clear();
        const auto instance = Make(c.type);
        // Naming succeeds even for the failing resource; the failure comes only when the job makes
        // the object from it.
        ASSERT_TRUE(instance->SetName(c.failing));
        m_views->SetThreadLoading(true);
        ASSERT_TRUE(BuildViews());
        m_worker.WaitAll();
        EXPECT_FALSE(m_views->IsLoading());
        // If the failure were forgotten, one of these builds would queue the job again, which
        // would show as loading or as a second report.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(BuildViews());
        EXPECT_FALSE(m_views->IsLoading());
        EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));
        EXPECT_EQ(Collected(), 0u);
        const std::vector<std::string> reports = TakeQueuedReports();
        ASSERT_EQ(reports.size(), 1u);
        std::string joined;
        // All messages of a job arrive in one report, each ended by a line break: a model gives
        // its mesh's line and then its object's, a billboard a single line.
        for (const std::string& message : c.messages)
            joined += message + "\n";
        EXPECT_EQ(reports[0], joined);

        // The new name is the change that makes the view try again. The first build queues the job
        // and the one after the wait makes the result drawable.
        ASSERT_TRUE(instance->SetName(c.working));
        ASSERT_TRUE(BuildViews());
        m_worker.WaitAll();
        ASSERT_TRUE(BuildViews());
        EXPECT_GT(Collected(), 0u);
        EXPECT_TRUE(TakeQueuedReports().empty());
    }
}

// A model whose polygon data could not be loaded shows nothing, and its
// view is in step with it once built: the layer does not stay loading.
TEST_F(InstanceViewTest, AModelWhoseDataFailedToLoadIsInStepOnceBuilt)
{
    for (const std::int32_t type : {CInstance::kPolygonModel, CInstance::kMotionModel}) {
        SCOPED_TRACE(type);
        m_table->ReleaseAll();
        m_views->Clear();
        const auto instance = Make(type);
        // Fails already at naming, unlike the hollow model above, so the instance has a type but
        // no polygon data to make an object from.
        EXPECT_FALSE(instance->SetName("chara\\missing"));
        EXPECT_FALSE(instance->GetPolyData());
        ASSERT_TRUE(BuildViews());
        EXPECT_FALSE(m_views->IsLoading());
        EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));
        EXPECT_EQ(Collected(), 0u);
        // Drops what the failed load reported, so that it does not carry over into the next round.
        TakeQueuedReports();
    }
}

TEST_F(InstanceViewTest, AnEffectViewThatCannotBeSetUpIsNotTriedAgain)
{
    // Set before the first build, because the stub takes its answer when it is made.
    effectSetsUp = false;
    const auto instance = Make(CInstance::kParticleEffect);
    ASSERT_TRUE(instance->SetName("fx\\fire"));
    ASSERT_TRUE(BuildViews());
    // A second attempt here would add a second report, while exactly one is expected below.
    ASSERT_TRUE(BuildViews());
    EXPECT_EQ(View(0).GetEffectView(), nullptr);
    EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));
    EXPECT_EQ(TakeQueuedReports(),
              std::vector<std::string>{FormatString(sealengine::texts::kParticleEffectLoadFailed,
                                                    instance->GetParticleEffect()->GetName().c_str())});

    effectSetsUp = true;
    // Clearing and naming the effect again gives the view something new to show, which ends the
    // remembered failure.
    instance->Clear();
    instance->SetType(CInstance::kParticleEffect);
    ASSERT_TRUE(instance->SetName("fx\\fire"));
    ASSERT_TRUE(BuildViews());
    EXPECT_NE(View(0).GetEffectView(), nullptr);
    // The stub draws nothing, yet its view still counts as one entry.
    EXPECT_EQ(Collected(), 1u);
}

// An edit of the effect shown, or of one whose view failed, makes its view
// again at the next build: at once, even while views load on the worker,
// since the script goes on editing the effect between frames.
TEST_F(InstanceViewTest, AnEditedEffectGetsANewViewAtTheNextBuild)
{
    const auto instance = Make(CInstance::kParticleEffect);
    ASSERT_TRUE(instance->SetName("fx\\fire"));
    ASSERT_TRUE(BuildViews());
    ASSERT_TRUE(BuildViews());
    // Two builds but one setup: an unchanged effect keeps its view.
    EXPECT_EQ(effectSetups, 1);
    m_views->SetThreadLoading(true);
    effectSetsUp = false;
    // Raising the change count is enough to put the view out of step; the effect itself stays the
    // same object.
    instance->GetParticleEffect()->IncrementChangeCount();
    EXPECT_FALSE(m_views->MatchesInstances(*m_table, false));
    ASSERT_TRUE(BuildViews());
    EXPECT_EQ(effectSetups, 2);
    // Thread loading is on and nothing waits for the worker, so the count of 2 above and this
    // check show that effect views are made within the build itself.
    EXPECT_FALSE(m_views->IsLoading());
    EXPECT_EQ(View(0).GetEffectView(), nullptr);
    TakeQueuedReports();

    effectSetsUp = true;
    ASSERT_TRUE(BuildViews());
    EXPECT_EQ(effectSetups, 2) << "a failed view is not tried again unchanged";
    // The count goes from 2 to 3 only after this edit; the build before it, with setup allowed
    // again, left it at 2.
    instance->GetParticleEffect()->IncrementChangeCount();
    ASSERT_TRUE(BuildViews());
    EXPECT_EQ(effectSetups, 3);
    EXPECT_NE(View(0).GetEffectView(), nullptr);
    EXPECT_TRUE(m_views->MatchesInstances(*m_table, false));
}

} // namespace
} // namespace instancetest
