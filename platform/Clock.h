#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started, as a 32-bit count that wraps to 0
// after about 49.7 days.
std::uint32_t GetTickCount32();

// Replaces the source of GetTickCount32, so that tests can walk the clock
// through a wrap; null restores the system clock. Returns the source that
// was in force (null for the system clock).
using TickSource = std::uint32_t (*)();
TickSource SetTickSource(TickSource source);

void SleepMilliseconds(std::uint32_t ms);

struct SLocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local date and time now, for the names offered when something is
// saved. Tests replace the source; null restores the system clock. Returns
// the source that was in force.
using LocalTimeSource = SLocalTime (*)();
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);
SLocalTime GetLocalTimeNow();

// The multimedia-timer period. The host's sleeps and waits already have
// millisecond resolution, so beginning and ending a period change nothing;
// the range is what a caller may ask for.
bool GetTimerPeriodRange(std::uint32_t& minMs, std::uint32_t& maxMs);
bool BeginTimerPeriod(std::uint32_t ms);
void EndTimerPeriod(std::uint32_t ms);

} // namespace platform
