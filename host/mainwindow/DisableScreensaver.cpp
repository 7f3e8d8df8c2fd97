#include "host/mainwindow/DisableScreensaver.h"

#include "foundation/thread/MonotonicClock.h"
#include "platform/Window.h"

namespace mainwindow {

CDisableScreensaver::CDisableScreensaver(Clock clock) : m_clock(clock ? clock : GetMonotonicTime), m_enabledAt(m_clock())
{
}

void CDisableScreensaver::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        m_enabledAt = m_clock();
    Update();
}

bool CDisableScreensaver::IsSuppressing()
{
    // Unsigned, so a clock that wrapped still gives the time passed.
    return m_enabled && m_clock() - m_enabledAt < kSuppressMs;
}

void CDisableScreensaver::Update()
{
    platform::SetScreenSaverBlocked(IsSuppressing());
}

} // namespace mainwindow
