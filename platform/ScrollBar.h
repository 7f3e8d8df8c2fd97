#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>

struct SDL_Surface;

// A window's two standard scroll bars, which SDL does not have: plain bars
// of our own along the right and the bottom edge, shown while their range
// holds more than one page. The client area is what they leave. The left
// button on a bar, and the mouse until that button is let go, reach the
// window as WM_NCLBUTTONDOWN, WM_NCMOUSEMOVE and WM_NCLBUTTONUP (wParam the
// bar's hit code, lParam the point in window coordinates); the default
// window procedure hands them to the bar, which sends WM_HSCROLL or
// WM_VSCROLL with the codes below for a click on an arrow or the trough and
// a drag of the thumb (the thumb's position in the high word of wParam and
// in the track position, lParam 0), and sb::EndScroll when the button goes
// up. Main thread only, like the windows.
namespace platform {

enum class EScrollBar { Horizontal, Vertical };

// The low word of WM_HSCROLL and WM_VSCROLL.
namespace sb {
constexpr std::uint16_t LineUp = 0;
constexpr std::uint16_t LineDown = 1;
constexpr std::uint16_t PageUp = 2;
constexpr std::uint16_t PageDown = 3;
constexpr std::uint16_t ThumbPosition = 4;
constexpr std::uint16_t ThumbTrack = 5;
constexpr std::uint16_t Top = 6;
constexpr std::uint16_t Bottom = 7;
constexpr std::uint16_t EndScroll = 8;
} // namespace sb

// The thickness of a bar, and the length of each arrow at its ends.
constexpr int kScrollBarSize = 16;

struct SScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    // Where a dragged thumb is; the position while nothing is dragged.
    // Read only.
    int trackPos = 0;
};

// What SetScrollInfo takes of the record.
enum : std::uint32_t {
    kScrollRange = 0x1,
    kScrollPage = 0x2,
    kScrollPos = 0x4,
};

// The page is held within 0 and the range's size, and the position
// within min and max - page + 1 (max when the page is 0). A bar that shows
// or hides changes the client area: the window gets WM_SIZE at once. With
// redraw the window is painted again. Both answer the position afterwards;
// 0 for something that is not a window.
int SetScrollInfo(WindowHandle window, EScrollBar bar, const SScrollInfo& info, std::uint32_t mask, bool redraw);
int SetScrollPos(WindowHandle window, EScrollBar bar, int pos, bool redraw);
int GetScrollPos(WindowHandle window, EScrollBar bar);
bool GetScrollInfo(WindowHandle window, EScrollBar bar, SScrollInfo& info);
bool IsScrollBarShown(WindowHandle window, EScrollBar bar);

// For the window layer. The room the shown bars take from the right and
// the bottom edge.
void GetScrollBarRoom(WindowHandle window, int& right, int& bottom);
// A left button pressed or released, or the mouse moved, at a point of the
// window, as the host reports it: true when a bar took it (the press
// landed on a bar, or the button is still down since), and the message
// for the bar is posted in place of the client's.
bool TakeScrollBarMouse(WindowHandle window, std::uint32_t mouseMessage, int x, int y);
// What the default window procedure does with the bar's messages.
void OnScrollBarMouse(WindowHandle window, std::uint32_t ncMessage, int x, int y);
// Draws the shown bars into the window's surface.
void DrawScrollBars(WindowHandle window, SDL_Surface* surface);
// The window goes.
void ForgetScrollBars(WindowHandle window);

} // namespace platform
