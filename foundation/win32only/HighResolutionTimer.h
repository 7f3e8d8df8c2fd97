#pragma once

#include <cstdint>

namespace win32only {

// One running measurement on the high-resolution counter.
class CHighResolutionTimer {
public:
    CHighResolutionTimer();
    virtual ~CHighResolutionTimer() = default;

    // Ticks since the timer was made.
    std::int64_t GetElapsedTicks() const;
    std::int64_t GetStartTicks() const { return m_start; }

    static std::int64_t Now();
    // Counter ticks per second; never below 1.
    static std::int64_t Frequency();
    // Ticks as whole milliseconds, with 64-bit arithmetic.
    static std::int64_t TicksToMilliseconds(std::int64_t ticks);

private:
    std::int64_t m_start;
};

} // namespace win32only
