#pragma once

#include "foundation/host/GameServices.h"

#include <cstdint>

namespace ririduri {

// The frame-rate meter: frames counted over periods of at least one second.
class CFPS {
public:
    CFPS() = default;
    virtual ~CFPS() = default;
    CFPS(const CFPS&) = delete;
    CFPS& operator=(const CFPS&) = delete;

    // Count 0, rate 0, a new period from now.
    void Start(ITimer* timer);
    // Counts one frame; the frame that closes a period of 1000 ms or more
    // is counted in it.
    void CountFrame();
    // The last measured rate; 0.0 until a period has closed.
    float GetRate() const { return m_rate; }
    ITimer* GetTimer() const { return m_timer; }
    // The timer's milliseconds, or the program's monotonic clock without
    // one.
    std::uint32_t Now() const;

private:
    int m_count = 0;
    std::uint32_t m_periodStart = 0;
    float m_rate = 0.0f;
    ITimer* m_timer = nullptr;
};

} // namespace ririduri
