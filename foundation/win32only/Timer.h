#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>

namespace win32only {

// A window timer; it stops with this object.
class CTimer {
public:
    CTimer() = default;
    ~CTimer() { Stop(); }
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Stops a running timer, then starts this one.
    bool Start(platform::WindowHandle window, std::uintptr_t id, std::uint32_t periodMs);
    void Stop();
    bool IsRunning() const { return m_id != 0; }

private:
    std::uintptr_t m_id = 0;
    platform::WindowHandle m_window = nullptr;
};

} // namespace win32only
