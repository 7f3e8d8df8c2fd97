/*
 * Reads a replaceable counter, or CLOCK_MONOTONIC in nanoseconds when none is set. One atomic
 * pointer selects both the counter and its frequency; the source behind it is not copied, so it
 * must outlive its use.
 */
#include "platform/PerformanceCounter.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

std::atomic<const SPerformanceSource*> g_source{nullptr};

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

} // namespace

std::int64_t QueryPerformanceCounter64()
{
    if (const SPerformanceSource* source = g_source.load(std::memory_order_acquire))
        return source->counter();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

std::int64_t QueryPerformanceFrequency64()
{
    if (const SPerformanceSource* source = g_source.load(std::memory_order_acquire))
        return source->frequency;
    return kNanosecondsPerSecond;
}

const SPerformanceSource* SetPerformanceSource(const SPerformanceSource* source)
{
    return g_source.exchange(source, std::memory_order_acq_rel);
}

} // namespace platform
