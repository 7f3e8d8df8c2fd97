#pragma once

struct SDL_Window;

// What SDL does not tell of a window on an X display: whether a window
// manager looks after it, and the size the server really gave it.
namespace platform {

// True only for a window on an X display where no window manager runs (a
// bare server, a kiosk): requests meant for a window manager go unanswered
// there, and a window is placed and sized by its own requests.
bool IsOnUnmanagedX11Display(SDL_Window* window);

// The window's size as the X server has it; false for a window on no X
// display.
bool GetX11WindowSize(SDL_Window* window, int& width, int& height);

} // namespace platform
