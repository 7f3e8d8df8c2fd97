/*
 * Keeps, draws and operates the scroll bars of host windows. SetScrollInfo stores a bar's range
 * and tells the window its client size when the bar appears or goes. Mouse input takes two steps:
 * TakeScrollBarMouse turns a host event into a posted non-client message, and OnScrollBarMouse,
 * given such a message, updates the press state and sends scroll notices. A notice does not move
 * the bar's position; the window does that by calling SetScrollInfo or SetScrollPos. Place and
 * Thumb supply the geometry for both drawing and hit testing, so the two agree.
 */
#include "platform/ScrollBar.h"

#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

namespace {

struct SBar {
    SScrollInfo info;
    // The last result of NeedsShowing; SetScrollInfo compares it with the new one to notice that
    // the client area changes.
    bool shown = false;
};

struct SBars {
    // Index 0 is the horizontal bar and 1 the vertical one, as Index maps them.
    SBar bars[2];
    // The left button went down on a bar and is not up yet, as the host's
    // events tell; the mouse's messages go to the bars meanwhile.
    bool captured = false;
    // The bar the left button went down on (-1: none), and whether its
    // thumb is being dragged, grabbed this far from its start, as the
    // messages handed out so far tell.
    int pressed = -1;
    bool dragging = false;
    int grab = 0;
};

std::map<WindowHandle, SBars>& Table()
{
    static std::map<WindowHandle, SBars> table;
    return table;
}

SBars* Find(WindowHandle window)
{
    // The pointer handed out stays valid while other windows' entries come and go, since std::map
    // does not move its nodes; it dies when ForgetScrollBars erases this window.
    const auto found = Table().find(window);
    return found == Table().end() ? nullptr : &found->second;
}

int Index(EScrollBar bar) { return bar == EScrollBar::Vertical ? 1 : 0; }

// The last position a thumb can reach: the top of the last page.
long long TopPosition(const SScrollInfo& info)
{
    // For 0 to 99 with a page of 10 this is 90, where the last page shows 90 to 99. A page of 0 or
    // 1 gives max itself.
    return static_cast<long long>(info.max) - std::max(info.page - 1, 0);
}

void Limit(SScrollInfo& info)
{
    // The order matters: the size needs a max not below min, and the position's upper limit needs
    // the limited page. With 0 to 99 and a page of 10, a position of 95 becomes 90.
    info.max = std::max(info.max, info.min);
    const long long size = static_cast<long long>(info.max) - info.min + 1;
    info.page = static_cast<int>(std::clamp<long long>(info.page, 0, size));
    info.pos = static_cast<int>(std::clamp<long long>(info.pos, info.min, std::max<long long>(TopPosition(info), info.min)));
}

bool NeedsShowing(const SScrollInfo& info)
{
    // A bar is needed only while the page is smaller than the range: for 0 to 99, a page of 99
    // shows it and a page of 100 hides it.
    return info.max > info.min && static_cast<long long>(info.page) <= static_cast<long long>(info.max) - info.min;
}

void OuterSize(WindowHandle window, int& width, int& height)
{
    width = 0;
    height = 0;
    if (void* sdl = GetNativeWindow(window))
        SDL_GetWindowSize(static_cast<SDL_Window*>(sdl), &width, &height);
}

// A shown bar's rectangle in the window and its length along its axis.
struct SBarPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int length = 0;
};

bool Place(WindowHandle window, const SBars& bars, int index, SBarPlace& place)
{
    if (!bars.bars[index].shown)
        return false;
    int width = 0;
    int height = 0;
    OuterSize(window, width, height);
    if (index == 1) {
        // When both bars are shown, each stops short of the other, leaving the corner free for
        // DrawScrollBars to fill.
        const int bottom = bars.bars[0].shown ? kScrollBarSize : 0;
        place = {std::max(width - kScrollBarSize, 0), 0, kScrollBarSize, std::max(height - bottom, 0), 0};
        place.length = place.height;
    } else {
        const int right = bars.bars[1].shown ? kScrollBarSize : 0;
        place = {0, std::max(height - kScrollBarSize, 0), std::max(width - right, 0), kScrollBarSize, 0};
        place.length = place.width;
    }
    return true;
}

// On a bar too short for two full arrows, each takes half the length, which leaves at most one
// pixel of trough.
int ArrowLength(int length) { return std::min(kScrollBarSize, length / 2); }

