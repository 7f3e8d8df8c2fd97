#pragma once

#include <string>

namespace hosttest {

// Asks the window (its id as xdotool gives it) on the X display (":n") to
// close, as a window manager does for its close button: the
// WM_DELETE_WINDOW message of the window's protocols. False when the display
// or the window cannot be reached.
bool RequestWindowClose(const std::string& display, const std::string& window);

} // namespace hosttest
