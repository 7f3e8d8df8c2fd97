#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace testsupport {

// The tick count of windows, their timers and menu strips, walked by hand
// while this object lives.
class CFakeClock {
public:
    CFakeClock() { platform::SetTickSource(&Now); }
    ~CFakeClock() { platform::SetTickSource(nullptr); }
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    void Set(std::uint32_t now) { s_now = now; }
    void Advance(std::uint32_t ms) { s_now += ms; }
    static std::uint32_t Now() { return s_now; }

private:
    static inline std::uint32_t s_now = 0;
};

} // namespace testsupport
