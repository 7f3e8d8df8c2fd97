#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A time-out meaning "no limit".
inline constexpr std::uint32_t kInfiniteWait = 0xFFFFFFFFu;

// Results of CWaitableEvent::WaitAny besides the index of the event.
inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// A signal threads wait on. An auto-reset event wakes one wait and clears
// itself as that wait returns; a manual-reset event stays set until Reset.
class CWaitableEvent {
public:
    explicit CWaitableEvent(bool manualReset, bool initiallySet = false);
    ~CWaitableEvent();
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event was (or became) set within timeoutMs; 0 only tests.
    bool Wait(std::uint32_t timeoutMs);

    // Waits until any of the events is set and returns its index. When
    // several are set the lowest index wins and only that event is consumed,
    // so earlier events take priority. kWaitTimedOut after timeoutMs;
    // kWaitFailed for an empty list or a null entry.
    static int WaitAny(CWaitableEvent* const* events, int count, std::uint32_t timeoutMs);

private:
    struct SWaiter;

    bool m_manualReset;
    bool m_set;
    std::vector<SWaiter*> m_waiters;
};

} // namespace platform
