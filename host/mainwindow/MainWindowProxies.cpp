/*
 * Turns raw wheel deltas into whole notches, kept both as running totals and by pointer place.
 */
#include "host/mainwindow/MainWindowProxies.h"

#include "platform/WindowMessages.h"

namespace mainwindow {

void CMouseWheel::AddDelta(int delta, const common::CPoint& screen)
{
    m_accumulated += delta;
    SWheelTurn turn{screen.x, screen.y, 0, 0};
    while (m_accumulated >= platform::kWheelDelta) {
        m_accumulated -= platform::kWheelDelta;
        ++turn.forward;
    }
    // A delta of -300 gives two backward notches and leaves -60 waiting for the next message.
    while (m_accumulated <= -platform::kWheelDelta) {
        m_accumulated += platform::kWheelDelta;
        ++turn.backward;
    }
    if (turn.forward == 0 && turn.backward == 0)
        return;
    m_forward += turn.forward;
    m_backward += turn.backward;
    if (!m_turns.empty() && m_turns.back().x == turn.x && m_turns.back().y == turn.y) {
        m_turns.back().forward += turn.forward;
        m_turns.back().backward += turn.backward;
        return;
    }
    // The oldest place is folded into its successor before it goes, so the list still sums to the
    // totals.
    if (m_turns.size() == kMaxTurns) {
        m_turns[1].forward += m_turns[0].forward;
        m_turns[1].backward += m_turns[0].backward;
        m_turns.erase(m_turns.begin());
    }
    m_turns.push_back(turn);
}

// The part notch in m_accumulated outlives the reset.
void CMouseWheel::Reset()
{
    m_forward = 0;
    m_backward = 0;
    m_turns.clear();
}

} // namespace mainwindow
