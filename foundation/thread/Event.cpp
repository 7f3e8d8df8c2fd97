/*
 * Owns one platform event between Create and Close, and answers calls on an empty object with
 * failure instead of touching it.
 */
#include "foundation/thread/Event.h"

#include <new>

namespace thread {

namespace {
// As many handles as one wait may name.
constexpr std::size_t kMaxWaitEvents = 64;
} // namespace

CEvent::~CEvent()
{
    Close();
}

bool CEvent::Create()
{
    Close();
    m_event.reset(new (std::nothrow) platform::CWaitableEvent(false, false));
    if (!m_event)
        return false;
    m_event->Reset();
    return true;
}

void CEvent::Close()
{
    if (m_event) {
        m_event->Reset();
        m_event.reset();
    }
}

bool CEvent::Set()
{
    if (!m_event)
        return false;
    m_event->Set();
    return true;
}

bool CEvent::Reset()
{
    if (!m_event)
        return false;
    m_event->Reset();
    return true;
}

bool CEvent::Wait(std::uint32_t timeoutMs)
{
    return m_event && m_event->Wait(timeoutMs);
}

int CEvent::WaitAny(std::initializer_list<CEvent*> events, std::uint32_t timeoutMs)
{
    if (events.size() == 0 || events.size() > kMaxWaitEvents)
        return kWaitFailed;
    // The array is fixed, so the size test above must come first.
    platform::CWaitableEvent* handles[kMaxWaitEvents];
    int count = 0;
    for (CEvent* event : events) {
        // One empty entry fails the call before any waiting, so no event is consumed.
        if (!event || !event->m_event)
            return kWaitFailed;
        // Filled in list order without gaps, so a handle's index is also its place in the list.
        // The pointers are borrowed: no listed event may be closed or created anew during the
        // wait.
        handles[count++] = event->m_event.get();
    }
    return platform::CWaitableEvent::WaitAny(handles, count, timeoutMs);
}

} // namespace thread
