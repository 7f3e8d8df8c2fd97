#include "foundation/thread/MonotonicClock.h"

#include "platform/Clock.h"

namespace thread {

std::uint32_t CMonotonicClock::Now()
{
    // The reading comes first: two threads may read out of order, and the
    // one that loses the race gets the larger value already stored.
    const std::uint32_t reading = platform::GetTickCount32();
    std::uint32_t last = m_last.load(std::memory_order_acquire);
    while (reading >= last) {
        if (m_last.compare_exchange_weak(last, reading, std::memory_order_acq_rel, std::memory_order_acquire))
            return reading;
    }
    return last;
}

} // namespace thread

namespace {
// Constant-initialised, so it is ready before any constructor of the
// program runs and stays usable until the process ends.
thread::CMonotonicClock g_monotonicClock;
} // namespace

std::uint32_t GetMonotonicTime()
{
    return g_monotonicClock.Now();
}
