#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// One operating-system thread, joinable and waitable with a time-out.
class CNativeThread {
public:
    using Procedure = unsigned (*)(void* parameter);

    CNativeThread() = default;
    // Joins a thread still held.
    ~CNativeThread();
    CNativeThread(const CNativeThread&) = delete;
    CNativeThread& operator=(const CNativeThread&) = delete;

    // Starts procedure(parameter) at once, with the default stack or one of
    // stackBytes (reserved, not committed). False when a thread is still
    // held (Join it first) or the system refuses.
    bool Start(Procedure procedure, void* parameter, std::size_t stackBytes = 0);

    // True once the held thread has returned, or when none is held; false
    // when timeoutMs passed first (0 only tests).
    bool Wait(std::uint32_t timeoutMs);

    // Waits without limit for the held thread and forgets it. A thread that
    // joins itself cannot wait for its own end: it lets itself go instead.
    void Join();

    bool IsHeld() const { return m_state != nullptr; }
    bool IsCurrent() const;

private:
    struct SState;
    static void* Entry(void* cell);

    // Shared with the running thread, so that it never outlives what it
    // signals at its end.
    std::shared_ptr<SState> m_state;
};

} // namespace platform