// The thumb's start along the bar and its length; false when the trough
// has no room for one.
bool Thumb(const SScrollInfo& info, int length, int position, int& start, int& size)
{
    const int arrow = ArrowLength(length);
    const int trough = length - 2 * arrow;
    const long long range = static_cast<long long>(info.max) - info.min + 1;
    // The thumb takes the page's share of the trough, but at least 8 pixels; a page of 0 gives a
    // fixed size. A trough of 200 with a range of 0 to 99 and a page of 10 gives 20.
    size = info.page > 0 ? static_cast<int>(std::max<long long>(trough * static_cast<long long>(info.page) / range, 8))
                         : kScrollBarSize;
    if (size > trough)
        return false;
    const long long span = TopPosition(info) - info.min;
    const long long movable = trough - size;
    // The positions from min to the top one are spread over the free pixels, rounding down. In the
    // same example span is 90 and movable 180, so position 45 starts 90 pixels after the arrow.
    start = arrow + (span > 0 ? static_cast<int>((static_cast<long long>(position) - info.min) * movable / span) : 0);
    return true;
}

// The hit codes of WM_NCLBUTTONDOWN for the two bars.
constexpr WParam kHitHScroll = 6;
constexpr WParam kHitVScroll = 7;

// The shown bar under a point of the window; -1 for none.
int HitBar(WindowHandle window, const SBars& bars, int x, int y)
{
    for (int index = 0; index < 2; ++index) {
        SBarPlace place;
        if (Place(window, bars, index, place) && x >= place.x && y >= place.y && x < place.x + place.width &&
            y < place.y + place.height)
            return index;
    }
    return -1;
}

void SendClientSize(WindowHandle window)
{
    // A window that has no client rectangle to report is neither redrawn nor told.
    SRect client;
    if (!GetClientRect(window, client))
        return;
    InvalidateWindow(window);
    SendWindowMessage(window, wm::Size, kSizeRestored,
                      MakeLParam(static_cast<std::uint16_t>(client.Width()), static_cast<std::uint16_t>(client.Height())));
}

void FillRect(SDL_Surface* surface, int x, int y, int width, int height, std::uint32_t rgb)
{
    if (width <= 0 || height <= 0)
        return;
    const SDL_Rect rect{x, y, width, height};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

constexpr std::uint32_t kTroughColour = 0xF0F0F0;
constexpr std::uint32_t kArrowColour = 0xDADADA;
constexpr std::uint32_t kMarkColour = 0x606060;
constexpr std::uint32_t kThumbColour = 0xC0C0C0;
constexpr std::uint32_t kDraggedThumbColour = 0xA0A0A0;

// An arrow button: a square with a small triangle pointing away from the
// trough.
void DrawArrow(SDL_Surface* surface, const SBarPlace& place, bool vertical, bool atEnd, int arrow)
{
    const int along = atEnd ? place.length - arrow : 0;
    const int x = vertical ? place.x : place.x + along;
    const int y = vertical ? place.y + along : place.y;
    const int across = vertical ? place.width : place.height;
    FillRect(surface, x, y, vertical ? across : arrow, vertical ? arrow : across, kArrowColour);
    const int steps = std::min(arrow, across) / 4;
    // With arrow and across both 16 there are 4 steps at depths 6 to 9, with widths 2, 4, 6 and 8.
    // At the far end the depths run from 9 down to 6, which turns the point the other way.
    for (int i = 0; i < steps; ++i) {
        // Row i of the triangle, from its point outwards.
        const int depth = arrow / 2 - steps / 2 + (atEnd ? steps - 1 - i : i);
        const int half = i;
        if (vertical)
            FillRect(surface, x + across / 2 - half - 1, y + depth, 2 * half + 2, 1, kMarkColour);
        else
            FillRect(surface, x + depth, y + across / 2 - half - 1, 1, 2 * half + 2, kMarkColour);
    }
}

} // namespace

