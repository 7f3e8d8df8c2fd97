#include "platform/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

bool GetX11Window(SDL_Window* window, Display*& display, ::Window& xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The window named by the property on the given window, or None; a window
// that is gone is an error the caller has set aside.
::Window NamedWindow(Display* display, ::Window of, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            named = *reinterpret_cast<::Window*>(data);
        XFree(data);
    }
    return named;
}

} // namespace

bool IsOnUnmanagedX11Display(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    if (!GetX11Window(window, display, xwindow))
        return false;
    // A window manager names its check window on the root window, and the
    // check window names itself while the manager lives; a name left behind
    // by one that ended names a window that is gone, and asking it is an
    // error set aside here rather than the end of the program.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XSync(display, False);
    const auto handler = XSetErrorHandler(IgnoreXError);
    const ::Window manager = NamedWindow(display, DefaultRootWindow(display), check);
    const bool managed = manager != None && NamedWindow(display, manager, check) == manager;
    XSync(display, False);
    XSetErrorHandler(handler);
    return !managed;
}

unsigned long GetX11WindowId(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    return GetX11Window(window, display, xwindow) ? xwindow : None;
}

void ReceiveX11Events()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool ReadX11WindowNews(const SDL_SysWMmsg* message, SX11WindowNews& news)
{
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message->msg.x11.event;
    news = {};
    news.serial = event.xany.serial;
    if (event.type == ConfigureNotify) {
        news.window = event.xconfigure.window;
        news.sized = true;
        news.width = event.xconfigure.width;
        news.height = event.xconfigure.height;
        return true;
    }
    if (event.type == PropertyNotify &&
        event.xproperty.atom == XInternAtom(event.xproperty.display, "_NET_WM_STATE", True)) {
        news.window = event.xproperty.window;
        news.stateChanged = true;
        return true;
    }
    return false;
}

bool HasX11FullScreenState(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    if (!GetX11Window(window, display, xwindow))
        return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool held = false;
    if (XGetWindowProperty(display, xwindow, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; ++i)
            held = held || atoms[i] == fullScreen;
        XFree(data);
    }
    return held;
}

bool GetX11WindowSize(SDL_Window* window, int& width, int& height, unsigned long& serial)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    XWindowAttributes attributes;
    if (!GetX11Window(window, display, xwindow))
        return false;
    serial = NextRequest(display);
    if (!XGetWindowAttributes(display, xwindow, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

} // namespace platform
