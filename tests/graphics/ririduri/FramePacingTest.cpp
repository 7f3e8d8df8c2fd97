// Frame counting, skipping and pacing on the fake main system's clock; the
// pacer's sleeps are recorded instead of slept.

#include "graphics/GraphicsLibraries.h"
#include "tests/graphics/ririduri/SpriteFixture.h"
#include "tests/support/LibraryCaller.h"

namespace {

using testsupport::CLibraryCaller;
using SResult = CLibraryCaller::SResult;

// Calls the library by function number through m_caller and checks the engine's state through
// m_sprites. The tests move m_mainSystem.time by hand, so periods have exact lengths.
class FramePacingTest : public spritetest::FakeDeviceSpriteTest {
protected:
    SResult Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return m_caller.Call(function, std::move(arguments));
    }
    // Whether the last #0 built the view; drawing it clears the mark.
    bool Built()
    {
        const bool built = m_sprites->GetSceneView()->IsBuilt();
        DrawFrame();
        return built;
    }
    // One pacing period: frames counted, then the clock moved and #8.
    void Period(int frames, std::uint32_t ms = 3000)
    {
        for (int i = 0; i < frames; ++i)
            m_sprites->CountFrame();
        m_mainSystem.time += ms;
        m_sleeps.clear();
        Call(8);
    }

    CLibraryCaller m_caller{ririduri::RiriduriSpriteEngineDispatch};
};

TEST_F(FramePacingTest, SkipModeBuildsOnceInTenCallsAndEveryCallWhileSuspended)
{
    Call(13, {CLibraryCaller::Bool(true)});
    std::vector<bool> builds;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Call(0), SResult::Int(1));
        builds.push_back(Built());
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(builds[i], i % 10 == 9) << i;
    // A skipped call starts the pacing period again.
    m_mainSystem.time += 5000;
    Call(0);
    EXPECT_EQ(m_sprites->GetFrameSkipper().GetCount(), 0);

    // Either #17 on or #15 off makes every call build. Each switch is put back before the next is
    // tried, so that each proves itself alone.
    for (const auto& [function, argument] : {std::pair{17u, true}, std::pair{15u, false}}) {
        Call(function, {CLibraryCaller::Bool(argument)});
        for (int i = 0; i < 3; ++i) {
            Call(0);
            EXPECT_TRUE(Built()) << function;
        }
        Call(function, {CLibraryCaller::Bool(!argument)});
    }
}

// The delay carries over from step to step and moves by one at a time, even for 400 frames. Over
// 3000 ms, 273 frames are 91 a second and 272 just under that; 180 are exactly 60 and 179 just
// under.
TEST_F(FramePacingTest, DelayMovesOnlyPastTheLimitsAndNeverBelowZero)
{
    struct SStep {
        int frames;
        int delay;
    };
    // 273 raises, 272 and 180 keep, 179 lowers, but not below 0.
    const SStep steps[] = {{273, 1}, {272, 1}, {180, 1}, {400, 2}, {179, 1}, {179, 0}, {0, 0}};
    for (const SStep& step : steps) {
        Period(step.frames);
        EXPECT_EQ(m_sprites->GetFrameSkipper().GetDelay(), step.delay) << step.frames;
        // The delay is slept before the fixed millisecond, and a delay of 0 means no sleep at all
        // rather than a sleep of 0.
        const std::vector<std::uint32_t> slept =
            step.delay > 0 ? std::vector<std::uint32_t>{std::uint32_t(step.delay), 1} : std::vector<std::uint32_t>{1};
        EXPECT_EQ(m_sleeps, slept) << step.frames;
    }
    // Within a period the delay is slept and nothing moves.
    Period(273);
    // One millisecond short of a period, so 500 frames, which would otherwise raise the delay,
    // leave it at 1.
    Period(500, 2999);
    EXPECT_EQ(m_sprites->GetFrameSkipper().GetDelay(), 1);
    EXPECT_EQ(m_sleeps, (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(FramePacingTest, PacingOffSleepsOneMillisecondPlusFiftyWhileInactive)
{
    Period(273);
    ASSERT_EQ(m_sprites->GetFrameSkipper().GetDelay(), 1);
    Call(9, {CLibraryCaller::Bool(false)});
    EXPECT_EQ(Call(10), SResult::Bool(false));
    // With pacing on, 400 frames would raise the delay; here it stays 1 and only one sleep is
    // left.
    Period(400);
    EXPECT_EQ(m_sleeps, std::vector<std::uint32_t>{1});
    EXPECT_EQ(m_sprites->GetFrameSkipper().GetDelay(), 1);

    // An inactive window alone adds nothing; the fifty milliseconds come once #11 is on as well.
    m_mainSystem.windowActive = false;
    Period(0);
    EXPECT_EQ(m_sleeps, std::vector<std::uint32_t>{1});
    Call(11, {CLibraryCaller::Bool(true)});
    EXPECT_EQ(Call(12), SResult::Bool(true));
    Period(0);
    EXPECT_EQ(m_sleeps, (std::vector<std::uint32_t>{50, 1}));

    // Pacing on again starts a new period and keeps the delay.
    m_mainSystem.windowActive = true;
    Call(9, {CLibraryCaller::Bool(true)});
    // The clock has moved 9100 ms since the last paced period. Had #9 not started a new one, this
    // call would be past its end and free to move the delay.
    Period(0, 100);
    EXPECT_EQ(m_sleeps, (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(FramePacingTest, RateIsZeroUntilASecondHasPassed)
{
    m_mainSystem.time = 0xFFFFFF00u; // the clock wraps within the period
    // Started after the clock is set, so the period begins 256 ms before the wrap; the eighth step
    // of 33 ms crosses it.
    m_sprites->GetFPS().Start(m_sprites->GetFPS().GetTimer());
    for (int i = 0; i < 30; ++i) {
        m_mainSystem.time += 33;
        Call(0);
    }
    EXPECT_EQ(Call(1), SResult::Float(0.0f)); // 990 ms
    // Completes 1000 ms with the 31st call, hence 31 frames a second.
    m_mainSystem.time += 10;
    Call(0);
    EXPECT_EQ(Call(1), SResult::Float(31.0f));
}

TEST_F(FramePacingTest, LibraryAnswersItsSwitchesAndRefusesUnknownFunctions)
{
    const std::pair<unsigned, SResult> defaults[] = {
        {7, SResult::Bool(true)},   {10, SResult::Bool(true)}, {12, SResult::Bool(false)},
        {14, SResult::Bool(false)}, {16, SResult::Bool(true)}, {18, SResult::Bool(false)},
        {19, SResult::Int(0)},      {20, SResult::Invalid()},  {4, SResult::Bool(false)},
    };
    for (const auto& [function, answer] : defaults)
        EXPECT_EQ(Call(function), answer) << function;
    // Given false, #6 answers true, so its answer is not the new state; #7 shows that.
    EXPECT_EQ(Call(6, {CLibraryCaller::Bool(false)}), SResult::Bool(true));
    EXPECT_EQ(Call(7), SResult::Bool(false));
    EXPECT_EQ(Call(5, {CLibraryCaller::Int(3), CLibraryCaller::Int(-4)}), SResult::Void());
    EXPECT_EQ(m_sprites->GetViewOffset(), common::CPoint(3, -4));
}

} // namespace