int SetScrollInfo(WindowHandle window, EScrollBar bar, const SScrollInfo& info, std::uint32_t mask, bool redraw)
{
    if (!IsHostWindow(window))
        return 0;
    // The first call for a window creates its entry; the other functions only look one up.
    SBars& bars = Table()[window];
    SBar& target = bars.bars[Index(bar)];
    if (mask & kScrollRange) {
        target.info.min = info.min;
        target.info.max = info.max;
    }
    if (mask & kScrollPage)
        target.info.page = info.page;
    if (mask & kScrollPos)
        target.info.pos = info.pos;
    Limit(target.info);
    // During a drag trackPos belongs to the mouse, so a window that sets its position in answer to
    // ThumbTrack does not disturb it.
    if (!(bars.pressed == Index(bar) && bars.dragging))
        target.info.trackPos = target.info.pos;
    const bool shown = NeedsShowing(target.info);
    // Copied before SendClientSize, because the window may set its bars again or be forgotten in
    // there; bars and target must not be used after that call.
    const int position = target.info.pos;
    if (shown != target.shown) {
        target.shown = shown;
        // A bar that goes while pressed ends its press without an EndScroll. dragging may stay
        // set, which does no harm as its readers test pressed too.
        if (!shown && bars.pressed == Index(bar))
            bars.pressed = -1;
        // The window learns its new client size; it may set its bars again.
        SendClientSize(window);
    } else if (redraw) {
        InvalidateWindow(window);
    }
    return position;
}

int SetScrollPos(WindowHandle window, EScrollBar bar, int pos, bool redraw)
{
    // Only pos is read from this under kScrollPos; the stored range and page stay.
    SScrollInfo info;
    info.pos = pos;
    return SetScrollInfo(window, bar, info, kScrollPos, redraw);
}

int GetScrollPos(WindowHandle window, EScrollBar bar)
{
    SScrollInfo info;
    GetScrollInfo(window, bar, info);
    return info.pos;
}

bool GetScrollInfo(WindowHandle window, EScrollBar bar, SScrollInfo& info)
{
    // Cleared first, so that GetScrollPos gets default values for an unknown window. A host window
    // whose bars were never set also yields defaults, but returns true.
    info = {};
    if (!IsHostWindow(window))
        return false;
    if (const SBars* bars = Find(window))
        info = bars->bars[Index(bar)].info;
    return true;
}

bool IsScrollBarShown(WindowHandle window, EScrollBar bar)
{
    const SBars* bars = Find(window);
    return bars && bars->bars[Index(bar)].shown;
}

void GetScrollBarRoom(WindowHandle window, int& right, int& bottom)
{
    const SBars* bars = Find(window);
    right = bars && bars->bars[1].shown ? kScrollBarSize : 0;
    bottom = bars && bars->bars[0].shown ? kScrollBarSize : 0;
}

bool TakeScrollBarMouse(WindowHandle window, std::uint32_t mouseMessage, int x, int y)
{
    SBars* bars = Find(window);
    if (!bars)
        return false;
    const LParam point = MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    if (mouseMessage == wm::LButtonDown) {
        const int index = HitBar(window, *bars, x, y);
        if (index < 0)
            return false;
        // Set at the event itself and not when the posted message is handled, so that moves and
        // the release arriving in between already go to the bar.
        bars->captured = true;
        PostWindowMessage(window, wm::NcLButtonDown, index == 1 ? kHitVScroll : kHitHScroll, point);
        return true;
    }
    if (!bars->captured)
        return false;
    // Capture ends with this event, but the release is still posted to the bar, wherever the
    // pointer is.
    if (mouseMessage == wm::LButtonUp)
        bars->captured = false;
    PostWindowMessage(window, mouseMessage == wm::LButtonUp ? wm::NcLButtonUp : wm::NcMouseMove, 0, point);
    return true;
}

