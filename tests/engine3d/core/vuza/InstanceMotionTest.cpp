#include "engine3d/core/MotionData.h"
#include "engine3d/scene/InstanceTexts.h"
#include "foundation/formatter/FormatString.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"

namespace {

using layertest::InstanceLibraryTest;
using layertest::Result;
namespace archive = testsupport::instancearchive;
namespace texts = sealengine::texts;

class InstanceMotionTest : public InstanceLibraryTest {
protected:
    // A walker with its walk motion loaded at once.
    int Walker()
    {
        const int walker = Make(2, archive::kWalker);
        EXPECT_EQ(Call(45, {I(0), I(walker), S("walk")}), Result::Bool(true));
        return walker;
    }
    void SetClock(int instance, int state, float frame, float first, float last, float loopFirst, float loopLast)
    {
        EXPECT_EQ(Call(51, {I(0), I(instance), F(first), F(last)}), Result::Bool(true));
        EXPECT_EQ(Call(52, {I(0), I(instance), F(loopFirst), F(loopLast)}), Result::Bool(true));
        EXPECT_EQ(Call(50, {I(0), I(instance), F(frame)}), Result::Bool(true));
        EXPECT_EQ(Call(49, {I(0), I(instance), I(state)}), Result::Bool(true));
    }
    float FrameOf(int instance) { return Instance(instance)->GetMotionClock().frame; }
    int State(int instance) { return Call(47, {I(0), I(instance)}).value; }
    std::vector<math3d::SMatrix> Matrices(int instance) { return Instance(instance)->GetSkeleton().GetMatrices(); }
};

void ExpectMatricesNear(const std::vector<math3d::SMatrix>& actual, const std::vector<math3d::SMatrix>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(actual[i](row, column), expected[i](row, column), 1e-5f) << i << " " << row << column;
        }
    }
}

