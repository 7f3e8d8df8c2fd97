#pragma once

#include "parts/core/EventArgs.h"

#include <array>
#include <cstddef>
#include <vector>

namespace partsengine {

// Sends a sender's events to its observers, in the order they were added.
// Types can be blocked, and Created goes out at most once in the subject's
// life.
class CEventSubject {
public:
    explicit CEventSubject(IEventSender* defaultSender = nullptr) : m_defaultSender(defaultSender) {}
    virtual ~CEventSubject() = default;
    CEventSubject(const CEventSubject&) = delete;
    CEventSubject& operator=(const CEventSubject&) = delete;

    // Observers are not owned; adding one twice is refused.
    void AddObserver(IEventObserver* observer);
    void RemoveObserver(IEventObserver* observer);
    std::size_t GetObserverCount() const { return m_count; }

    void SetDefaultSender(IEventSender* sender) { m_defaultSender = sender; }
    // The sender given, or the default one for null.
    IEventSender* GetSender(IEventSender* sender) const { return sender ? sender : m_defaultSender; }

    void SetBlocked(int type, bool blocked);
    // A loaded or EX-read widget was created long ago: its subject never
    // sends Created.
    void MarkCreatedSent() { m_createdSent = true; }
    bool IsCreatedSent() const { return m_createdSent; }
    bool IsBlocked(int type) const;

    // Hands the record to every observer (nothing when its type is blocked,
    // or for a second Created) with the sender, or the default sender for
    // null.
    void Notify(const IEventArgs& args, IEventSender* sender);

private:
    // Most subjects have one or two observers, and every part has several
    // subjects: the first ones are held here, only more go to the heap.
    static constexpr std::size_t kHeldObservers = 2;
    IEventObserver*& At(std::size_t i) { return i < kHeldObservers ? m_held[i] : m_more[i - kHeldObservers]; }
    std::size_t Find(const IEventObserver* observer) const;

    // First: a widget asks every frame whether Created went out.
    bool m_createdSent = false;
    std::array<bool, kEventTypeCount> m_blocked{};
    std::array<IEventObserver*, kHeldObservers> m_held{};
    std::vector<IEventObserver*> m_more;
    std::size_t m_count = 0;
    IEventSender* m_defaultSender;
};

} // namespace partsengine
