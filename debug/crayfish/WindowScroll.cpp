/*
 * Passes a page size and a unit count to a window's scroll bar and moves or reads the position
 * kept there. After page or count changes, Update has to run before a move, because the moves take
 * their limits from the bar.
 */
#include "debug/crayfish/WindowScroll.h"

#include <algorithm>

namespace crayfish {

void CWindowScroll::Update(platform::WindowHandle window) const
{
    platform::SScrollInfo info;
    info.min = 0;
    info.max = std::max(count - 1, 0);
    info.page = page;
    platform::SetScrollInfo(window, m_bar, info, platform::kScrollRange | platform::kScrollPage, true);
}

int CWindowScroll::GetMax(platform::WindowHandle window) const
{
    platform::SScrollInfo info;
    platform::GetScrollInfo(window, m_bar, info);
    return info.max;
}

int CWindowScroll::GetTrackPos(platform::WindowHandle window) const
{
    platform::SScrollInfo info;
    platform::GetScrollInfo(window, m_bar, info);
    return info.trackPos;
}

void CWindowScroll::MoveTo(platform::WindowHandle window, long long pos) const
{
    platform::SScrollInfo info;
    platform::GetScrollInfo(window, m_bar, info);
    // In a range of 0 to 9, 12 becomes 8. In a range of 0 to 0, position 0 becomes -1, which the
    // max below lifts back to 0.
    if (pos < info.min)
        pos = info.min;
    else if (pos >= info.max)
        pos = static_cast<long long>(info.max) - 1;
    platform::SetScrollPos(window, m_bar, static_cast<int>(std::max<long long>(pos, info.min)), true);
}

void CWindowScroll::MoveToEnd(platform::WindowHandle window) const
{
    const int max = GetMax(window);
    if (max >= 1)
        platform::SetScrollPos(window, m_bar, max, true);
}

} // namespace crayfish
