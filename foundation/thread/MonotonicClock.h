#pragma once

#include <atomic>
#include <cstdint>

namespace thread {

// A millisecond clock that never goes back, across all threads. When the
// 32-bit system count wraps, the clock holds its last value until the count
// has passed it again.
class CMonotonicClock {
public:
    std::uint32_t Now();

private:
    std::atomic<std::uint32_t> m_last{0};
};

} // namespace thread

// The process-wide clock: frame pacing, the host's timer and the random
// seeds all read this one.
std::uint32_t GetMonotonicTime();
