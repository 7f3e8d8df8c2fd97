#include "host/mainwindow/MainWindowProxies.h"

#include "platform/WindowMessages.h"

namespace mainwindow {

void CMouseWheel::AddDelta(int delta, const common::CPoint& screen)
{
    m_accumulated += delta;
    const int counted = m_forward + m_backward;
    while (m_accumulated >= platform::kWheelDelta) {
        m_accumulated -= platform::kWheelDelta;
        ++m_forward;
    }
    while (m_accumulated <= -platform::kWheelDelta) {
        m_accumulated += platform::kWheelDelta;
        ++m_backward;
    }
    if (m_forward + m_backward != counted) {
        m_placed = true;
        m_place = screen;
    }
}

bool CMouseWheel::GetNotchPlace(common::CPoint& screen) const
{
    screen = m_place;
    return m_placed;
}

void CMouseWheel::Reset()
{
    m_forward = 0;
    m_backward = 0;
}

} // namespace mainwindow
