#pragma once

#include <cstdint>

namespace platform {

// A high-resolution counter and its ticks per second, for measuring how long
// code runs; the counter never goes back.
std::int64_t QueryPerformanceCounter64();
std::int64_t QueryPerformanceFrequency64();

// Replaces the counter and its frequency, so that tests can measure on a
// clock of their own; null restores the system counter. Returns the source
// that was in force (null for the system counter).
struct SPerformanceSource {
    std::int64_t (*counter)() = nullptr;
    std::int64_t frequency = 0;
};
const SPerformanceSource* SetPerformanceSource(const SPerformanceSource* source);

} // namespace platform
