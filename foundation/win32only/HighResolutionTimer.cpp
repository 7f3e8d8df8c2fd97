/*
 * Measures time as the difference between two readings of the platform's performance counter, the
 * first taken at construction.
 */
#include "foundation/win32only/HighResolutionTimer.h"

#include "platform/PerformanceCounter.h"

namespace win32only {

CHighResolutionTimer::CHighResolutionTimer()
    : m_start(Now())
{
}

std::int64_t CHighResolutionTimer::GetElapsedTicks() const
{
    return Now() - m_start;
}

std::int64_t CHighResolutionTimer::Now()
{
    return platform::QueryPerformanceCounter64();
}

std::int64_t CHighResolutionTimer::Frequency()
{
    const std::int64_t frequency = platform::QueryPerformanceFrequency64();
    // Keeps the division in TicksToMilliseconds from ever dividing by zero.
    return frequency > 0 ? frequency : 1;
}

std::int64_t CHighResolutionTimer::TicksToMilliseconds(std::int64_t ticks)
{
    // Multiplying first keeps the fraction: 1500 ticks at 1000000 a second give 1, not 0.
    return ticks * 1000 / Frequency();
}

} // namespace win32only