// The clocks through the entry: each case set up, then stepped.
TEST_F(InstanceMotionTest, ClocksLoopPlayOnceAndClamp)
{
    SetThreadLoading(false);
    const int walker = Walker();
    StartClock();
    // A loop of no length sits on its first frame.
    SetClock(walker, 2, 4.0f, 0.0f, 30.0f, 10.0f, 10.0f);
    for (int step = 0; step < 3; ++step) {
        Step(100);
        EXPECT_EQ(Call(48, {I(0), I(walker)}), Result::Float(10.0f));
    }
    // Played once from 0 to 30 at 30 frames a second: still playing after
    // 0.9 s, stopped on 30 after one second.
    SetClock(walker, 1, 0.0f, 0.0f, 30.0f, 0.0f, 30.0f);
    for (int step = 0; step < 9; ++step)
        Step(100);
    EXPECT_EQ(State(walker), 1);
    EXPECT_NEAR(FrameOf(walker), 27.0f, 1e-3f);
    Step(100);
    EXPECT_EQ(State(walker), 0);
    EXPECT_EQ(Call(48, {I(0), I(walker)}), Result::Float(30.0f));
    Step(100);
    EXPECT_EQ(Call(48, {I(0), I(walker)}), Result::Float(30.0f)) << "a stopped clock stays";
    // Frame 500 looping 0 to 1 comes back under 1, then into the range.
    SetClock(walker, 2, 500.0f, 0.0f, 30.0f, 0.0f, 1.0f);
    Step(1);
    EXPECT_GE(FrameOf(walker), 0.0f);
    EXPECT_LT(FrameOf(walker), 1.0f);
    SetClock(walker, 2, 500.0f, 0.75f, 30.0f, 0.0f, 1.0f);
    Step(1);
    EXPECT_EQ(FrameOf(walker), 0.75f);
    EXPECT_EQ(State(walker), 2);

    // 71 and 70: the frame rate; 124 off ignores the layer's time factor.
    EXPECT_EQ(Call(70, {I(0), I(walker)}), Result::Float(30.0f));
    EXPECT_EQ(Call(71, {I(0), I(walker), F(10.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(70, {I(0), I(walker)}), Result::Float(10.0f));
    const int follower = Walker();
    EXPECT_EQ(Call(125, {I(0), I(follower)}), Result::Bool(true));
    EXPECT_EQ(Call(124, {I(0), I(walker), B(false)}), Result::Bool(true));
    EXPECT_EQ(Call(125, {I(0), I(walker)}), Result::Bool(false));
    EXPECT_EQ(Call(71, {I(0), I(follower), F(10.0f)}), Result::Bool(true));
    SetClock(walker, 1, 0.0f, 0.0f, 30.0f, 0.0f, 30.0f);
    SetClock(follower, 1, 0.0f, 0.0f, 30.0f, 0.0f, 30.0f);
    Call(3, {I(3)});
    Step(100);
    EXPECT_NEAR(FrameOf(walker), 1.0f, 1e-4f);
    EXPECT_NEAR(FrameOf(follower), 3.0f, 1e-4f);

    // The next clock has setters of its own.
    EXPECT_EQ(Call(54, {I(0), I(walker), I(2)}), Result::Bool(true));
    EXPECT_EQ(Call(55, {I(0), I(walker), F(3.5f)}), Result::Bool(true));
    EXPECT_EQ(Call(56, {I(0), I(walker), F(1.0f), F(9.0f)}), Result::Bool(true));
    EXPECT_EQ(Call(57, {I(0), I(walker), F(2.0f), F(8.0f)}), Result::Bool(true));
    const sealengine::SMotionClock next = Instance(walker)->GetNextMotionClock();
    EXPECT_EQ(next.mode, 2);
    EXPECT_EQ(next.frame, 3.5f);
    EXPECT_EQ(std::vector<float>({next.firstFrame, next.lastFrame, next.loopFirstFrame, next.loopLastFrame}),
              std::vector<float>({1.0f, 9.0f, 2.0f, 8.0f}));
    for (const unsigned number : {47u, 48u, 49u, 50u, 51u, 52u, 54u, 58u, 59u, 60u, 61u, 62u, 70u, 71u, 124u, 125u}) {
        const Result bad = Call(number, {I(0), I(99), I(1), I(1)});
        EXPECT_TRUE(bad == Result::Bool(false) || bad == Result::Int(0) || bad == Result::Float(0.0f)) << number;
    }
}

// A motion takes its model's entry's frames; the loads' failures.
TEST_F(InstanceMotionTest, MotionsLoadByTheModelsEntries)
{
    SetThreadLoading(false);
    const int empty = Make(2);
    EXPECT_EQ(Call(45, {I(0), I(empty), S("walk")}), Result::Bool(false));
    EXPECT_EQ(Call(53, {I(0), I(empty), S("turn")}), Result::Bool(false));
    EXPECT_EQ(Notices(), (std::vector<std::string>{FormatString(texts::kMotionWithoutObject, "walk"),
                                                   FormatString(texts::kNextMotionWithoutObject, "turn")}));
    EXPECT_EQ(Call(46, {I(0), I(empty), S("walk")}), Result::Bool(false));

    const int walker = Walker();
    EXPECT_EQ(Call(46, {I(0), I(walker), S("walk")}), Result::Bool(true));
    EXPECT_EQ(Call(46, {I(0), I(walker), S("run")}), Result::Bool(false));
    sealengine::SMotionClock clock = Instance(walker)->GetMotionClock();
    EXPECT_EQ(std::vector<float>({clock.firstFrame, clock.lastFrame, clock.loopFirstFrame, clock.loopLastFrame}),
              std::vector<float>({0.0f, 30.0f, 10.0f, 20.0f}));
    // An entry without a loop range loops over its frames.
    EXPECT_EQ(Call(53, {I(0), I(walker), S("turn")}), Result::Bool(true));
    clock = Instance(walker)->GetNextMotionClock();
    EXPECT_EQ(std::vector<float>({clock.firstFrame, clock.lastFrame, clock.loopFirstFrame, clock.loopLastFrame}),
              std::vector<float>({0.0f, 5.0f, 0.0f, 5.0f}));
    EXPECT_EQ(Call(75, {I(0), I(walker), S("bone2")}), Result::Int(2));
    EXPECT_EQ(Call(75, {I(0), I(walker), S("bone")}), Result::Int(-1));

    // Swapped, the names stay; without a next motion none is left.
    EXPECT_EQ(Call(61, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Instance(walker)->GetMotion()->Get()->GetFrameCount(), 6);
    EXPECT_EQ(Instance(walker)->GetMotionName(), "walk");
    EXPECT_EQ(Call(62, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Instance(walker)->GetNextMotion(), nullptr);
    EXPECT_EQ(Instance(walker)->GetNextMotionClock().lastFrame, 0.0f);
    EXPECT_EQ(Call(61, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Instance(walker)->GetMotion(), nullptr);
    EXPECT_EQ(Call(75, {I(0), I(walker), S("bone2")}), Result::Int(-1));

    // A missing motion at once: its box now, no motion.
    EXPECT_EQ(Call(45, {I(0), I(walker), S("run")}), Result::Bool(false));
    EXPECT_EQ(Notices().back(), FormatString(texts::kMotionLoadFailed, archive::kWalker, "run"));
    EXPECT_EQ(Instance(walker)->GetMotion(), nullptr);
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(false));
}

// On the worker: 75 answers -1 until the motion is in, a missing motion
// is said at the next model build and ends the loading, and freeing a
// next motion still queued ends its load.
TEST_F(InstanceMotionTest, MotionLoadsOnTheWorkerEndWhateverTheResult)
{
    SetThreadLoading(true);
    const int walker = Make(2, archive::kWalker);
    WaitForWorker();
    layertest::CWorkerGate* gate = HoldWorker();
    EXPECT_EQ(Call(45, {I(0), I(walker), S("walk")}), Result::Bool(true));
    EXPECT_EQ(Call(53, {I(0), I(walker), S("run")}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Call(75, {I(0), I(walker), S("bone1")}), Result::Int(-1));
    gate->Open();
    WaitForWorker();
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(false));
    EXPECT_EQ(Call(75, {I(0), I(walker), S("bone1")}), Result::Int(1));
    EXPECT_TRUE(Notices().empty());
    StartClock();
    // Queued texts end their lines in the box.
    EXPECT_EQ(Notices(),
              std::vector<std::string>{FormatString(texts::kNextMotionLoadFailed, archive::kWalker, "run") + "\n"});
    EXPECT_EQ(Instance(walker)->GetNextMotion(), nullptr);

    gate = HoldWorker();
    EXPECT_EQ(Call(53, {I(0), I(walker), S("turn")}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Call(62, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(false));
    gate->Open();
    WaitForWorker();
    EXPECT_EQ(Instance(walker)->GetNextMotion(), nullptr) << "the freed load did not come in after all";
    EXPECT_EQ(Instance(walker)->GetNextMotionName(), "turn");

    // The current motion's failure the same way.
    EXPECT_EQ(Call(45, {I(0), I(walker), S("run")}), Result::Bool(true));
    WaitForWorker();
    EXPECT_EQ(Call(8, {I(0), I(walker)}), Result::Bool(false));
    Step(16);
    EXPECT_EQ(Notices().back(), FormatString(texts::kMotionLoadFailed, archive::kWalker, "run") + "\n");
    EXPECT_EQ(Instance(walker)->GetMotion(), nullptr);
}

// With the blend on and equal bone counts the bones are the motions'
// blend at both clocks' frames; otherwise the current motion poses alone,
// and a hidden instance is not posed.
TEST_F(InstanceMotionTest, BlendsPoseFromBothMotionsOfEqualBones)
{
    SetThreadLoading(false);
    StartClock();
    const int walker = Walker();
    const int twin = Walker();
    for (const int instance : {walker, twin}) {
        EXPECT_EQ(Call(53, {I(0), I(instance), S("turn")}), Result::Bool(true));
        SetClock(instance, 0, 12.5f, 0.0f, 30.0f, 10.0f, 20.0f);
        EXPECT_EQ(Call(55, {I(0), I(instance), F(3.25f)}), Result::Bool(true));
    }
    EXPECT_EQ(Call(60, {I(0), I(walker)}), Result::Bool(false));
    EXPECT_EQ(Call(59, {I(0), I(walker), B(true)}), Result::Bool(true));
    EXPECT_EQ(Call(60, {I(0), I(walker)}), Result::Bool(true));
    EXPECT_EQ(Call(58, {I(0), I(walker), F(0.4f)}), Result::Bool(true));
    Step(16);
    std::vector<math3d::SMatrix> blended;
    const sealengine::CMotionData& walk = *Instance(walker)->GetMotion()->Get();
    walk.GetBlendedBoneMatrices(12.5f, *Instance(walker)->GetNextMotion()->Get(), 3.25f, 0.4f, blended);
    ExpectMatricesNear(Matrices(walker), blended);
    EXPECT_EQ(Matrices(walker).size(), 3u);

    // A next motion of two bones: posed as the twin without a blend (but
    // for the swinging bone 2, whose history differs).
    for (const int instance : {walker, twin})
        EXPECT_EQ(Call(53, {I(0), I(instance), S("short")}), Result::Bool(true));
    Step(16);
    const auto firstTwo = [&](int instance) {
        std::vector<math3d::SMatrix> matrices = Matrices(instance);
        matrices.resize(2);
        return matrices;
    };
    ExpectMatricesNear(firstTwo(walker), firstTwo(twin));
    EXPECT_NE(firstTwo(walker)[1](0, 0), blended[1](0, 0));

    // Hidden, the pose stays as it was, whatever the frame.
    const std::vector<math3d::SMatrix> before = Matrices(walker);
    EXPECT_EQ(Call(37, {I(0), I(walker), B(false)}), Result::Bool(true));
    EXPECT_EQ(Call(50, {I(0), I(walker), F(25.0f)}), Result::Bool(true));
    Step(16);
    ExpectMatricesNear(Matrices(walker), before);
    EXPECT_EQ(Call(37, {I(0), I(walker), B(true)}), Result::Bool(true));
    Step(16);
    EXPECT_NE(Matrices(walker)[1](0, 0), before[1](0, 0));
}

} // namespace
