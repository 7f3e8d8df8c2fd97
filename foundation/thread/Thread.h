#pragma once

#include "platform/NativeThread.h"

#include <cstdint>

namespace thread {

// One thread at a time. The object never outlives its thread: starting
// again or destroying it waits without limit for the thread to return, so
// the owner must make the thread function return (through a stop event or
// flag) first.
class CThread {
public:
    using Procedure = platform::CNativeThread::Procedure;

    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Waits for and closes a previous thread, then runs procedure(parameter)
    // on a new one. False when it cannot be started.
    bool Start(Procedure procedure, void* parameter);

    // True once the thread has returned, or when there is none; false when
    // timeoutMs passed first.
    bool Wait(std::uint32_t timeoutMs);

    // Waits without limit for the thread and closes it.
    void Close();

    bool HasThread() const { return m_thread.IsHeld(); }
    // The thread exists and has not returned yet.
    bool IsRunning();

private:
    platform::CNativeThread m_thread;
};

} // namespace thread
