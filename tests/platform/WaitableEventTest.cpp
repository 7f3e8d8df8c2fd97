/*
 * Checks the waits on platform::CWaitableEvent, singly and through WaitAny, for auto-reset and
 * manual events. The first two tests run on one thread with timeouts of 0 or a few milliseconds,
 * so a wrong result cannot hang them. The last two block other threads without a timeout and count
 * on Set to free them before join.
 */
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using platform::CWaitableEvent;

TEST(WaitableEvent, AutoResetIsConsumedByOneWaitManualStaysSet)
{
    CWaitableEvent autoEvent(false);
    CWaitableEvent manualEvent(true, true);
    EXPECT_FALSE(autoEvent.Wait(0));
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));

    EXPECT_TRUE(manualEvent.Wait(0));
    EXPECT_TRUE(manualEvent.Wait(0));
    manualEvent.Reset();
    EXPECT_FALSE(manualEvent.Wait(0));
}

TEST(WaitableEvent, WaitAnyPrefersLowestIndexAndConsumesOnlyIt)
{
    CWaitableEvent stop(false), work(false), manual(true);
    CWaitableEvent* list[] = {&stop, &work, &manual};
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 0), platform::kWaitTimedOut);
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 5), platform::kWaitTimedOut);

    work.Set();
    stop.Set();
    manual.Set();
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 0), 0);
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 0), 1);
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 0), 2);
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 3, 0), 2); // manual: still set

    CWaitableEvent* withNull[] = {&stop, nullptr};
    EXPECT_EQ(CWaitableEvent::WaitAny(withNull, 2, 0), platform::kWaitFailed);
    EXPECT_EQ(CWaitableEvent::WaitAny(list, 0, 0), platform::kWaitFailed);
}

TEST(WaitableEvent, SetWakesAWaitOnAnotherThread)
{
    CWaitableEvent a(false), b(false);
    int woken = -3;
    // The waiter writes woken without a lock; reading it is sound only because join comes first.
    std::thread waiter([&] {
        CWaitableEvent* list[] = {&a, &b};
        woken = CWaitableEvent::WaitAny(list, 2, platform::kInfiniteWait);
    });
    // Set may come before the waiter waits. An auto-reset event stays set until a wait takes it,
    // so either order gives index 1.
    b.Set();
    waiter.join();
    EXPECT_EQ(woken, 1);
    EXPECT_FALSE(b.IsSet());
}

TEST(WaitableEvent, AutoResetReleasesOneWaiterPerSet)
{
    CWaitableEvent gate(false);
    CWaitableEvent oneDone(false);
    std::atomic<int> passed{0};
    auto wait = [&] {
        gate.Wait(platform::kInfiniteWait);
        ++passed;
        oneDone.Set();
    };
    std::thread first(wait), second(wait);
    gate.Set();
    // oneDone is set after passed is raised, so the count is 1 here while the other waiter still
    // blocks on gate.
    ASSERT_TRUE(oneDone.Wait(platform::kInfiniteWait));
    EXPECT_EQ(passed.load(), 1);
    EXPECT_FALSE(gate.IsSet());
    gate.Set();
    first.join();
    second.join();
    EXPECT_EQ(passed.load(), 2);
}

} // namespace
