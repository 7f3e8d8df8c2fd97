/*
 * Sends one client message over a short-lived X connection of its own, after checking that the
 * window's id is a whole decimal number.
 */
#include "tests/host/WindowCloseRequest.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace hosttest {

bool RequestWindowClose(const std::string& display, const std::string& window)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(window.c_str(), &end, 10);
    if (window.empty() || *end != '\0')
        return false;
    Display* server = XOpenDisplay(display.c_str());
    if (!server)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(server, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The first data word names the protocol asked for, the second carries the time.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(server, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(server, id, False, NoEventMask, &event) != 0;
    // Waits until the server has handled the message before the connection closes.
    XSync(server, False);
    XCloseDisplay(server);
    return sent;
}

} // namespace hosttest
