#pragma once

#include "platform/WaitableEvent.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace thread {

inline constexpr std::uint32_t kInfinite = platform::kInfiniteWait;
inline constexpr int kWaitTimedOut = platform::kWaitTimedOut;
inline constexpr int kWaitFailed = platform::kWaitFailed;

// An unnamed auto-reset event: a Set wakes one wait and clears as that wait
// returns. Empty until Create.
class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Replaces any previous event by a new one, not set. False when the new
    // event cannot be made; the object is then empty.
    bool Create();
    void Close();
    bool IsCreated() const { return m_event != nullptr; }

    // False on an empty object.
    bool Set();
    bool Reset();

    // True when the event was set within timeoutMs (and is now consumed);
    // false on time-out or an empty object. A time-out of 0 only tests.
    bool Wait(std::uint32_t timeoutMs);

    // Index of the first set event of the list, which alone is consumed;
    // earlier events win over later ones. kWaitTimedOut after timeoutMs,
    // kWaitFailed when an event is empty or the list is empty or too long.
    static int WaitAny(std::initializer_list<CEvent*> events, std::uint32_t timeoutMs);

private:
    std::unique_ptr<platform::CWaitableEvent> m_event;
};

} // namespace thread
