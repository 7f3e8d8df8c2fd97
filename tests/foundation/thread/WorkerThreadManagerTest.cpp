/*
 * Runs counted jobs through the worker thread manager and checks what ran, what was released and
 * in which order. Jobs report to a journal shared between the worker and the test thread, and
 * gates hold a job at a known point so that a result does not hang on timing. Where a call must
 * block, the test copies the journal right after it returns and only then opens the gate. Journals
 * and gates are declared before the manager, so they outlive its worker.
 */
#include "foundation/thread/WorkerThreadManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace {

// What the jobs of one test did, in order.
struct SJournal {
    std::mutex lock;
    std::vector<int> ran;
    std::vector<int> released;

    void Note(std::vector<int>& list, int id)
    {
        std::lock_guard guard(lock);
        list.push_back(id);
    }
    // Returns a copy made under the lock, because the worker may still be appending.
    std::vector<int> Ran()
    {
        std::lock_guard guard(lock);
        return ran;
    }
    std::vector<int> Released()
    {
        std::lock_guard guard(lock);
        return released;
    }
};

// Both journal entries are written after the callback, so a job held inside onRun or onRelease
// does not yet show as run or released. The destructor is what records a release, which therefore
// means the last reference is gone.
class CJob : public common::SuicideRefCounter<IWorkerThread> {
public:
    CJob(SJournal& journal, int id, std::function<void()> onRun = {}, std::function<void()> onRelease = {})
        : m_journal(journal), m_id(id), m_onRun(std::move(onRun)), m_onRelease(std::move(onRelease))
    {
    }
    ~CJob() override
    {
        if (m_onRelease)
            m_onRelease();
        m_journal.Note(m_journal.released, m_id);
    }
    void Run() override
    {
        if (m_onRun)
            m_onRun();
        m_journal.Note(m_journal.ran, m_id);
    }

private:
    SJournal& m_journal;
    int m_id;
    std::function<void()> m_onRun;
    std::function<void()> m_onRelease;
};

// How long a probe waits for a signal that only a faulty manager gives (a
// wait that returned too early). It bounds the wait; no result depends on it.
constexpr std::uint32_t kWorkerProbeMs = 100;

// Wraps one auto-reset event: an Open that comes before the Pass is kept, and each Pass uses up
// one Open.
struct SGate {
    thread::CEvent event;
    SGate() { event.Create(); }
    void Open() { event.Set(); }
    void Pass() { event.Wait(thread::kInfinite); }
    void PassWithin(std::uint32_t ms) { event.Wait(ms); }
};

using Ids = std::vector<int>;

