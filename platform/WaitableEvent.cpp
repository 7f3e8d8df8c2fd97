#include "platform/WaitableEvent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// One lock for the state of every event: a wait on several events must see
// them all at one instant, and each lock hold is a few instructions long.
std::mutex g_eventLock;

} // namespace

// Each blocked wait has its own condition, so a Set wakes only the waits on
// that event rather than every waiting thread of the process.
struct CWaitableEvent::SWaiter {
    std::condition_variable wake;
};

CWaitableEvent::CWaitableEvent(bool manualReset, bool initiallySet)
    : m_manualReset(manualReset), m_set(initiallySet)
{
}

CWaitableEvent::~CWaitableEvent() = default;

void CWaitableEvent::Set()
{
    std::lock_guard lock(g_eventLock);
    m_set = true;
    for (SWaiter* waiter : m_waiters)
        waiter->wake.notify_one();
}

void CWaitableEvent::Reset()
{
    std::lock_guard lock(g_eventLock);
    m_set = false;
}

bool CWaitableEvent::IsSet() const
{
    std::lock_guard lock(g_eventLock);
    return m_set;
}

bool CWaitableEvent::Wait(std::uint32_t timeoutMs)
{
    CWaitableEvent* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

int CWaitableEvent::WaitAny(CWaitableEvent* const* events, int count, std::uint32_t timeoutMs)
{
    if (!events || count <= 0)
        return kWaitFailed;
    for (int i = 0; i < count; ++i) {
        if (!events[i])
            return kWaitFailed;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SWaiter waiter;
    bool registered = false;
    std::unique_lock lock(g_eventLock);

    const auto unregister = [&] {
        if (!registered)
            return;
        for (int i = 0; i < count; ++i) {
            auto& list = events[i]->m_waiters;
            const auto it = std::find(list.begin(), list.end(), &waiter);
            if (it != list.end())
                list.erase(it);
        }
    };

    for (;;) {
        for (int i = 0; i < count; ++i) {
            CWaitableEvent* event = events[i];
            if (event->m_set) {
                if (!event->m_manualReset)
                    event->m_set = false;
                unregister();
                return i;
            }
        }
        if (timeoutMs == 0)
            break;
        if (!registered) {
            for (int i = 0; i < count; ++i)
                events[i]->m_waiters.push_back(&waiter);
            registered = true;
        }
        if (timeoutMs == kInfiniteWait) {
            waiter.wake.wait(lock);
        } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a Set may have raced the time-out.
            timeoutMs = 0;
        }
    }
    unregister();
    return kWaitTimedOut;
}

} // namespace platform
