#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

// What SDL does not tell of, or do for, a window on an X display, asked of
// the X server itself: whether a window manager looks after it, the size
// the server really gave it, the X events SDL reads but does not hand on
// (sizes, window-manager state, crossings of the window's edge, buttons
// with the pointer's place), where the pointer is and telling SDL so, full
// screen as the window manager holds it and asking it for full screen, and
// how a forked child ends when the display goes away.
namespace platform {

// True only for a window on an X display where no window manager runs (a
// bare server, a kiosk): requests meant for a window manager go unanswered
// there, and a window is placed and sized by its own requests.
bool IsOnUnmanagedX11Display(SDL_Window* window);

// The window's size as the X server has it; false for a window on no X
// display. The serial is the query's: events of the window with a lower one
// are older than the size read.
bool GetX11WindowSize(SDL_Window* window, int& width, int& height, unsigned long& serial);

// Whether an X server answers on the display named (null: the one DISPLAY
// names, none when it is unset).
bool CanOpenX11Display(const char* name);

// The X window behind an SDL window; 0 for a window on no X display.
unsigned long GetX11WindowId(SDL_Window* window);

// A process forked from this one (SDL shows its boxes from such a child)
// that loses its X display ends at once with _exit: Xlib's default ending
// calls exit(), which in a child would run this program's exit handlers
// without the threads they wait for, and hang there, holding the game,
// which waits for its box, with it. This process keeps the default ending.
// Set once; later calls do nothing.
void EndForkedChildrenOnLostX11Display();

// Lets SDL hand on the X events it reads (SDL_SYSWMEVENT), which tell what
// the server did to a window rather than what SDL asked of it.
void ReceiveX11Events();

// What an X event handed on by SDL tells of a window: the size the server
// gave it (ConfigureNotify, which a move gives too), that its window
// manager's state of it (_NET_WM_STATE) changed, that the pointer crossed
// its edge (EnterNotify, LeaveNotify, whatever their mode: SDL tells none
// of those a grab or an ungrab makes), a button (ButtonPress,
// ButtonRelease) with the place it tells, which SDL does not hand on, or a
// pointer motion a program sent (TellX11PointerPlace). False for any other
// event.
//
// A button's place is where the pointer was when the server handed the
// event on, which is where it went only while nobody held the pointer's
// events back: a window manager that grabs a button synchronously (as a
// click that focuses a window does) hands on what it held, a release among
// them, with the place the pointer has once it lets them go.
struct SX11WindowNews {
    unsigned long window = 0;
    unsigned long serial = 0;
    bool sized = false;
    int width = 0;
    int height = 0;
    bool stateChanged = false;
    bool crossed = false;
    bool sentMove = false;
    // The X button (1 left, 2 middle, 3 right, 4 to 7 the wheel's
    // notches), pressed or let go at x, y of the window.
    unsigned button = 0;
    bool pressed = false;
    int x = 0;
    int y = 0;
};
bool ReadX11WindowNews(const SDL_SysWMmsg* message, SX11WindowNews& news);

// Where the X server has the pointer, relative to the window's corner; false
// for a window on no X display or a pointer on another screen.
bool GetX11PointerPlace(SDL_Window* window, int& x, int& y);

// Whether the window manager holds the window in full screen.
bool HasX11FullScreenState(SDL_Window* window);

// Asks the window manager to put the window in full screen over the
// desktop, or to let go of it (also of a full screen it put the window in by
// itself, which SDL knows nothing of), as a desktop program does. False,
// asking nothing, while no window manager manages the window (it was never
// shown, or was hidden): it takes requests only for the windows it manages.
bool AskX11WindowManagerForFullScreen(SDL_Window* window, bool fullScreen);

// Tells SDL that the pointer is at x, y of the window, through a motion
// event of this program's own sent to the window, which SDL takes as it
// takes the server's. SDL follows the pointer only by the motions it is
// told: a window moved or sized under a still pointer, and crossings that
// tell no place, leave its place stale, and it drops a real move to that
// stale place as no move.
void TellX11PointerPlace(SDL_Window* window, int x, int y);

} // namespace platform
