/* A window manager for the window tests, on the X display of DISPLAY: it
 * maps and configures the windows that ask, without frames, names itself as
 * a manager through _NET_SUPPORTING_WM_CHECK, and answers requests for full
 * screen (_NET_WM_STATE) as a test wants them answered, raising a window it
 * puts in full screen with the windows transient for it above it:
 *
 *   merel-test-wm [--delay MS] [--refuse]
 *
 * --delay answers each request MS milliseconds after it came (a busy or
 * slow manager); --refuse never grants full screen. It writes "ready" on a
 * line of its own once it manages the display, and ends at SIGTERM: as
 * window managers do, it gives the windows it holds in full screen their
 * windowed places and sizes back (their state left as it was), and the
 * server drops what it made (its check window with it). */

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

enum { kMaxPending = 64 };

struct SPending {
    Window window;
    int add;
    long long due;
};

struct SGeometry {
    Window window;
    int x, y;
    unsigned width, height;
};

static struct SPending g_pending[kMaxPending];
static int g_pendingCount;
/* The windowed geometry of windows in full screen, to give back. */
static struct SGeometry g_saved[kMaxPending];
static int g_savedCount;
static int g_otherManager;

static volatile sig_atomic_t g_ending;

static void OnTerm(int number)
{
    (void)number;
    g_ending = 1;
}

static Atom g_state;
static Atom g_fullScreen;

static long long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int OnStartError(Display* display, XErrorEvent* error)
{
    (void)display;
    if (error->error_code == BadAccess)
        g_otherManager = 1;
    return 0;
}

/* Windows go away at any time; what was asked of one that is gone is no
 * fault of ours. */
static int OnError(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static struct SGeometry* FindSaved(Window window)
{
    for (int i = 0; i < g_savedCount; ++i)
        if (g_saved[i].window == window)
            return &g_saved[i];
    return NULL;
}

static void Schedule(Window window, int add, int delayMs)
{
    if (g_pendingCount == kMaxPending)
        return;
    g_pending[g_pendingCount].window = window;
    g_pending[g_pendingCount].add = add;
    g_pending[g_pendingCount].due = NowMs() + delayMs;
    ++g_pendingCount;
}

/* Raises the window, and the windows that belong to it (transient for
 * it: its boxes) over it, as window managers keep them. */
static void RaiseWithTransients(Display* display, Window window)
{
    XRaiseWindow(display, window);
    Window root = None;
    Window parent = None;
    Window* children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        Window owner = None;
        if (children[i] != window && XGetTransientForHint(display, children[i], &owner) && owner == window)
            XRaiseWindow(display, children[i]);
    }
    if (children)
        XFree(children);
}

static void SetFullScreen(Display* display, Window window, int on)
{
    struct SGeometry* saved = FindSaved(window);
    if (on && !saved) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || g_savedCount == kMaxPending)
            return;
        saved = &g_saved[g_savedCount++];
        saved->window = window;
        saved->x = attributes.x;
        saved->y = attributes.y;
        saved->width = (unsigned)attributes.width;
        saved->height = (unsigned)attributes.height;
        Screen* screen = DefaultScreenOfDisplay(display);
        XMoveResizeWindow(display, window, 0, 0, (unsigned)WidthOfScreen(screen), (unsigned)HeightOfScreen(screen));
        XChangeProperty(display, window, g_state, XA_ATOM, 32, PropModeReplace, (unsigned char*)&g_fullScreen, 1);
        RaiseWithTransients(display, window);
    } else if (!on && saved) {
        XMoveResizeWindow(display, window, saved->x, saved->y, saved->width, saved->height);
        XChangeProperty(display, window, g_state, XA_ATOM, 32, PropModeReplace, NULL, 0);
        *saved = g_saved[--g_savedCount];
    }
}

static int WantsFullScreen(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = NULL;
    int wants = 0;
    if (XGetWindowProperty(display, window, g_state, 0, 32, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; ++i)
            wants |= ((Atom*)data)[i] == g_fullScreen;
        XFree(data);
    }
    return wants;
}

