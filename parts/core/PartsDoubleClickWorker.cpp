#include "parts/core/PartsDoubleClickWorker.h"

#include "parts/core/EventArgs.h"
#include "parts/core/EventSubject.h"

#include <climits>
#include <cstdint>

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

void CPartsDoubleClickWorker::AdvanceTimer(int elapsed)
{
    const std::int64_t sum = static_cast<std::int64_t>(m_timer) + elapsed;
    m_timer = sum < m_timer || sum > INT_MAX ? kNoClick : static_cast<int>(sum);
}

} // namespace partsengine
