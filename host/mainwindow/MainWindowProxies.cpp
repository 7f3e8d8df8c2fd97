#include "host/mainwindow/MainWindowProxies.h"

#include "platform/WindowMessages.h"

namespace mainwindow {

void CMouseWheel::AddDelta(int delta)
{
    m_accumulated += delta;
    while (m_accumulated >= platform::kWheelDelta) {
        m_accumulated -= platform::kWheelDelta;
        ++m_forward;
    }
    while (m_accumulated <= -platform::kWheelDelta) {
        m_accumulated += platform::kWheelDelta;
        ++m_backward;
    }
}

void CMouseWheel::Reset()
{
    m_forward = 0;
    m_backward = 0;
}

} // namespace mainwindow
