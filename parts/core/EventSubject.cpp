#include "parts/core/EventSubject.h"

#include <algorithm>

namespace partsengine {

void CEventSubject::AddObserver(IEventObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CEventSubject::RemoveObserver(IEventObserver* observer)
{
    std::erase(m_observers, observer);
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
    for (std::size_t i = 0; i < m_observers.size(); ++i)
        m_observers[i]->OnEvent(from, args);
}

} // namespace partsengine
