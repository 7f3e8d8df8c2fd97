#include "graphics/ririduri/FPS.h"

#include "foundation/thread/MonotonicClock.h"

namespace ririduri {

namespace {
constexpr std::uint32_t kPeriodMs = 1000;
} // namespace

void CFPS::Start(ITimer* timer)
{
    m_timer = timer;
    m_count = 0;
    m_rate = 0.0f;
    m_periodStart = Now();
}

std::uint32_t CFPS::Now() const
{
    return m_timer ? m_timer->GetTime() : GetMonotonicTime();
}

void CFPS::CountFrame()
{
    ++m_count;
    const std::uint32_t now = Now();
    // Unsigned, so a clock that wrapped still gives the time passed.
    const std::uint32_t elapsed = now - m_periodStart;
    if (elapsed < kPeriodMs)
        return;
    m_rate = float(m_count) * 1000.0f / float(elapsed);
    m_count = 0;
    m_periodStart = now;
}

} // namespace ririduri
