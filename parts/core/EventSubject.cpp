#include "parts/core/EventSubject.h"

#include <algorithm>

namespace partsengine {

std::size_t CEventSubject::Find(const IEventObserver* observer) const
{
    const std::size_t held = std::min(m_count, kHeldObservers);
    for (std::size_t i = 0; i < held; ++i) {
        if (m_held[i] == observer)
            return i;
    }
    if (m_count <= kHeldObservers)
        return m_count;
    const auto it = std::find(m_more.begin(), m_more.end(), observer);
    return it == m_more.end() ? m_count : kHeldObservers + std::size_t(it - m_more.begin());
}

void CEventSubject::AddObserver(IEventObserver* observer)
{
    // Every part's view adds its first observers as it is made: an empty
    // subject has nothing to look through.
    if (!observer || (m_count != 0 && Find(observer) != m_count))
        return;
    if (m_count < kHeldObservers)
        m_held[m_count] = observer;
    else
        m_more.push_back(observer);
    ++m_count;
}

void CEventSubject::RemoveObserver(IEventObserver* observer)
{
    const std::size_t at = Find(observer);
    if (at == m_count)
        return;
    // The later ones move up a place, keeping their order.
    for (std::size_t i = at; i + 1 < m_count; ++i)
        At(i) = At(i + 1);
    --m_count;
    if (m_count >= kHeldObservers)
        m_more.pop_back();
}

void CEventSubject::SetBlocked(int type, bool blocked)
{
    if (type >= 0 && type < kEventTypeCount)
        m_blocked[type] = blocked;
}

bool CEventSubject::IsBlocked(int type) const
{
    return type >= 0 && type < kEventTypeCount && m_blocked[type];
}

void CEventSubject::Notify(const IEventArgs& args, IEventSender* sender)
{
    const int type = args.GetType();
    if (IsBlocked(type))
        return;
    if (type == kEventCreated) {
        if (m_createdSent)
            return;
        m_createdSent = true;
    }
    IEventSender* from = GetSender(sender);
    // By index: an observer may add or remove observers while it handles
    // the event.
    for (std::size_t i = 0; i < m_count; ++i)
        At(i)->OnEvent(from, args);
}

} // namespace partsengine
