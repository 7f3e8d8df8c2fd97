/*
 * Raises the timer resolution and later puts it back, with file-level state pairing each begin
 * with one end.
 */
#include "foundation/thread/TimerResolution.h"

#include "platform/Clock.h"

#include <cstdint>

namespace {

bool g_periodBegun = false;
std::uint32_t g_minPeriod = 0;
std::uint32_t g_maxPeriod = 0;

} // namespace

void SetTimerResolution()
{
    // Must come first: the next call overwrites g_minPeriod, which the end needs.
    RestoreTimerResolution();
    if (!platform::GetTimerPeriodRange(g_minPeriod, g_maxPeriod))
        return;
    if (platform::BeginTimerPeriod(g_minPeriod))
        g_periodBegun = true;
}

void RestoreTimerResolution()
{
    if (g_periodBegun) {
        platform::EndTimerPeriod(g_minPeriod);
        g_periodBegun = false;
    }
}
