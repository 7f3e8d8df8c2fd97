// What the worker's loads share with the script's thread. In any build
// these tests check what the script sees; built with MEREL_TSAN, their runs
// show that no access of one thread meets an unordered write of the other:
//   cmake -S . -B build/tsan -G Ninja -DMEREL_TSAN=ON && cmake --build build/tsan
//   build/tsan/tests/merel_tests_engine3d --gtest_filter='WorkerRaces.*'
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "engine3d/core/MotionKeys.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"

namespace {

using layertest::InstanceLibraryTest;
using layertest::kFalse;
using layertest::kTrue;
namespace archive = testsupport::instancearchive;
namespace keys = sealengine::keys;

class WorkerRaces : public InstanceLibraryTest {
protected:
    void SetUp() override
    {
        InstanceLibraryTest::SetUp();
        SetThreadLoading(true);
        StartClock();
    }
    // The frame counts of the current and the next motion, 0 for none.
    std::pair<int, int> FrameCounts(int instance)
    {
        sealengine::CMotionRef* current = Instance(instance)->GetMotion();
        sealengine::CMotionRef* next = Instance(instance)->GetNextMotion();
        return {current && current->Get() ? current->Get()->GetFrameCount() : 0,
                next && next->Get() ? next->Get()->GetFrameCount() : 0};
    }
};

// 255 stores its text where the worker's model and motion loads read
// definitions, and changes the keys of a cached motion: it waits for the
// worker while walkers keep loading their model and motion anew (each
// deleted walker's are swept at the next model build).
TEST_F(WorkerRaces, MotionDefinitionsReapplyWhileModelsAndMotionsLoad)
{
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int walker = Make(2, archive::kWalker);
        EXPECT_EQ(Call(45, {I(0), I(walker), S("walk")}), kTrue);
        const float green = 0.125f * static_cast<float>(round % 4);
        const std::string tint = std::string(keys::kMotionAdditionalData)
                                     .append("\n* walk\n** \"0\"\n*** ")
                                     .append(keys::kMeshDiffuseMultiply)
                                     .append("\n**** body = [0.5, ")
                                     .append(std::to_string(green))
                                     .append(", 1, 1]\n");
        EXPECT_EQ(Call(255, {S(archive::kWalker), S("walk"), S(tint)}), kTrue);
        Step(16);
        const sealengine::CMotionRef* walk = Instance(walker)->GetMotion();
        ASSERT_TRUE(walk && walk->Get());
        const auto track = walk->Get()->GetMeshDiffuseKeys().find("body");
        ASSERT_NE(track, walk->Get()->GetMeshDiffuseKeys().end());
        EXPECT_EQ(sealengine::GetVectorKeyOrOne(track->second, 3.0f).y, green);
        EXPECT_EQ(Call(5, {I(0), I(walker)}), kTrue);
        Step(16);
    }
}

// 61 lets both pending loads land before the slots change places, so the
// motion loaded as the next one is the current one after the swap, also
// while the worker has not reached its job.
TEST_F(WorkerRaces, MotionsSwapOnceTheirLoadsAreDone)
{
    const int walker = Make(2, archive::kWalker);
    WaitForWorker();
    layertest::CWorkerGate* gate = HoldWorker();
    EXPECT_EQ(Call(45, {I(0), I(walker), S("walk")}), kTrue);
    EXPECT_EQ(Call(53, {I(0), I(walker), S("turn")}), kTrue);
    EXPECT_EQ(Call(61, {I(0), I(walker)}), kTrue);
    EXPECT_EQ(Call(8, {I(0), I(walker)}), kFalse);
    EXPECT_EQ(FrameCounts(walker), std::pair(6, 31));
    EXPECT_EQ(Instance(walker)->GetMotionClock().lastFrame, 5.0f);
    EXPECT_EQ(Instance(walker)->GetNextMotionClock().lastFrame, 30.0f);
    gate->Open();
    WaitForWorker();
    EXPECT_EQ(FrameCounts(walker), std::pair(6, 31)) << "no load came in after the swap";

    // Loads on the worker beside model builds that pose from both slots.
    EXPECT_EQ(Call(59, {I(0), I(walker), B(true)}), kTrue);
    EXPECT_EQ(Call(49, {I(0), I(walker), I(2)}), kTrue);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const bool walk = round % 2 == 1;
        EXPECT_EQ(Call(53, {I(0), I(walker), S(walk ? "walk" : "turn")}), kTrue);
        Step(16);
        EXPECT_EQ(Call(61, {I(0), I(walker)}), kTrue);
        EXPECT_EQ(FrameCounts(walker).first, walk ? 31 : 6);
        Step(16);
    }
}

} // namespace
