/*
 * Drives the call profiler with a hand-moved clock, so its report can be compared with exact
 * numbers. Set-up installs the fake counter, loads a small assembled program and hands it to the
 * profiler. The tests then start a profile, bracket simulated calls with start and stop notices,
 * stop the profile and read the table. Stopping also writes that table to stderr, which is why the
 * tests capture the stream around it.
 */
#include "vm/tarnvm/CallProfiler.h"

#include "platform/PerformanceCounter.h"
#include "tests/support/AinFixture.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/AinLoader.h"

#include <gtest/gtest.h>

namespace {

using namespace tarnvm;

// A counter of 1000 ticks per millisecond that moves only when told.
std::int64_t g_now = 0;
std::int64_t Counter() { return g_now; }
const platform::SPerformanceSource kSource{&Counter, 1000000};

void AdvanceMs(std::int64_t ms) { g_now += ms * 1000; }

class CallProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 0;
        // The earlier source is kept so that TearDown can put it back; otherwise later tests would
        // go on reading this hand-moved clock.
        m_previous = platform::SetPerformanceSource(&kSource);
        const auto bytes = testsupport::AssembleAin(
            "version 12 code { f: RETURN } "
            "functions { \"main\" void () at f, \"work\" void (int a) at f } "
            "libraries { \"Lib\" { int One(int), void Two() } }");
        CAinLoader loader(m_file, "test.ain");
        // A failed load ends SetUp here; gtest then skips the test body but still runs TearDown,
        // so the clock is restored.
        ASSERT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
        m_profiler.Prepare(m_file);
    }
    void TearDown() override { platform::SetPerformanceSource(m_previous); }

    // The report's lines after the header and the rule.
    std::vector<std::string> Rows() const
    {
        auto lines = m_profiler.MakeReport();
        EXPECT_GE(lines.size(), 4u);
        return {lines.begin() + 4, lines.end()};
    }

    const platform::SPerformanceSource* m_previous = nullptr;
    CAinFile m_file;
    CCallProfiler m_profiler;
};

TEST_F(CallProfilerTest, ReportShowsTimeShareCallsAndTimePerCall)
{
    ASSERT_TRUE(m_profiler.StartProfile(false));
    // The calls take 2, 3, 2 and 3 ms: 10 of 40 ms is 25%, and 10 ms over 4 calls is 2500
    // microseconds a call. Lib.Two stops on the tick it started, so it shows no time but still
    // gets a row for its 4 calls.
    for (int i = 0; i < 4; ++i) {
        m_profiler.StartFunction(1);
        AdvanceMs(i % 2 == 0 ? 2 : 3); // 10 ms inside
        m_profiler.StopFunction(1);
        m_profiler.StartLibraryFunction(0, 1);
        m_profiler.StopLibraryFunction(0, 1);
    }
    AdvanceMs(30); // 40 ms in all
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_profiler.StopProfile());
    const std::string log = testing::internal::GetCapturedStderr();

    const auto lines = m_profiler.MakeReport();
    ASSERT_EQ(lines.size(), 6u); // main and One were never called
    EXPECT_EQ(lines[0], "\x91\x8d\x8e\x9e\x8a\xd4\x83\x8a\x83\x58\x83\x67\n");
    EXPECT_EQ(lines[1], "\x91\x8d\x8e\x9e\x8a\xd4 = 40 ms\n\n");
    EXPECT_EQ(lines[3], std::string(71, '=') + "\n");
    EXPECT_EQ(lines[4], "          10 ms |  25% |            4 \x89\xf1 |         2500 \x83\xca"
                        "s/\x89\xf1 | work(int)\n");
    EXPECT_EQ(lines[5], "           0 ms |   0% |            4 \x89\xf1 |            0 \x83\xca"
                        "s/\x89\xf1 | Lib.Two\n");
    // The log shows the same table (converted for the terminal).
    EXPECT_NE(log.find("         2500 "), std::string::npos);
    EXPECT_NE(log.find(" | work(int)\n"), std::string::npos);
}

TEST_F(CallProfilerTest, RecursionCountsEveryLevel)
{
    m_profiler.StartProfile(false);
    for (int depth = 0; depth < 3; ++depth) {
        m_profiler.StartFunction(0);
        AdvanceMs(1);
    }
    // The levels start at 0, 1 and 2 ms and all stop at 3 ms. Inner time is counted again in the
    // outer levels, so a recursive function can show more time than has passed.
    for (int depth = 0; depth < 3; ++depth)
        m_profiler.StopFunction(0);
    m_profiler.StopFunction(0); // no timer left: nothing
    m_profiler.StopFunction(99);
    // Library 5 does not exist, so it gets no row. The 4 ms still lengthen the profile to 7 ms,
    // and 6 / 7 = 85.7% is cut down to 85%.
    m_profiler.StartLibraryFunction(5, 0);
    AdvanceMs(4);
    testing::internal::CaptureStderr();
    m_profiler.StopProfile();
    testing::internal::GetCapturedStderr();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    // 3 + 2 + 1 ms of nested calls.
    EXPECT_EQ(rows[0].substr(0, 40), "           6 ms |  85% |            3 \x89\xf1");
}

TEST_F(CallProfilerTest, StartAndStopFailWhenAlreadyInThatState)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_profiler.StopProfile());
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());

    m_profiler.StartFunction(0); // before the profile: dropped by its reset
    ASSERT_TRUE(m_profiler.StartProfile(false));
    AdvanceMs(5);
    // The refused start must leave the clock alone: 5 ms have passed, and a restart here would
    // bring the total down to 0 ms.
    EXPECT_FALSE(m_profiler.StartProfile(false)); // keeps the running profile
    m_profiler.StopFunction(0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(m_profiler.StopProfile());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_profiler.MakeReport()[1], "\x91\x8d\x8e\x9e\x8a\xd4 = 5 ms\n\n");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(CallProfilerTest, KeysWorkInDebugModeOnly)
{
    m_profiler.UpdateKeys(false, true);
    EXPECT_FALSE(m_profiler.IsOn());

    m_profiler.UpdateKeys(true, true);
    EXPECT_TRUE(m_profiler.IsOn());
    testing::internal::CaptureStderr();
    // Letting go of the keys ends a profile the keys began and logs its report. The profiler has
    // to remember who started it, since being on is not enough to decide this.
    m_profiler.UpdateKeys(true, false);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_FALSE(m_profiler.IsOn());

    // A profile the script started is not stopped by releasing the keys.
    m_profiler.StartProfile(false);
    m_profiler.UpdateKeys(true, false);
    EXPECT_TRUE(m_profiler.IsOn());
    testing::internal::CaptureStderr();
    m_profiler.StopProfile();
    testing::internal::GetCapturedStderr();
}

} // namespace
