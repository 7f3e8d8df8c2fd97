/*
 * Checks that waiting for a process pumps messages only while there is something to wait for.
 */
#include "foundation/thread/ProcessExit.h"

#include "tests/support/BlockedChild.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(WaitForProcessExit, NothingToWaitForReturnsAtOnce)
{
    int pumped = 0;
    const auto pump = [&] { ++pumped; };
    EXPECT_TRUE(WaitForProcessExit(testsupport::ImpossibleProcessId(), pump));
    // Waiting for the calling process itself could never end, so it counts as nothing to wait for.
    EXPECT_TRUE(WaitForProcessExit(static_cast<std::uint32_t>(getpid()), pump));
    EXPECT_EQ(pumped, 0);
}

TEST(WaitForProcessExit, PumpsUntilTheProcessEnds)
{
    testsupport::CBlockedChild child;
    ASSERT_TRUE(child.IsStarted());
    int pumped = 0;
    // The first message pumped lets the child go.
    const auto pump = [&] {
        // Later pumps must not let go again.
        if (pumped++ == 0)
            child.LetGo();
    };
    EXPECT_TRUE(WaitForProcessExit(child.Id(), pump));
    EXPECT_GE(pumped, 1);
}

} // namespace
