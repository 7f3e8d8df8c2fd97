/*
 * Tests the lock, the event and the thread wrapper with real threads. The lock is judged by a
 * counter that loses increments if exclusion fails, the event by zero-length waits that show its
 * state without blocking. The thread test hands two runs one shared gate and flag to see whether a
 * second start waits for the first.
 */
#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CriticalSection, ReentrantForItsOwnerExclusiveForOthers)
{
    thread::CCriticalObject<long> counter;
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                thread::CCriticalLock outer(counter.GetSection());
                thread::CCriticalLock inner(counter.GetSection()); // same thread again
                // Reading and writing are kept apart, with the inner lock released between them:
                // if that release freed the section, another thread could slip in and an increment
                // would be lost from the 4 * 5000 = 20000.
                const long value = counter.Get();
                inner.Unlock();
                counter.Get() = value + 1; // still held through outer
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(counter.Get(), long{kThreads} * kRounds);
}

TEST(Event, EmptyUntilCreatedAndAutoReset)
{
    thread::CEvent event;
    EXPECT_FALSE(event.IsCreated());
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Wait(0));
    // An event that was never created makes the wait fail, which is distinct from timing out.
    EXPECT_EQ(thread::CEvent::WaitAny({&event}, 0), thread::kWaitFailed);

    ASSERT_TRUE(event.Create());
    EXPECT_FALSE(event.Wait(0)); // created not set
    EXPECT_TRUE(event.Set());
    ASSERT_TRUE(event.Create()); // replaced: the new one is not set
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(thread::kInfinite));
    // The wait before consumed the signal.
    EXPECT_FALSE(event.Wait(0));
    event.Close();
    EXPECT_FALSE(event.IsCreated());
}

TEST(Event, WaitAnyGivesTheFirstEventPriority)
{
    thread::CEvent stop, work;
    ASSERT_TRUE(stop.Create());
    ASSERT_TRUE(work.Create());
    EXPECT_EQ(thread::CEvent::WaitAny({&stop, &work}, 0), thread::kWaitTimedOut);
    // The later event in the list is set first, so the result 0 shows that list position decides.
    // That wait must leave work's signal alone for the next one.
    work.Set();
    stop.Set();
    EXPECT_EQ(thread::CEvent::WaitAny({&stop, &work}, thread::kInfinite), 0);
    EXPECT_EQ(thread::CEvent::WaitAny({&stop, &work}, thread::kInfinite), 1);
}

struct SRun {
    thread::CEvent* gate = nullptr; // waited on when set
    std::atomic<bool>* finished = nullptr;
    std::atomic<bool> sawFinished{false};
};

// How long a probe waits for a signal that only a faulty implementation
// gives. It bounds the wait; no result depends on it.
constexpr std::uint32_t kProbeMs = 100;

// Holds the first thread open for up to kProbeMs, then marks it finished.
unsigned ProbeThenFinish(void* parameter)
{
    auto* run = static_cast<SRun*>(parameter);
    run->gate->Wait(kProbeMs);
    *run->finished = true;
    return 0;
}

unsigned NoteFinished(void* parameter)
{
    auto* run = static_cast<SRun*>(parameter);
    // The flag is read before the gate opens; the other way round, the first thread could finish
    // in between and hide an overlap.
    run->sawFinished = run->finished->load();
    run->gate->Set();
    return 0;
}

TEST(Thread, StartWaitsForThePreviousThread)
{
    thread::CEvent secondStarted;
    ASSERT_TRUE(secondStarted.Create());
    std::atomic<bool> firstFinished{false};
    SRun first{&secondStarted, &firstFinished};
    SRun second{&secondStarted, &firstFinished};

    thread::CThread thread;
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start(ProbeThenFinish, &first));
    EXPECT_TRUE(thread.HasThread());
    // The first thread finishes early only if the second starts beside it.
    ASSERT_TRUE(thread.Start(NoteFinished, &second));
    EXPECT_TRUE(thread.Wait(thread::kInfinite));
    EXPECT_TRUE(second.sawFinished.load());
    EXPECT_FALSE(thread.IsRunning());
    thread.Close();
    EXPECT_FALSE(thread.HasThread());
}

} // namespace
