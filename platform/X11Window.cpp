/*
 * Asks the X server and the window manager about an SDL window, over the connection SDL itself
 * opened, and turns raw X events into SX11WindowNews. Functions that take an SDL_Window first go
 * through GetX11Window and give up quietly when SDL runs on another driver. For events,
 * ReceiveX11Events has to come first; SDL then delivers system messages that ReadX11WindowNews
 * reduces to one piece of news each. Xlib's error handlers are shared by the whole process, so one
 * is swapped only briefly and the other installed once.
 */
#include "platform/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The display stays SDL's: callers borrow it and must not close it.
bool GetX11Window(SDL_Window* window, Display*& display, ::Window& xwindow)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest, so it must be set ahead of the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

// Xlib's default handler ends the process on a protocol error; with this one the failed request
// merely reports failure to its caller.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The 32-bit items (atoms, windows) of the property on the given window,
// when it has the type asked for; none otherwise. A window that is gone is
// an error the caller has set aside.
std::vector<unsigned long> ReadProperty32(Display* display, ::Window of, Atom property, Atom type, long most)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, of, property, 0, most, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        if (actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        // Freed outside the type check, since a property of another type can also come with
        // memory; the items were copied out before.
        XFree(data);
    }
    return items;
}

// The window named by the property on the given window, or None.
::Window NamedWindow(Display* display, ::Window of, Atom property)
{
    const std::vector<unsigned long> named = ReadProperty32(display, of, property, XA_WINDOW, 1);
    return named.size() == 1 ? named.front() : None;
}

pid_t g_displayLossOwner = 0;
XIOErrorHandler g_defaultDisplayLoss = nullptr;

// A forked child inherits both the connection and this handler. Its process id differs from the
// stored one, so it leaves through _exit, without running the parent's exit handlers or flushing
// its copied buffers.
int OnLostDisplay(Display* display)
{
    if (::getpid() != g_displayLossOwner)
        ::_exit(1);
    return g_defaultDisplayLoss ? g_defaultDisplayLoss(display) : 0;
}

} // namespace

bool GetX11PointerPlace(SDL_Window* window, int& x, int& y)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow))
        return false;
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned int buttons = 0;
    // The place is relative to the window, so it is negative left of or above it. False also means
    // the pointer is on another screen.
    return XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &x, &y, &buttons) == True;
}

void EndForkedChildrenOnLostX11Display()
{
    // Runs once only: a second installation would get OnLostDisplay back as the previous handler,
    // and it would then call itself without end.
    static const bool set = [] {
        g_displayLossOwner = ::getpid();
        g_defaultDisplayLoss = XSetIOErrorHandler(OnLostDisplay);
        return true;
    }();
    (void)set;
}

// False also when the window is not on X11 at all, so it does not by itself mean that a manager
// runs.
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
    // Errors of earlier requests arrive here, while the usual handler still stands.
    XSync(display, False);
    const auto handler = XSetErrorHandler(IgnoreXError);
    const ::Window manager = NamedWindow(display, DefaultRootWindow(display), check);
    const bool managed = manager != None && NamedWindow(display, manager, check) == manager;
    // Waits for the errors of the queries above before the old handler returns; a late one would
    // otherwise reach it.
    XSync(display, False);
    XSetErrorHandler(handler);
    return !managed;
}