int main(int argc, char** argv)
{
    int delayMs = 0;
    int refuse = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--delay") == 0 && i + 1 < argc)
            delayMs = atoi(argv[++i]);
        else if (strcmp(argv[i], "--refuse") == 0)
            refuse = 1;
        else {
            fprintf(stderr, "usage: %s [--delay MS] [--refuse]\n", argv[0]);
            return 2;
        }
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSetErrorHandler(OnStartError);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_otherManager) {
        fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(OnError);

    g_state = XInternAtom(display, "_NET_WM_STATE", False);
    g_fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Window checkWindow = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XChangeProperty(display, checkWindow, check, XA_WINDOW, 32, PropModeReplace, (unsigned char*)&checkWindow, 1);
    XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace, (unsigned char*)&checkWindow, 1);
    const Atom offered[] = {g_state, g_fullScreen};
    XChangeProperty(display, root, supported, XA_ATOM, 32, PropModeReplace, (const unsigned char*)offered, 2);
    XSync(display, False);
    /* Without SA_RESTART: the wait for events ends at the signal. */
    struct sigaction term;
    memset(&term, 0, sizeof term);
    term.sa_handler = OnTerm;
    sigemptyset(&term.sa_mask);
    sigaction(SIGTERM, &term, NULL);
    printf("ready\n");
    fflush(stdout);

    while (!g_ending) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case MapRequest:
                XMapWindow(display, event.xmaprequest.window);
                XSetInputFocus(display, event.xmaprequest.window, RevertToPointerRoot, CurrentTime);
                if (!refuse && WantsFullScreen(display, event.xmaprequest.window))
                    Schedule(event.xmaprequest.window, 1, delayMs);
                break;
            case ConfigureRequest: {
                const XConfigureRequestEvent* request = &event.xconfigurerequest;
                if (FindSaved(request->window)) {
                    /* Full screen keeps its place and size; the window is
                     * told so. */
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(display, request->window, &attributes)) {
                        XEvent told;
                        memset(&told, 0, sizeof told);
                        told.xconfigure.type = ConfigureNotify;
                        told.xconfigure.event = request->window;
                        told.xconfigure.window = request->window;
                        told.xconfigure.x = attributes.x;
                        told.xconfigure.y = attributes.y;
                        told.xconfigure.width = attributes.width;
                        told.xconfigure.height = attributes.height;
                        XSendEvent(display, request->window, False, StructureNotifyMask, &told);
                    }
                    break;
                }
                XWindowChanges changes;
                changes.x = request->x;
                changes.y = request->y;
                changes.width = request->width;
                changes.height = request->height;
                changes.border_width = request->border_width;
                changes.sibling = request->above;
                changes.stack_mode = request->detail;
                XConfigureWindow(display, request->window, (unsigned)request->value_mask, &changes);
                break;
            }
            case ClientMessage: {
                const XClientMessageEvent* message = &event.xclient;
                if (message->message_type != g_state || message->format != 32)
                    break;
                if ((Atom)message->data.l[1] != g_fullScreen && (Atom)message->data.l[2] != g_fullScreen)
                    break;
                const long action = message->data.l[0];
                const int on = FindSaved(message->window) != NULL;
                const int add = action == 1 || (action == 2 && !on);
                if (add && refuse)
                    break;
                Schedule(message->window, add, delayMs);
                break;
            }
            case UnmapNotify:
            case DestroyNotify: {
                const Window gone = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
                struct SGeometry* saved = FindSaved(gone);
                if (saved && event.type == DestroyNotify)
                    *saved = g_saved[--g_savedCount];
                break;
            }
            default: break;
            }
        }
        /* The answers that are due, in the order asked. */
        const long long now = NowMs();
        long long next = -1;
        int kept = 0;
        for (int i = 0; i < g_pendingCount; ++i) {
            if (g_pending[i].due <= now) {
                SetFullScreen(display, g_pending[i].window, g_pending[i].add);
            } else {
                if (next < 0 || g_pending[i].due < next)
                    next = g_pending[i].due;
                g_pending[kept++] = g_pending[i];
            }
        }
        g_pendingCount = kept;
        XFlush(display);
        if (XPending(display))
            continue;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        struct timeval wait;
        const long long left = next < 0 ? 1000 : next - now;
        wait.tv_sec = (time_t)(left / 1000);
        wait.tv_usec = (suseconds_t)(left % 1000 * 1000);
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &wait);
    }
    for (int i = 0; i < g_savedCount; ++i)
        XMoveResizeWindow(display, g_saved[i].window, g_saved[i].x, g_saved[i].y, g_saved[i].width,
                          g_saved[i].height);
    XCloseDisplay(display);
    return 0;
}
