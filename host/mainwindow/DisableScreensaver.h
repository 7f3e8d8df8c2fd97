#pragma once

#include "foundation/host/WindowServices.h"

#include <cstdint>

namespace mainwindow {

// The screensaver guard: each enabling keeps the screen saver and display
// power saving away for the next 30 seconds, so a game that wants them
// gone keeps enabling it (joystick input does too). The desktop is told
// whenever the answer may have changed.
class CDisableScreensaver : public IDisableScreensaver {
public:
    static constexpr std::uint32_t kSuppressMs = 30000;
    using Clock = std::uint32_t (*)();

    // The process-wide monotonic clock unless a test gives its own.
    explicit CDisableScreensaver(Clock clock = nullptr);

    void SetEnabled(bool enabled) override;
    bool IsSuppressing() override;
    // Blocks or lets through the desktop's screen saver as IsSuppressing
    // says; the window calls it on every timer tick.
    void Update();

private:
    Clock m_clock;
    bool m_enabled = false;
    std::uint32_t m_enabledAt;
};

} // namespace mainwindow
