/*
 * Runs queued jobs on one worker thread. Add puts a job on the list and sets the work event;
 * WorkerLoop takes jobs from the front, runs and releases them. The list and m_running are guarded
 * by m_listLock, while the stop event ends the loop between jobs.
 */
#include "foundation/thread/WorkerThreadManager.h"

#include "platform/Clock.h"

#include <algorithm>

namespace thread {

CWorkerThreadManager::~CWorkerThreadManager()
{
    Clear();
}

bool CWorkerThreadManager::Start()
{
    Stop();
    if (!m_stopEvent.Create() || !m_workEvent.Create())
        return false;
    return m_worker.Start(&CWorkerThreadManager::WorkerEntry, this);
}

void CWorkerThreadManager::Stop()
{
    if (m_worker.IsRunning()) {
        m_stopEvent.Set();
        // After the event: a job that sees this may end, and the worker
        // then stops before the next one.
        m_stopping = true;
        m_worker.Wait(kInfinite);
        m_stopping = false;
    }
    // The worker waits on both events, so it is joined before they are closed.
    m_worker.Close();
    m_stopEvent.Close();
    m_workEvent.Close();
}

void CWorkerThreadManager::Add(IWorkerThread* job)
{
    if (!job)
        return;
    {
        CCriticalLock lock(m_listLock);
        m_jobs.push_back(job);
    }
    // Set after the push, so that the woken worker finds the job.
    m_workEvent.Set();
}

void CWorkerThreadManager::Remove(IWorkerThread* job)
{
    {
        CCriticalLock lock(m_listLock);
        const auto it = std::find(m_jobs.begin(), m_jobs.end(), job);
        if (it != m_jobs.end()) {
            m_jobs.erase(it);
            // Release may run the job's destructor, so it is called without the list lock.
            lock.Unlock();
            job->Release();
            return;
        }
    }
    for (;;) {
        {
            CCriticalLock lock(m_listLock);
            // m_running is cleared only after the worker's Release, so the job is finished with
            // once this returns.
            if (m_running != job)
                return;
        }
        platform::SleepMilliseconds(1);
    }
}

bool CWorkerThreadManager::HasPendingWork()
{
    CCriticalLock lock(m_listLock);
    return !m_jobs.empty() || m_busy.load();
}

void CWorkerThreadManager::WaitAll()
{
    while (HasPendingWork() && m_worker.IsRunning())
        platform::SleepMilliseconds(1);
}

void CWorkerThreadManager::Clear()
{
    Stop();
    std::list<IWorkerThread*> dropped;
    {
        CCriticalLock lock(m_listLock);
        dropped.swap(m_jobs);
    }
    for (IWorkerThread* job : dropped)
        job->Release();
}

bool CWorkerThreadManager::IsRunning()
{
    return m_worker.IsRunning();
}

bool CWorkerThreadManager::IsBusy()
{
    return HasPendingWork();
}

unsigned CWorkerThreadManager::WorkerEntry(void* manager)
{
    static_cast<CWorkerThreadManager*>(manager)->WorkerLoop();
    return 0;
}

void CWorkerThreadManager::WorkerLoop()
{
    for (;;) {
        // Looking at the list before waiting lets a new worker go on with jobs left by the last
        // one.
        if (!HasPendingWork()) {
            if (CEvent::WaitAny({&m_stopEvent, &m_workEvent}, kInfinite) != 1)
                return;
        }
        // Checked with work pending too, so that a stop request ends the loop
        // before the next job.
        if (m_stopEvent.Wait(0))
            return;

        IWorkerThread* job = nullptr;
        {
            CCriticalLock lock(m_listLock);
            // The event may have woken the worker for a job that Remove has since taken back.
            if (m_jobs.empty())
                continue;
            job = m_jobs.front();
            m_jobs.pop_front();
            // Set under the same lock as the pop, so HasPendingWork never sees the job as neither
            // queued nor running.
            m_running = job;
            m_busy = true;
        }
        job->Run();
        job->Release();
        {
            CCriticalLock lock(m_listLock);
            m_running = nullptr;
        }
        m_busy = false;
    }
}

} // namespace thread