TEST(WorkerThreadManager, RunsJobsFirstInFirstOut)
{
    SJournal journal;
    thread::CWorkerThreadManager manager;
    manager.Add(new CJob(journal, 1)); // queued before the worker exists
    manager.Add(nullptr);              // ignored
    ASSERT_TRUE(manager.Start());
    EXPECT_TRUE(manager.IsRunning());
    for (int id = 2; id <= 6; ++id)
        manager.Add(new CJob(journal, id));
    manager.WaitAll();
    // Job 1 was queued before the start and still runs first.
    EXPECT_EQ(journal.Ran(), (Ids{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(journal.Released(), (Ids{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(manager.IsBusy());
    manager.WaitAll(); // idle: returns at once
}

TEST(WorkerThreadManager, RemoveReleasesAQueuedJobUnrun)
{
    SJournal journal;
    SGate started, proceed;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    // The first job occupies the worker until proceed opens, so the second is certain to be still
    // queued when it is removed.
    manager.Add(new CJob(journal, 1, [&] { started.Open(); proceed.Pass(); }));
    started.Pass();
    auto* queued = new CJob(journal, 2);
    manager.Add(queued);
    EXPECT_TRUE(manager.IsBusy());
    manager.Remove(queued);
    // Checked while the worker is still blocked, so the release must have happened within Remove.
    EXPECT_EQ(journal.Released(), (Ids{2}));
    proceed.Open();
    manager.WaitAll();
    EXPECT_EQ(journal.Ran(), (Ids{1}));
    EXPECT_EQ(journal.Released(), (Ids{2, 1}));
}

TEST(WorkerThreadManager, RemoveOfAnUnknownJobLeavesItAlone)
{
    SJournal journal;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    auto* stranger = new CJob(journal, 1);
    manager.Remove(stranger);
    // The count is still 1, so Remove dropped no reference it did not own, and the test has to
    // release the job itself.
    EXPECT_EQ(stranger->GetReferenceCount(), 1);
    EXPECT_TRUE(journal.Released().empty());
    stranger->Release();
}

TEST(WorkerThreadManager, RemoveOfTheRunningJobWaitsForIt)
{
    SJournal journal;
    SGate started;
    SGate removeReturned;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    auto* job = new CJob(journal, 1, [&] {
        started.Open();
        // Only a Remove that returns too early opens this gate in time; otherwise the probe runs
        // out and the job ends by itself.
        removeReturned.PassWithin(kWorkerProbeMs);
    });
    manager.Add(job);
    started.Pass();
    manager.Remove(job);
    // Copied before the gate opens, or the job could finish in between and hide an early return.
    const Ids ranWhenRemoveReturned = journal.Ran();
    removeReturned.Open();
    EXPECT_EQ(ranWhenRemoveReturned, (Ids{1}));
}

TEST(WorkerThreadManager, WaitAllReturnsOnlyAfterTheLastRelease)
{
    SJournal journal;
    SGate waitAllReturned;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Add(new CJob(journal, 1));
    // The callback runs in the destructor, after Run, so an empty queue and a finished Run are not
    // enough for WaitAll to return.
    manager.Add(new CJob(journal, 2, {}, [&] { waitAllReturned.PassWithin(kWorkerProbeMs); }));
    manager.WaitAll();
    const Ids releasedWhenWaitAllReturned = journal.Released();
    waitAllReturned.Open();
    EXPECT_EQ(releasedWhenWaitAllReturned, (Ids{1, 2}));
}

TEST(WorkerThreadManager, StopLetsTheRunningJobFinish)
{
    SJournal journal;
    SGate started;
    SGate stopReturned;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Add(new CJob(journal, 1, [&] {
        started.Open();
        stopReturned.PassWithin(kWorkerProbeMs);
    }));
    started.Pass();
    manager.Stop();
    const Ids releasedWhenStopReturned = journal.Released();
    stopReturned.Open();
    // Stop must wait for the release as well as for the run.
    EXPECT_EQ(releasedWhenStopReturned, (Ids{1}));
    EXPECT_FALSE(manager.IsRunning());
}

TEST(WorkerThreadManager, StopThenStartRunsWhatIsStillQueued)
{
    SJournal journal;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());
    manager.Stop();
    // Adding to a stopped manager queues the job for a later start.
    manager.Add(new CJob(journal, 1));
    manager.Add(new CJob(journal, 2));
    manager.WaitAll(); // no worker: nothing would ever empty the queue
    EXPECT_TRUE(journal.Ran().empty());
    // Queued jobs alone count as busy, even with no worker.
    EXPECT_TRUE(manager.IsBusy());

    ASSERT_TRUE(manager.Start());
    manager.WaitAll();
    EXPECT_EQ(journal.Ran(), (Ids{1, 2}));
    EXPECT_FALSE(manager.IsBusy());
}

TEST(WorkerThreadManager, ClearAndDestructionReleaseQueuedJobsUnrun)
{
    SJournal journal;
    {
        thread::CWorkerThreadManager manager;
        manager.Add(new CJob(journal, 1));
        manager.Add(new CJob(journal, 2));
        // No worker was ever started, so the releases come from Clear itself, in queue order.
        manager.Clear();
        EXPECT_EQ(journal.Released(), (Ids{1, 2}));
        EXPECT_FALSE(manager.IsBusy());
        // Left in the queue for the manager's destructor, whose effect is checked after the scope.
        manager.Add(new CJob(journal, 3));
    }
    EXPECT_EQ(journal.Released(), (Ids{1, 2, 3}));
    EXPECT_TRUE(journal.Ran().empty());
}

// A counted target, as the CG manager's thread surfaces are.
class CTarget : public common::SuicideRefCounter<common::detail::EmptyClass> {
public:
    explicit CTarget(SJournal& journal) : m_journal(journal) {}
    ~CTarget() override { m_journal.Note(m_journal.released, 100); }
    bool Build()
    {
        m_journal.Note(m_journal.ran, 100);
        return true;
    }
    // Notes 200, so the journal tells this call from Build, which notes 100.
    void Touch() { m_journal.Note(m_journal.ran, 200); }

private:
    SJournal& m_journal;
};

TEST(WorkerThreadManager, JobTemplatesCallTheirTarget)
{
    SJournal journal;
    thread::CWorkerThreadManager manager;
    ASSERT_TRUE(manager.Start());

    auto* target = new CTarget(journal);
    auto* locked = new thread::CLockedWorkerThread<CTarget, bool>(target, &CTarget::Build);
    // One reference is the creator's, the other was taken by the job.
    EXPECT_EQ(target->GetReferenceCount(), 2);
    target->Release(); // the owner lets go; the job keeps it alive
    manager.Add(locked);
    manager.WaitAll();
    EXPECT_EQ(journal.Ran(), (Ids{100}));
    EXPECT_EQ(journal.Released(), (Ids{100})); // gone with the job

    CTarget plain(journal);
    // The target lives on the stack, where a count of zero must never be reached. The second
    // reference absorbs a wrong release by the job, which would then show as 1 instead of 2 below.
    plain.AddRef(); // kept by this scope, never by the job
    manager.Add(new thread::CWorkerThread<CTarget, void>(&plain, &CTarget::Touch));
    manager.WaitAll();
    EXPECT_EQ(journal.Ran(), (Ids{100, 200}));
    EXPECT_EQ(plain.GetReferenceCount(), 2);
}

} // namespace