void OnScrollBarMouse(WindowHandle window, std::uint32_t ncMessage, int x, int y)
{
    SBars* bars = Find(window);
    if (!bars)
        return;
    // The state is settled before the window hears of it: it may set its
    // bars again, or go, while it handles a message.
    struct SNotice {
        int index;
        std::uint16_t code;
        int position;
    };
    std::vector<SNotice> notices;
    if (ncMessage == wm::NcLButtonUp) {
        if (bars->pressed < 0)
            return;
        const int index = bars->pressed;
        SScrollInfo& info = bars->bars[index].info;
        // The dragged position is copied into the notice before trackPos is reset below. If the
        // window does not take it over, the thumb falls back to pos.
        if (bars->dragging)
            notices.push_back({index, sb::ThumbPosition, info.trackPos});
        notices.push_back({index, sb::EndScroll, 0});
        info.trackPos = info.pos;
        bars->pressed = -1;
        bars->dragging = false;
    } else if (ncMessage == wm::NcMouseMove) {
        SBarPlace place;
        if (bars->pressed < 0 || !bars->dragging || !Place(window, *bars, bars->pressed, place))
            return;
        SScrollInfo& info = bars->bars[bars->pressed].info;
        int start = 0;
        int size = 0;
        // Only the size is used here, and it does not depend on the position passed in.
        if (!Thumb(info, place.length, info.pos, start, size))
            return;
        const int along = bars->pressed == 1 ? y - place.y : x - place.x;
        const int arrow = ArrowLength(place.length);
        const int movable = place.length - 2 * arrow - size;
        // A pointer beyond either end holds the thumb at that end.
        const int offset = std::clamp(along - bars->grab - arrow, 0, std::max(movable, 0));
        const long long span = TopPosition(info) - info.min;
        // The reverse of Thumb, rounded to the nearest position: with min 0, span 90 and movable
        // 180, an offset of 91 gives (8190 + 90) / 180 = 46.
        info.trackPos = static_cast<int>(info.min + (movable > 0 ? (offset * span + movable / 2) / movable : 0));
        notices.push_back({bars->pressed, sb::ThumbTrack, info.trackPos});
    } else if (ncMessage == wm::NcLButtonDown) {
        const int index = HitBar(window, *bars, x, y);
        SBarPlace place;
        if (index < 0 || !Place(window, *bars, index, place))
            return;
        const SScrollInfo& info = bars->bars[index].info;
        const int along = index == 1 ? y - place.y : x - place.x;
        const int arrow = ArrowLength(place.length);
        // Recorded for arrows and trough as well, so that the release sends EndScroll for them
        // too.
        bars->pressed = index;
        bars->dragging = false;
        int start = 0;
        int size = 0;
        const bool thumb = Thumb(info, place.length, info.pos, start, size);
        if (along < arrow)
            notices.push_back({index, sb::LineUp, 0});
        else if (along >= place.length - arrow)
            notices.push_back({index, sb::LineDown, 0});
        else if (thumb && along >= start && along < start + size) {
            bars->dragging = true;
            // Keeps the grabbed point of the thumb under the pointer; pressing the thumb sends
            // nothing until the mouse moves.
            bars->grab = along - start;
        } else if (thumb)
            notices.push_back({index, along < start ? sb::PageUp : sb::PageDown, 0});
    }
    InvalidateWindow(window);
    // From here on only the local list is used, since a handler may have erased the bars. A notice
    // carries just the low 16 bits of a position, so 70000 arrives as 4464; during a drag
    // GetScrollInfo has the whole value in trackPos.
    for (const SNotice& notice : notices)
        SendWindowMessage(window, notice.index == 1 ? wm::VScroll : wm::HScroll,
                          MakeWParam(notice.code, static_cast<std::uint16_t>(notice.position)), 0);
}

void DrawScrollBars(WindowHandle window, SDL_Surface* surface)
{
    const SBars* bars = Find(window);
    if (!bars || !surface)
        return;
    for (int index = 0; index < 2; ++index) {
        SBarPlace place;
        if (!Place(window, *bars, index, place))
            continue;
        const bool vertical = index == 1;
        FillRect(surface, place.x, place.y, place.width, place.height, kTroughColour);
        const int arrow = ArrowLength(place.length);
        DrawArrow(surface, place, vertical, false, arrow);
        DrawArrow(surface, place, vertical, true, arrow);
        const SScrollInfo& info = bars->bars[index].info;
        const bool dragged = bars->pressed == index && bars->dragging;
        int start = 0;
        int size = 0;
        // A dragged thumb is drawn at trackPos, so it follows the mouse even when the window
        // leaves pos alone until the release.
        if (Thumb(info, place.length, dragged ? info.trackPos : info.pos, start, size)) {
            const std::uint32_t colour = dragged ? kDraggedThumbColour : kThumbColour;
            if (vertical)
                FillRect(surface, place.x + 1, place.y + start, place.width - 2, size, colour);
            else
                FillRect(surface, place.x + start, place.y + 1, size, place.height - 2, colour);
        }
    }
    // The corner where both bars meet.
    if (bars->bars[0].shown && bars->bars[1].shown) {
        int width = 0;
        int height = 0;
        OuterSize(window, width, height);
        FillRect(surface, width - kScrollBarSize, height - kScrollBarSize, kScrollBarSize, kScrollBarSize, kTroughColour);
    }
}

void ForgetScrollBars(WindowHandle window)
{
    // Drops a press or drag in progress too; non-client mouse messages still to come find no entry
    // and are ignored.
    Table().erase(window);
}

} // namespace platform
