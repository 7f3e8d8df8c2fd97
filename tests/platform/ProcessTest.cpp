/*
 * Follows one child process through its life and asks for the status of its id at each stage: held
 * running, ended but not yet waited for, and collected.
 */
#include "platform/Process.h"

#include "tests/support/BlockedChild.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace {

using platform::EProcessStatus;

TEST(Process, IdsWithNothingToWaitFor)
{
    EXPECT_EQ(platform::QueryProcessStatus(0), EProcessStatus::NotFound);
    EXPECT_EQ(platform::QueryProcessStatus(static_cast<std::uint32_t>(getpid())), EProcessStatus::NotFound);
    EXPECT_EQ(platform::QueryProcessStatus(testsupport::ImpossibleProcessId()), EProcessStatus::NotFound);
    // One above INT_MAX turns negative as a signed pid, and system calls such as kill read
    // negative ids as process groups.
    EXPECT_EQ(platform::QueryProcessStatus(static_cast<std::uint32_t>(INT_MAX) + 1u), EProcessStatus::NotFound);
}

TEST(Process, RunningThenExitedBeforeItIsCollected)
{
    testsupport::CBlockedChild child;
    ASSERT_TRUE(child.IsStarted());
    const std::uint32_t id = child.Id();
    EXPECT_EQ(platform::QueryProcessStatus(id), EProcessStatus::Running);
    ASSERT_TRUE(child.WaitUntilEnded());
    // An ended child stays a zombie until its parent waits for it, so its id is still known here.
    EXPECT_EQ(platform::QueryProcessStatus(id), EProcessStatus::Exited);
    ASSERT_TRUE(child.Collect());
    EXPECT_EQ(platform::QueryProcessStatus(id), EProcessStatus::NotFound);
}

} // namespace
