/*
 * Ties one window timer to an object: a non-zero m_id marks it as running, so Start refuses id 0
 * and a repeated Stop does nothing.
 */
#include "foundation/win32only/Timer.h"

#include "platform/Window.h"

namespace win32only {

bool CTimer::Start(platform::WindowHandle window, std::uintptr_t id, std::uint32_t periodMs)
{
    Stop();
    if (id == 0 || !platform::SetWindowTimer(window, id, periodMs))
        return false;
    m_id = id;
    m_window = window;
    return true;
}

void CTimer::Stop()
{
    if (m_id != 0)
        platform::KillWindowTimer(m_window, m_id);
    m_id = 0;
    m_window = nullptr;
}

} // namespace win32only