// Opens a connection of its own and drops it again, so it needs no SDL window; a null name makes
// Xlib use DISPLAY.
bool CanOpenX11Display(const char* name)
{
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

unsigned long GetX11WindowId(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    return GetX11Window(window, display, xwindow) ? xwindow : None;
}

void ReceiveX11Events()
{
    // SDL2 leaves these events off by default, and without them ReadX11WindowNews gets nothing to
    // read.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool ReadX11WindowNews(const SDL_SysWMmsg* message, SX11WindowNews& news)
{
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message->msg.x11.event;
    news = {};
    // The last request the server had handled when it sent the event. Against the serial from
    // GetX11WindowSize, say 120, an event with 119 is older than that answer.
    news.serial = event.xany.serial;
    if (event.type == ConfigureNotify) {
        news.window = event.xconfigure.window;
        news.sized = true;
        news.width = event.xconfigure.width;
        news.height = event.xconfigure.height;
        return true;
    }
    if (event.type == EnterNotify || event.type == LeaveNotify) {
        news.window = event.xcrossing.window;
        news.crossed = true;
        return true;
    }
    // Only moves made with XSendEvent, such as those of TellX11PointerPlace, count; the server's
    // own moves end in false.
    if (event.type == MotionNotify && event.xmotion.send_event) {
        news.window = event.xmotion.window;
        news.sentMove = true;
        return true;
    }
    // On another screen the event's x and y do not describe a place in the window. Wheel notches
    // are buttons 4 and 5 in X and pass through here too.
    if ((event.type == ButtonPress || event.type == ButtonRelease) && event.xbutton.same_screen) {
        news.window = event.xbutton.window;
        news.button = event.xbutton.button;
        news.pressed = event.type == ButtonPress;
        news.x = event.xbutton.x;
        news.y = event.xbutton.y;
        return true;
    }
    // With True the atom is looked up but not created; if nobody has made it the result is None,
    // which matches no property. The news tells only of a change, and HasX11FullScreenState reads
    // the outcome.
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
    const std::vector<unsigned long> states = ReadProperty32(display, xwindow, state, XA_ATOM, 64);
    return std::find(states.begin(), states.end(), fullScreen) != states.end();
}

// True means the request was sent, not granted; the answer shows later in the window's
// _NET_WM_STATE.
bool AskX11WindowManagerForFullScreen(SDL_Window* window, bool fullScreen)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    if (!GetX11Window(window, display, xwindow))
        return false;
    // A managed window has its window manager's WM_STATE, normal or iconic
    // (a withdrawn one has none, or says so), or, under a manager that sets
    // none, is mapped.
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> state = ReadProperty32(display, xwindow, wmState, wmState, 1);
    XWindowAttributes attributes;
    if ((state.empty() || state.front() == WithdrawnState) &&
        (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state == IsUnmapped))
        return false;
    // A _NET_WM_STATE client message to the root window: add (1) or remove
    // (0) the state, asked by an application (1).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = fullScreen ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1;
    // The two masks direct the message to the window manager, which listens for them on the root
    // window. data.l[2] is still zero, meaning no second state to change.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XFlush(display);
    return true;
}

// Sends the window a made-up motion event; the real pointer stays where it is.
void TellX11PointerPlace(SDL_Window* window, int x, int y)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    if (!GetX11Window(window, display, xwindow))
        return;
    XEvent event{};
    XMotionEvent& motion = event.xmotion;
    motion.type = MotionNotify;
    motion.window = xwindow;
    motion.root = DefaultRootWindow(display);
    motion.time = CurrentTime;
    motion.x = x;
    motion.y = y;
    ::Window child = None;
    // Fills in the root coordinates that belong to x and y: with the window at (100, 50), the
    // place (20, 10) becomes (120, 60).
    XTranslateCoordinates(display, xwindow, motion.root, x, y, &motion.x_root, &motion.y_root, &child);
    motion.is_hint = NotifyNormal;
    motion.same_screen = True;
    XSendEvent(display, xwindow, False, PointerMotionMask, &event);
    XFlush(display);
}

bool GetX11WindowSize(SDL_Window* window, int& width, int& height, unsigned long& serial)
{
    Display* display = nullptr;
    ::Window xwindow = None;
    XWindowAttributes attributes;
    if (!GetX11Window(window, display, xwindow))
        return false;
    // Taken before the query, which itself advances the counter, so that events with a lower
    // serial can be recognised as older than this size.
    serial = NextRequest(display);
    if (!XGetWindowAttributes(display, xwindow, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

} // namespace platform
