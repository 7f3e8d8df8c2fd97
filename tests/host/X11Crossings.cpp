/*
 * Forges three crossing events on a connection of its own and sends them straight to the window,
 * leaving the real pointer alone.
 */
#include "tests/host/X11Crossings.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace hosttest {

bool SendGrabCrossings(const std::string& display, const std::string& window)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const ::Window id = std::strtoul(window.c_str(), nullptr, 10);
    for (const int type : {LeaveNotify, EnterNotify, LeaveNotify}) {
        // Zeroed first, so the coordinates that are not set below tell (0, 0).
        XEvent event{};
        event.xcrossing.type = type;
        event.xcrossing.window = id;
        event.xcrossing.root = DefaultRootWindow(x);
        event.xcrossing.mode = NotifyNormal;
        event.xcrossing.detail = NotifyAncestor;
        event.xcrossing.same_screen = True;
        // Each event goes out under the mask of its own kind, reaching clients that selected it.
        XSendEvent(x, id, False, type == LeaveNotify ? LeaveWindowMask : EnterWindowMask, &event);
    }
    XCloseDisplay(x);
    return true;
}

} // namespace hosttest
