/*
 * Slows the main loop by sleeping in each Pace call, with a delay steered by how many frames
 * CountFrame counted in the last period. Pace does not count frames itself, so the loop has to
 * call both.
 */
#include "graphics/ririduri/FrameSkipper.h"

#include "foundation/thread/MonotonicClock.h"
#include "platform/Clock.h"

namespace ririduri {

namespace {
constexpr std::uint32_t kPeriodMs = 3000;
constexpr int kTooFast = 273;
constexpr int kTooSlow = 180;
constexpr std::uint32_t kInactiveSleepMs = 50;
} // namespace

CFrameSkipper::CFrameSkipper() : m_sleep(platform::SleepMilliseconds) {}

void CFrameSkipper::Start(IMainWindow* window, ITimer* timer)
{
    m_window = window;
    m_timer = timer;
    RestartPeriod();
}

std::uint32_t CFrameSkipper::Now() const
{
    return m_timer ? m_timer->GetTime() : GetMonotonicTime();
}

void CFrameSkipper::Sleep(std::uint32_t ms) const
{
    if (m_sleep)
        m_sleep(ms);
}

void CFrameSkipper::RestartPeriod()
{
    m_count = 0;
    m_periodStart = Now();
}

void CFrameSkipper::SetPacing(bool on)
{
    // While pacing is off Update returns early and the period grows stale; a fresh one keeps that
    // stretch from moving the delay, which itself is kept.
    if (on && !m_pacing)
        RestartPeriod();
    m_pacing = on;
}

void CFrameSkipper::Update()
{
    if (!m_pacing)
        return;
    // Unsigned, so a clock that wrapped still gives the time passed.
    const std::uint32_t elapsed = Now() - m_periodStart;
    if (elapsed < kPeriodMs) {
        if (m_delay > 0)
            Sleep(std::uint32_t(m_delay));
        return;
    }
    // From a delay of 0, a period of 300 frames gives 1, one of 200 leaves it and one of 150
    // brings it back to 0.
    if (m_count >= kTooFast)
        ++m_delay;
    else if (m_count < kTooSlow && m_delay > 0)
        --m_delay;
    if (m_delay > 0)
        Sleep(std::uint32_t(m_delay));
    RestartPeriod();
}

void CFrameSkipper::Pace()
{
    if (m_sleepWhileInactive && m_window && !m_window->IsActive())
        Sleep(kInactiveSleepMs);
    Update();
    Sleep(1);
}

} // namespace ririduri
