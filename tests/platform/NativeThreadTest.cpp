/*
 * Checks a thread wrapper's life cycle: starting, timed waits, joining, reuse, a join from inside
 * the thread itself, and the requested stack size. Thread functions get a pointer to state on the
 * test's stack, so the test has to wait for them before that state goes. Events fix the order
 * between the two threads, which keeps the checks free of sleeps.
 */
#include "platform/NativeThread.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

struct SGate {
    platform::CWaitableEvent open{true};
    // A plain int is enough: the test reads it only after Join.
    int runs = 0;
};

unsigned WaitAtGate(void* parameter)
{
    auto* gate = static_cast<SGate*>(parameter);
    gate->open.Wait(platform::kInfiniteWait);
    ++gate->runs;
    return 0;
}

TEST(NativeThread, RunsWaitsAndJoins)
{
    SGate gate;
    platform::CNativeThread thread;
    EXPECT_TRUE(thread.Wait(0)); // nothing held: nothing to wait for
    ASSERT_TRUE(thread.Start(WaitAtGate, &gate));
    EXPECT_TRUE(thread.IsHeld());
    EXPECT_FALSE(thread.Start(WaitAtGate, &gate)); // one thread at a time
    EXPECT_FALSE(thread.Wait(0));

    gate.open.Set();
    EXPECT_TRUE(thread.Wait(platform::kInfiniteWait));
    // A finished thread stays held, and waits on it keep succeeding until Join lets it go.
    EXPECT_TRUE(thread.Wait(0));
    thread.Join();
    EXPECT_FALSE(thread.IsHeld());
    EXPECT_EQ(gate.runs, 1);

    ASSERT_TRUE(thread.Start(WaitAtGate, &gate)); // the gate stays open
    thread.Join();
    EXPECT_EQ(gate.runs, 2);
    EXPECT_FALSE(thread.Start(nullptr, nullptr));
}

struct SSelfJoin {
    platform::CNativeThread thread;
    platform::CWaitableEvent started{true};
    platform::CWaitableEvent joined{true};
};

unsigned JoinSelf(void* parameter)
{
    auto* self = static_cast<SSelfJoin*>(parameter);
    // Holds the thread back until Start has returned in the test, so the join finds the thread
    // already held.
    self->started.Wait(platform::kInfiniteWait);
    self->thread.Join(); // cannot wait for its own end: lets itself go
    self->joined.Set();
    return 0;
}

TEST(NativeThread, JoiningItselfDoesNotHang)
{
    SSelfJoin self;
    ASSERT_TRUE(self.thread.Start(JoinSelf, &self));
    self.started.Set();
    // The thread has let itself go, so this event, not a join, tells the test that JoinSelf got
    // past its own join.
    ASSERT_TRUE(self.joined.Wait(platform::kInfiniteWait));
    EXPECT_FALSE(self.thread.IsHeld());
}

unsigned MeasureStack(void* parameter)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, static_cast<std::size_t*>(parameter));
        pthread_attr_destroy(&attributes);
    }
    return 0;
}

TEST(NativeThread, TakesTheStackSizeAskedFor)
{
    constexpr std::size_t kStack = 64u << 20;
    // Stays 0 if the attributes cannot be read, which fails the check below.
    std::size_t measured = 0;
    platform::CNativeThread thread;
    ASSERT_TRUE(thread.Start(MeasureStack, &measured, kStack));
    thread.Join();
    // At least 64 MiB (64 << 20 bytes); a larger stack also passes.
    EXPECT_GE(measured, kStack);
}

} // namespace
