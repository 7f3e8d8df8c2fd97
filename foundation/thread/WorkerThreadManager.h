#pragma once

#include "foundation/thread/CriticalSection.h"
#include "foundation/thread/Event.h"
#include "foundation/thread/Thread.h"
#include "foundation/thread/WorkerThread.h"

#include <atomic>
#include <list>

namespace thread {

// One background thread running queued jobs one at a time, first in, first
// out. Start, Stop, Add, Remove, WaitAll and Clear belong to the owner's
// thread; jobs run and are released on the worker, so never call Stop,
// Clear or the destructor from inside a job.
class CWorkerThreadManager {
public:
    CWorkerThreadManager() = default;
    virtual ~CWorkerThreadManager();
    CWorkerThreadManager(const CWorkerThreadManager&) = delete;
    CWorkerThreadManager& operator=(const CWorkerThreadManager&) = delete;

    // Stops a running worker and starts a new one, which goes on with the
    // jobs still queued. False when its events or thread cannot be made.
    bool Start();

    // Lets the running job finish and ends the worker; queued jobs stay.
    void Stop();

    // Queues a job, taking over the caller's reference.
    void Add(IWorkerThread* job);

    // Drops a queued job unrun (releasing it), or waits while it runs. The
    // job is only compared, never touched, when it is neither.
    void Remove(IWorkerThread* job);

    // Waits until no job is queued or running, the last one released. Returns
    // at once when no worker runs, since nothing would ever empty the queue.
    void WaitAll();

    // Stop, then releases every queued job unrun.
    void Clear();

    // The worker thread exists and has not ended.
    bool IsRunning();

    // A job is queued or running.
    bool IsBusy();

    // Stop (or Clear, or the destructor) is waiting for the worker to end:
    // the running job is the last one. Lets a job that waits for something
    // end early.
    bool IsStopping() const { return m_stopping.load(); }

private:
    static unsigned WorkerEntry(void* manager);
    void WorkerLoop();
    bool HasPendingWork();

    CCriticalSection m_listLock;
    std::list<IWorkerThread*> m_jobs;
    IWorkerThread* m_running = nullptr;
    CEvent m_stopEvent;
    CEvent m_workEvent;
    CThread m_worker;
    // True from taking a job off the list until its Release has returned.
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stopping{false};
};

} // namespace thread
