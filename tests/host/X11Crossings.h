#pragma once

#include <string>

namespace hosttest {

// Sends the X window (its id in decimal, as xdotool tells it) on the
// display (":n") the crossings of its edge that a button's grab gives: a
// leave, an enter and a leave, each telling the place (0, 0), while the
// pointer stays where it is. False when the display cannot be opened.
bool SendGrabCrossings(const std::string& display, const std::string& window);

} // namespace hosttest
