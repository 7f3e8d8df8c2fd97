/*
 * Gives ticks, local time and sleeps from the host's clock. Ticks and local time each go through a
 * replaceable source, where null means the system's own. The tick source is atomic, so it can be
 * swapped while another thread asks for ticks.
 */
#include "platform/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {

namespace {

std::atomic<TickSource> g_tickSource{nullptr};
LocalTimeSource g_localTime = nullptr;

std::uint32_t SystemTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Worked out in 64 bits and then cut to the low 32: 4294967 s and 296 ms make 4294967296,
    // which comes out as 0.
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u
                           + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

SLocalTime ReadSystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace

LocalTimeSource SetLocalTimeSource(LocalTimeSource source)
{
    const LocalTimeSource old = g_localTime;
    g_localTime = source;
    return old;
}

SLocalTime GetLocalTimeNow()
{
    return g_localTime ? g_localTime() : ReadSystemLocalTime();
}

std::uint32_t GetTickCount32()
{
    // Loaded once, so that the pointer tested is the one called even when the source is swapped in
    // between.
    const TickSource source = g_tickSource.load(std::memory_order_acquire);
    return source ? source() : SystemTicks();
}

TickSource SetTickSource(TickSource source)
{
    return g_tickSource.exchange(source, std::memory_order_acq_rel);
}

void SleepMilliseconds(std::uint32_t ms)
{
    // 1500 ms become 1 s and 500000000 ns. When a signal interrupts the sleep, nanosleep writes
    // the rest into left, so the loop sleeps only what remains.
    timespec left{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool GetTimerPeriodRange(std::uint32_t& minMs, std::uint32_t& maxMs)
{
    minMs = 1;
    maxMs = 1000000;
    return true;
}

bool BeginTimerPeriod(std::uint32_t ms)
{
    return ms >= 1;
}

void EndTimerPeriod(std::uint32_t)
{
}

} // namespace platform
