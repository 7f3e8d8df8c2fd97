#pragma once

#include "platform/ScrollBar.h"

namespace crayfish {

// What the log viewer keeps of one of its window's scroll bars: the page
// and the count of units to scroll through. The position is the bar's
// own, so the bar's limit (at most max - page + 1) applies to it too.
class CWindowScroll {
public:
    int page = 0;
    int count = 0;

    // Range 0 to max(count - 1, 0), the page, the position kept; redrawn.
    void Update(platform::WindowHandle window) const;
    int GetPos(platform::WindowHandle window) const { return platform::GetScrollPos(window, m_bar); }
    int GetMax(platform::WindowHandle window) const;
    // Below the minimum becomes the minimum, at or past the maximum the
    // maximum - 1; the bar limits it further.
    void MoveTo(platform::WindowHandle window, long long pos) const;
    // The maximum, which the bar limits to the top of the last page.
    void MoveToEnd(platform::WindowHandle window) const;
    // Where a dragged thumb is.
    int GetTrackPos(platform::WindowHandle window) const;

protected:
    explicit CWindowScroll(platform::EScrollBar bar) : m_bar(bar) {}

private:
    platform::EScrollBar m_bar;
};

class CWindowHScroll : public CWindowScroll {
public:
    CWindowHScroll() : CWindowScroll(platform::EScrollBar::Horizontal) {}
};

class CWindowVScroll : public CWindowScroll {
public:
    CWindowVScroll() : CWindowScroll(platform::EScrollBar::Vertical) {}
};

} // namespace crayfish
