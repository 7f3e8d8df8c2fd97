/*
 * Plays the user and the other programs on a test's X display. Pointer, button and key events are
 * faked through XTest on one connection, a second holds pointer grabs as a foreign client would,
 * and a third watches the root window for full-screen requests. Most requests are followed by
 * XSync, so the server has handled them when the method returns, though the program under test may
 * not have reacted yet. IsOpen must be true before the other methods are used. HasWindowManager
 * stands apart, with a connection of its own.
 */
#include "tests/host/X11Input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace hosttest {

// Three clients of one server: a grab belongs to the client that took it, and the watcher's event
// queue can be drained without touching the others. The count lives here because it adds up over
// calls.
struct CX11Input::SConnections {
    Display* input = nullptr;
    Display* other = nullptr;
    Display* watch = nullptr;
    bool watching = false;
    int fullScreenRequests = 0;
};

namespace {

::Window Id(const std::string& window)
{
    return std::strtoul(window.c_str(), nullptr, 10);
}

// The window the property names on the given one, or None.
::Window NamedWindow(Display* display, ::Window of, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = None;
    // Asks for a single 32-bit item of type WINDOW. Xlib hands 32-bit items back as longs, which
    // is why the data can be read as a Window, and the buffer must be freed even when the type
    // does not fit.
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            named = *reinterpret_cast<const ::Window*>(data);
        XFree(data);
    }
    return named;
}

// Xlib's default handler ends the process on an error; this one lets the request merely fail.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// A connection that fails to open stays null and shows only through IsOpen.
CX11Input::CX11Input(const std::string& display) : m_x(std::make_unique<SConnections>())
{
    m_x->input = XOpenDisplay(display.c_str());
    m_x->other = XOpenDisplay(display.c_str());
    m_x->watch = XOpenDisplay(display.c_str());
}

CX11Input::~CX11Input()
{
    for (Display* display : {m_x->input, m_x->other, m_x->watch})
        if (display)
            XCloseDisplay(display);
}

bool CX11Input::IsOpen() const
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return m_x->input && m_x->other && m_x->watch && XTestQueryExtension(m_x->input, &event, &error, &major, &minor);
}

void CX11Input::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(m_x->input, DefaultScreen(m_x->input), x, y, CurrentTime);
    XSync(m_x->input, False);
}

void CX11Input::MoveTo(const std::string& window, int x, int y)
{
    int left = 0;
    int top = 0;
    ::Window child = 0;
    // XTest takes places on the screen, so the window's own coordinates are translated to the
    // root's first.
    XTranslateCoordinates(m_x->input, Id(window), DefaultRootWindow(m_x->input), x, y, &left, &top, &child);
    MoveTo(left, top);
}

void CX11Input::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(m_x->input, button, down ? True : False, CurrentTime);
    XSync(m_x->input, False);
}

void CX11Input::Click(unsigned button)
{
    Button(button, true);
    Button(button, false);
}

void CX11Input::Key(const std::string& name)
{
    // Only the key itself goes down and up, with no Shift or other modifier.
    const KeyCode code = XKeysymToKeycode(m_x->input, XStringToKeysym(name.c_str()));
    XTestFakeKeyEvent(m_x->input, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x->input, code, False, CurrentTime);
    XSync(m_x->input, False);
}

void CX11Input::Focus(const std::string& window)
{
    // The window must be viewable, or the server answers with an error.
    XSetInputFocus(m_x->input, Id(window), RevertToParent, CurrentTime);
    XSync(m_x->input, False);
}

bool CX11Input::GrabPointer()
{
    // Async modes keep events flowing during the grab; while it lasts, another client's attempt to
    // grab the pointer is refused.
    const bool grabbed = XGrabPointer(m_x->other, DefaultRootWindow(m_x->other), False,
                                      ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                      GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    XSync(m_x->other, False);
    return grabbed;
}

void CX11Input::UngrabPointer()
{
    XUngrabPointer(m_x->other, CurrentTime);
    XSync(m_x->other, False);
}

bool CX11Input::GetGeometry(const std::string& window, int& x, int& y, int& width, int& height)
{
    XWindowAttributes attributes;
    ::Window child = 0;
    // The attributes give a place relative to the parent, which may be a manager's frame, so the
    // window's origin is translated to the root instead.
    if (!XGetWindowAttributes(m_x->input, Id(window), &attributes) ||
        !XTranslateCoordinates(m_x->input, Id(window), attributes.root, 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void CX11Input::MoveResize(const std::string& window, int x, int y, int width, int height)
{
    XMoveResizeWindow(m_x->input, Id(window), x, y, unsigned(width), unsigned(height));
    XSync(m_x->input, False);
}

// The total since the first call, which also starts the watching: requests sent before it are not
// seen, so a test calls this once beforehand.
int CX11Input::CountFullScreenRequests()
{
    Display* x = m_x->watch;
    // Messages to the root window meant for its window manager reach every
    // client that watches the root's substructure.
    if (!m_x->watching) {
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
        m_x->watching = true;
    }
    XSync(x, False);
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const long fullScreen = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False));
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        // One message can change two states, named in words 1 and 2. The action in word 0 is not
        // looked at, so a request to leave full screen counts as well.
        if (event.type == ClientMessage && event.xclient.message_type == state &&
            (event.xclient.data.l[1] == fullScreen || event.xclient.data.l[2] == fullScreen))
            ++m_x->fullScreenRequests;
    }
    return m_x->fullScreenRequests;
}

bool CX11Input::GetPointer(int& x, int& y)
{
    return GetPointer(std::to_string(DefaultRootWindow(m_x->input)), x, y);
}

bool CX11Input::GetPointer(const std::string& window, int& x, int& y)
{
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned buttons = 0;
    // False also when the pointer is on another screen than the window.
    return XQueryPointer(m_x->input, Id(window), &root, &child, &rootX, &rootY, &x, &y, &buttons) == True;
}

bool HasWindowManager(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    // A check window named by a manager that ended is gone: asking it is an
    // error set aside.
    const auto handler = XSetErrorHandler(IgnoreXError);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const ::Window manager = NamedWindow(x, DefaultRootWindow(x), check);
    // A live manager's check window names itself. A leftover id on the root fails this, whether
    // its window is gone or the id now belongs to another.
    const bool managed = manager != None && NamedWindow(x, manager, check) == manager;
    // Lets any outstanding error arrive while it is still ignored, before the process-wide handler
    // is put back.
    XSync(x, False);
    XSetErrorHandler(handler);
    XCloseDisplay(x);
    return managed;
}

} // namespace hosttest
