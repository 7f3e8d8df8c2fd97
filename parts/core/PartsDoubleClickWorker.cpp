/*
 * Pairs clicks by a timer: a second click at 0 to 500 ms ends the pair, so a third starts a new
 * one.
 */
#include "parts/core/PartsDoubleClickWorker.h"

#include "parts/core/EventArgs.h"
#include "parts/core/EventSubject.h"

namespace partsengine {

void CPartsDoubleClickWorker::OnClick(int x, int y)
{
    if (m_timer >= 0 && m_timer <= kDoubleClickTime) {
        m_subject.Notify(SMouseDoubleClickEventArgs(x, y, 1), nullptr);
        m_timer = kNoClick;
    } else {
        m_timer = 0;
    }
}


} // namespace partsengine
