#include "platform/Window.h"

#include "platform/Clock.h"
#include "platform/DisplayModes.h"
#include "platform/Headless.h"
#include "platform/HostPath.h"
#include "platform/InputQueue.h"
#include "platform/Menu.h"
#include "platform/MenuChooser.h"
#include "platform/ScrollBar.h"
#include "platform/ShownBox.h"
#include "platform/TextCodec.h"
#include "platform/VirtualKey.h"
#include "platform/WaylandDisplay.h"
#include "platform/X11Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

namespace platform {

struct SWindow {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    // The X window behind it; 0 on other drivers.
    unsigned long x11 = 0;
    // The size the window has, as its server last told (on X, its
    // ConfigureNotify; SDL's own size is the one it last asked for).
    int width = 0;
    int height = 0;
    // The X request that read the size: reports older than it are stale.
    unsigned long sizeSerial = 0;
    // A WM_SIZE is queued that tells the size the window has when it is
    // taken: a burst of sizes costs the window one.
    bool sizePosted = false;
    // Requests for full screen or out of it, counted: the answer to one is
    // no answer to a later one.
    std::uint32_t fullScreenRequest = 0;
    // A request for full screen (or out of it, as fullScreenAskedFor says)
    // waits for the window manager's answer since the tick given. One made
    // while a request the other way waited (crossed) is answered by a change
    // of the window's state alone: the manager answers the two in turn.
    bool fullScreenAsked = false;
    bool fullScreenAskedFor = false;
    bool fullScreenCrossed = false;
    std::uint32_t fullScreenAskedAt = 0;
    // ... or for the window to be shown, before which no window manager
    // manages it to take the request.
    bool fullScreenUnsent = false;
    // The window manager was asked for full screen over the desktop, and not
    // to let go of it since, nor did it by itself: it places and sizes the
    // window, as SDL does a window it holds in full screen.
    bool fullScreenByManager = false;
    bool invalid = true;
    bool acceptsDrops = false;
    bool destroying = false;
    bool composing = false;
};

namespace {

struct STimer {
    WindowHandle window;
    std::uintptr_t id;
    std::uint32_t period;
    std::uint32_t due;
};

struct SState {
    bool videoStarted = false;
    std::map<std::string, WindowProc> classes;
    std::vector<WindowHandle> windows; // creation order
    CInputQueue input;
    bool quitPosted = false;
    // The system's request to end went to the queue.
    bool endSessionPosted = false;
    int quitCode = 0;
    std::vector<STimer> timers;
    WindowHandle capture = nullptr;
    std::map<WParam, std::vector<std::string>> drops;
    std::vector<std::string> pendingDrop;
    WParam nextDrop = 1;
    SRect textInputRect;
    // An entry into this window was read and the move SDL follows it with
    // is yet to come.
    WindowHandle enteredWindow = nullptr;
    // The host's event of a button, read just before SDL's own of it: the
    // window and the place the pointer had when the button went.
    struct SHostButton {
        SPointer place;
        unsigned button = 0;
        bool pressed = false;
    };
    std::optional<SHostButton> hostButton;
    // The host grabbed or let go of the pointer, or moved or sized a
    // window, since the pointer's place was last read from it: it is read
    // again once the events waiting are read.
    bool pointerPlaceStale = false;
    // Meanwhile the place the events read left the pointer at may be stale,
    // and a button goes where its own X event puts it, which stands until
    // the next move.
    bool eventsPlaceStale = false;
    // The place SDL was last told the pointer is at (TellSdlWherePointerIs).
    SPointer toldSdl;
    // Why the last window could not be made.
    std::string windowFailure;
};

SState& State()
{
    static SState state;
    return state;
}

// Set by the first request to end for as long as windows last: a close
// the player made before the request was taken asks nothing either.
std::atomic<bool> g_closeRequested{false};

// The terminal closing (SIGHUP) ends the game as the other two do, in order.
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kCloseSignals)];

extern "C" void OnCloseSignal(int number)
{
    // The close goes through the message pump. A script that never pumps
    // would never see it, and a game that ends too slowly keeps the player
    // waiting, so a second request ends the process at once, as the signal
    // would have without us.
    if (g_closeRequested.exchange(true)) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    // A box waits for its player and would hold the request back: it is
    // taken as closed, and the request goes on to the message queue.
    CShownBox::CloseForEnd();
}

void InstallCloseSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kCloseSignals); ++i)
        sigaction(kCloseSignals[i], &action, &g_previous[i]);
}

void RemoveCloseSignals()
{
    for (std::size_t i = 0; i < std::size(kCloseSignals); ++i)
        sigaction(kCloseSignals[i], &g_previous[i], nullptr);
    g_closeRequested.store(false);
    State().endSessionPosted = false;
}

} // namespace

bool IsCloseRequestPending()
{
    return g_closeRequested.load();
}

namespace {

std::string DisplayNotOpened(const std::string& name)
{
    return "the display \"" + name + "\" could not be opened";
}

// Why a driver that shows on a display of its own (x11, wayland) could not
// start when that display is not there: the display is the cause, not the
// driver. False for other drivers, and where the display answers.
bool FindMissingDisplay(const char* driver, std::string& why)
{
    if (SDL_strcasecmp(driver, "x11") == 0) {
        const char* name = std::getenv("DISPLAY");
        if (CanOpenX11Display(name))
            return false;
        why = name && *name ? DisplayNotOpened(name) : "no display could be opened: DISPLAY names none";
        return true;
    }
    if (SDL_strcasecmp(driver, "wayland") == 0) {
        if (CanReachWaylandDisplay())
            return false;
        why = DisplayNotOpened(GetWaylandDisplayName());
        return true;
    }
    return false;
}

} // namespace

// The video subsystem stays up for the rest of the process once started:
// its drivers load libraries (EGL among them) that do not come back clean
// from being unloaded and loaded again.
bool EnsureVideo()
{
    SState& s = State();
    if (s.videoStarted)
        return true;
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (forced && !*forced)
        forced = nullptr;
    // The game shows on the display asked for or not at all: where that
    // cannot be opened, SDL would go on to a driver that shows nothing.
    // Unasked for, wayland's library writes its own complaints. (An empty
    // SDL_VIDEODRIVER would hold against a hint of ordinary priority.)
    if (!forced) {
        const bool onX11 = x11 && *x11;
        const bool onWayland = wayland && *wayland;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                                IsHeadless()            ? "offscreen"
                                : onWayland && !onX11   ? "wayland"
                                : onWayland             ? "x11,wayland"
                                                        : "x11",
                                SDL_HINT_OVERRIDE);
    }
    // Signals and the last window's close are ours to turn into messages.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The host's pointer follows a window from a press until every button is
    // let go, as SDL grabs it then (SetCapture grabs nothing of its own).
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "1", SDL_HINT_OVERRIDE);
    // The black of a window without a picture is filled in memory; a GL
    // renderer for it would only cost a context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The input method shows its own composition at the rectangle we give;
    // the window only learns when composing starts and ends.
    SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
    // The game decides when the screen saver waits (SetScreenSaverBlocked).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // A driver forced past our choice may fail on a display that is
        // fine: the line names what was asked for, unless its display is
        // not there.
        const char* display = x11 && *x11 ? x11 : wayland;
        if (forced && FindMissingDisplay(forced, s.windowFailure))
            return false;
        s.windowFailure = forced ? "the video driver \"" + std::string(forced) +
                                       "\" that SDL_VIDEODRIVER asks for could not be started: " + SDL_GetError()
                          : display && *display && !IsHeadless()
                              ? DisplayNotOpened(display)
                              : "the video could not be started: " + std::string(SDL_GetError());
        return false;
    }
    s.videoStarted = true;
    return true;
}

std::string GetWindowFailure()
{
    return State().windowFailure;
}

namespace {

WindowHandle FindBySdlId(Uint32 id)
{
    for (WindowHandle window : State().windows) {
        if (SDL_GetWindowID(window->sdl) == id)
            return window;
    }
    // Injected events may name no window: they go to the first one.
    return State().windows.empty() ? nullptr : State().windows.front();
}

// The message carries the input read since the last one.
void Post(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam, bool hostSize = false)
{
    State().input.Post({window, message, wParam, lParam}, hostSize);
}

bool IsDown(std::uint8_t key) { return State().input.IsDown(key); }

// A mouse event puts the pointer over its window, at the event's place.
void MovePointer(WindowHandle window, int x, int y)
{
    State().input.MovePointer(window, x, y);
}

// The pointer's place on the screen; false when it is over none of our
// windows.
bool PointerScreenPos(const SPointer& pointer, int& x, int& y)
{
    if (!pointer.window)
        return false;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(pointer.window->sdl, &left, &top);
    x = left + pointer.x;
    y = top + pointer.y;
    return true;
}

WParam MouseKeys()
{
    WParam keys = 0;
    if (IsDown(vk::LButton))
        keys |= kMkLButton;
    if (IsDown(vk::RButton))
        keys |= kMkRButton;
    if (IsDown(vk::MButton))
        keys |= kMkMButton;
    if (IsDown(vk::Shift))
        keys |= kMkShift;
    if (IsDown(vk::Control))
        keys |= kMkControl;
    return keys;
}

void SetKey(std::uint8_t key, bool down)
{
    State().input.SetKey(key, down);
}

void TranslateKey(const SDL_KeyboardEvent& event)
{
    const std::uint8_t key = ScancodeToVirtualKey(event.keysym.scancode);
    if (key == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    const std::uint8_t shared = SharedVirtualKey(key);
    const bool wasDown = IsDown(shared);
    SetKey(key, down);
    if (shared != key) {
        const std::uint8_t left = shared == vk::Shift ? vk::LShift : shared == vk::Control ? vk::LControl : vk::LMenu;
        SetKey(shared, IsDown(left) || IsDown(static_cast<std::uint8_t>(left + 1)));
    }
    const bool alt = IsDown(vk::Menu);
    // Alt with a key (and Alt or F10 alone) is a system key, as menus want.
    const bool system = (alt && !IsDown(vk::Control)) || shared == vk::Menu || key == vk::F10;
    std::uint32_t message = down ? (system ? wm::SysKeyDown : wm::KeyDown) : (system ? wm::SysKeyUp : wm::KeyUp);
    std::uint32_t bits = 1u | (static_cast<std::uint32_t>(event.keysym.scancode & 0xFF) << 16);
    if (alt)
        bits |= kKeyAltDown;
    if (!down || wasDown)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    Post(FindBySdlId(event.windowID), message, shared, static_cast<LParam>(static_cast<std::int32_t>(bits)));
}

void EndComposition(WindowHandle window)
{
    if (!window || !window->composing)
        return;
    window->composing = false;
    Post(window, wm::ImeEndComposition, 0, 0);
}

// Committed text; it ends a composition in progress.
void TranslateText(const SDL_TextInputEvent& event)
{
    const WindowHandle window = FindBySdlId(event.windowID);
    for (char byte : Utf8ToCp932(event.text))
        Post(window, wm::Char, static_cast<unsigned char>(byte), 1);
    EndComposition(window);
}

// The composition as it changes: the first non-empty one starts composing,
// an empty one ends it.
void TranslateEditing(const SDL_TextEditingEvent& event)
{
    const WindowHandle window = FindBySdlId(event.windowID);
    const char* text = event.text;
    if (!window)
        return;
    if (!*text) {
        EndComposition(window);
        return;
    }
    if (!window->composing) {
        window->composing = true;
        Post(window, wm::ImeStartComposition, 0, 0);
    }
    Post(window, wm::ImeComposition, 0, 0);
}

// A press on a window without the focus gives it the focus and brings it up,
// and the window hears of that before the press, as a click activates a
// window on a desktop whose window manager does it. Without a window manager
// nothing else would: the window would stay deaf to the player for good.
// The host's focus events follow as they come.
void ActivateOnClick(WindowHandle window)
{
    if (!window || window->destroying || SDL_GetKeyboardFocus() == window->sdl)
        return;
    SDL_RaiseWindow(window->sdl);
    // A driver that cannot move the focus (the stand-in screen) is left to
    // its own focus events.
    if (SDL_SetWindowInputFocus(window->sdl) == 0)
        Post(window, wm::Activate, MakeWParam(kWaClickActive, 0), 0);
}

// Where a button went (X buttons 1 to 3 are SDL's, 4 to 7 the wheel's
// notches), given where SDL puts it (its own place of the pointer, which a
// grab, an ungrab or a window moved or sized under a still pointer leave
// stale): where the events read before it left the pointer, and, while what
// was read since the host was last asked may have left that stale, where
// the host's own event of the button puts it. That event alone would not
// do: a window manager that held the pointer's events back tells a release
// it held at the place the pointer has when it lets it go, which a leave at
// once after the click puts off the window (platform/X11Window.h).
// Elsewhere (other drivers, injected events) SDL's place is the host's,
// unless the host told the place since.
SPointer PlaceOfButton(unsigned first, unsigned last, bool pressed, const SPointer& sdlPlace)
{
    SState& s = State();
    const SPointer& pointer = s.input.GetPointer();
    std::optional<SState::SHostButton> told;
    told.swap(s.hostButton);
    if (told && (told->button < first || told->button > last || told->pressed != pressed))
        told.reset();
    if (told && (s.eventsPlaceStale || pointer.window != told->place.window)) {
        s.eventsPlaceStale = false;
        return told->place;
    }
    if (told || (s.input.IsPointerFromHost() && pointer.window == sdlPlace.window))
        return pointer;
    return sdlPlace;
}

void TranslateButton(const SDL_MouseButtonEvent& event)
{
    std::uint8_t key = 0;
    std::uint32_t down = 0;
    switch (event.button) {
    case SDL_BUTTON_LEFT: key = vk::LButton; down = wm::LButtonDown; break;
    case SDL_BUTTON_RIGHT: key = vk::RButton; down = wm::RButtonDown; break;
    case SDL_BUTTON_MIDDLE: key = vk::MButton; down = wm::MButtonDown; break;
    default: return;
    }
    const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
    const SPointer place =
        PlaceOfButton(event.button, event.button, pressed, {FindBySdlId(event.windowID), event.x, event.y});
    const SPointer& pointer = State().input.GetPointer();
    if (place.window != pointer.window || place.x != pointer.x || place.y != pointer.y)
        MovePointer(place.window, place.x, place.y);
    const WindowHandle window = place.window;
    const int x = place.x;
    const int y = place.y;
    if (pressed)
        ActivateOnClick(window);
    SetKey(key, pressed);
    // Each up message follows its down message by one.
    const std::uint32_t message = pressed ? down : down + 1;
    if (key == vk::LButton && TakeScrollBarMouse(window, message, x, y))
        return;
    Post(window, message, MouseKeys(), MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
}

void TranslateWheel(const SDL_MouseWheelEvent& event)
{
    const WindowHandle window = FindBySdlId(event.windowID);
    double notches = event.preciseY != 0.0f ? event.preciseY : event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    const int delta = static_cast<int>(std::lround(notches * kWheelDelta));
    if (delta == 0)
        return;
    // Where the pointer was at the notch; off our windows only the host
    // knows.
    const SPointer place = PlaceOfButton(4, 7, true, State().input.GetPointer());
    int x = 0;
    int y = 0;
    if (!PointerScreenPos(place, x, y))
        SDL_GetGlobalMouseState(&x, &y);
    Post(window, wm::MouseWheel, MakeWParam(static_cast<std::uint16_t>(MouseKeys()), static_cast<std::uint16_t>(delta)),
         MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
}

// WM_SIZE's lParam for a window of this outer size: the client area, what
// the scroll bars leave of it.
LParam ClientSizeParam(WindowHandle window, int width, int height)
{
    int right = 0;
    int bottom = 0;
    GetScrollBarRoom(window, right, bottom);
    return MakeLParam(static_cast<std::uint16_t>(std::max(width - right, 0)),
                      static_cast<std::uint16_t>(std::max(height - bottom, 0)));
}

// The size the window has now, on its server; false when it cannot be told.
bool ReadHostSize(WindowHandle window, int& width, int& height)
{
    if (window->x11 != 0)
        return GetX11WindowSize(window->sdl, width, height, window->sizeSerial);
    SDL_GetWindowSize(window->sdl, &width, &height);
    return true;
}

// The window manager tells that it holds the window in full screen, or no
// longer does, by the window's state; a size alone tells nothing (the
// window may have had the screen's size before it asked). The state a
// crossed request finds is the answer to the one before it.
void CheckFullScreenAnswer(WindowHandle window, bool stateChanged)
{
    const bool held = HasX11FullScreenState(window->sdl);
    if (window->fullScreenAsked) {
        if (held == window->fullScreenAskedFor && (stateChanged || !window->fullScreenCrossed))
            window->fullScreenAsked = false;
    } else if (!held) {
        window->fullScreenByManager = false;
    }
}

// The window waits for the answer to a request just made.
void AwaitFullScreenAnswer(WindowHandle window, bool fullScreen)
{
    window->fullScreenCrossed = window->fullScreenAsked && window->fullScreenAskedFor != fullScreen;
    window->fullScreenAsked = true;
    window->fullScreenAskedFor = fullScreen;
    window->fullScreenAskedAt = GetTickCount32();
    CheckFullScreenAnswer(window, false);
}

bool IsHeldFullScreenBySdl(WindowHandle window)
{
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Asks the window manager for full screen over the desktop, or to let go of
// it: as soon as it manages the window, which it does once it is shown.
void AskWindowManager(WindowHandle window, bool fullScreen)
{
    window->fullScreenByManager = fullScreen;
    window->fullScreenUnsent = fullScreen && !AskX11WindowManagerForFullScreen(window->sdl, true);
    if (!fullScreen)
        AskX11WindowManagerForFullScreen(window->sdl, false);
}

// The size the window has: on X as the server last told, elsewhere SDL's,
// which is the host's there.
void GetHostSize(WindowHandle window, int& width, int& height)
{
    if (window->x11 != 0) {
        width = window->width;
        height = window->height;
    } else {
        SDL_GetWindowSize(window->sdl, &width, &height);
    }
}

// The window hears of its new size in its turn among the host's events,
// once for a burst of them: the size it has when the message is taken (a
// size told when it was posted may be stale by then, and each size taken
// rebuilds the picture).
void PostHostSize(WindowHandle window)
{
    if (!window || window->sizePosted)
        return;
    window->sizePosted = true;
    Post(window, wm::Size, kSizeRestored, 0, true);
}

// The server gave the window a new size: the window hears of it at once
// (sent) or in its turn among the host's events (posted).
void TakeHostSize(WindowHandle window, int width, int height, bool send)
{
    window->width = width;
    window->height = height;
    window->invalid = true;
    CheckFullScreenAnswer(window, false);
    if (send)
        SendWindowMessage(window, wm::Size, kSizeRestored, ClientSizeParam(window, width, height));
    else
        PostHostSize(window);
}

WindowHandle FindByX11Id(unsigned long id)
{
    for (WindowHandle window : State().windows) {
        if (window->x11 == id)
            return window;
    }
    return nullptr;
}

void TranslateX11Event(const SDL_SysWMmsg* message)
{
    SX11WindowNews news;
    if (!ReadX11WindowNews(message, news))
        return;
    SState& s = State();
    const WindowHandle window = FindByX11Id(news.window);
    if (!window)
        return;
    if (news.button != 0) {
        s.hostButton = {{window, news.x, news.y}, news.button, news.pressed};
        return;
    }
    // Crossings of any mode, moves and sizes: SDL tells the pointer's
    // place after none of them.
    if (news.crossed || news.sized)
        s.pointerPlaceStale = s.eventsPlaceStale = true;
    // The place SDL was told (TellSdlWherePointerIs) came after the host's
    // answer: the pointer may have moved in between, to where SDL then drops
    // the move. The host is asked once more.
    if (news.sentMove)
        s.pointerPlaceStale = true;
    if (news.sized && news.serial >= window->sizeSerial &&
        (news.width != window->width || news.height != window->height))
        TakeHostSize(window, news.width, news.height, false);
    if (news.stateChanged)
        CheckFullScreenAnswer(window, true);
}

// SDL's place of the pointer, which it drops a move to as no move, is kept
// the host's: the host has the pointer at x, y of the window, over it or
// off it. Off it, SDL keeps the place while it holds the pointer for a
// button, and otherwise has the pointer leave. A place is told once until
// SDL's moves: SDL may refuse it (it judges by the size it last asked for
// the window).
void TellSdlWherePointerIs(WindowHandle window, int x, int y, bool over)
{
    SPointer& told = State().toldSdl;
    if (window->x11 == 0 || (told.window == window && told.x == x && told.y == y))
        return;
    const bool sdlOver = SDL_GetMouseFocus() == window->sdl;
    int sdlX = 0;
    int sdlY = 0;
    SDL_GetMouseState(&sdlX, &sdlY);
    if ((over || sdlOver) && (!sdlOver || sdlX != x || sdlY != y)) {
        TellX11PointerPlace(window->sdl, x, y);
        told = {window, x, y};
    }
}

// SDL's place of the pointer follows its moves, and goes stale at what
// moves none: crossings of a window's edge, of which those around a grab
// tell (0, 0) on X and those of another program's grab and ungrab are not
// told at all, and a window moved or sized under a still pointer, after
// which the old place lies elsewhere in the window. After any of them the
// pointer is where the host has it, which stands until it moves, and SDL
// is told so.
void PlacePointerWhereTheHostHasIt()
{
    SState& s = State();
    s.eventsPlaceStale = false;
    struct SPlace {
        WindowHandle window;
        int x;
        int y;
    };
    std::vector<SPlace> off;
    for (WindowHandle window : s.windows) {
        int x = 0;
        int y = 0;
        if (!GetX11PointerPlace(window->sdl, x, y)) {
            // Elsewhere SDL's own place is the host's.
            if (SDL_GetMouseFocus() != window->sdl)
                continue;
            SDL_GetMouseState(&x, &y);
        }
        int width = 0;
        int height = 0;
        GetHostSize(window, width, height);
        // A held button keeps the pointer with the window it went down on.
        const bool inside = x >= 0 && y >= 0 && x < width && y < height;
        if (inside || s.capture == window) {
            s.input.PlacePointerFromHost(window, x, y);
            TellSdlWherePointerIs(window, x, y, inside);
            return;
        }
        off.push_back({window, x, y});
    }
    s.input.PlacePointerFromHost(nullptr, 0, 0);
    for (const SPlace& place : off)
        TellSdlWherePointerIs(place.window, place.x, place.y, false);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    const WindowHandle window = FindBySdlId(event.windowID);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: Post(window, wm::Close, 0, 0); break;
    // On X the server's own reports tell the size (TranslateX11Event):
    // SDL's tell what it asked for, full screen's as soon as it asked.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (window && window->x11 == 0)
            PostHostSize(window);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(window, wm::Size, kSizeMinimized, 0);
        Post(window, wm::Activate, MakeWParam(kWaInactive, 1), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Post(window, wm::Activate, MakeWParam(kWaActive, 0), 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Post(window, wm::Activate, MakeWParam(kWaInactive, 0), 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (window)
            window->invalid = true;
        break;
    // The pointer's place comes with the motion that follows.
    // SDL follows an entry with a move to its own place of the pointer.
    case SDL_WINDOWEVENT_ENTER:
        State().input.PointerEntered(window);
        State().enteredWindow = window;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        State().input.PointerLeft(window);
        State().enteredWindow = nullptr;
        break;
    default: break;
    }
}

void TranslateDrop(const SDL_DropEvent& event)
{
    SState& s = State();
    if (event.type == SDL_DROPFILE && event.file) {
        s.pendingDrop.push_back(ToEnginePath(event.file));
    } else if (event.type == SDL_DROPCOMPLETE) {
        const WindowHandle window = FindBySdlId(event.windowID);
        if (window && window->acceptsDrops && !s.pendingDrop.empty()) {
            const WParam drop = s.nextDrop++;
            s.drops[drop] = std::move(s.pendingDrop);
            Post(window, wm::DropFiles, drop, 0);
        }
        s.pendingDrop.clear();
    }
    if (event.file)
        SDL_free(event.file);
}

void Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key); break;
    case SDL_TEXTINPUT: TranslateText(event.text); break;
    case SDL_TEXTEDITING: TranslateEditing(event.edit); break;
    case SDL_MOUSEMOTION: {
        const WindowHandle window = FindBySdlId(event.motion.windowID);
        CInputQueue& input = State().input;
        // SDL's place moved: it may be told a place again.
        State().toldSdl = {};
        if (window && window == State().enteredWindow)
            PlacePointerWhereTheHostHasIt();
        else
            MovePointer(window, event.motion.x, event.motion.y);
        State().enteredWindow = nullptr;
        const bool placed = input.IsPointerFromHost() && input.GetPointer().window == window;
        const int x = placed ? input.GetPointer().x : event.motion.x;
        const int y = placed ? input.GetPointer().y : event.motion.y;
        if (!TakeScrollBarMouse(window, wm::MouseMove, x, y))
            Post(window, wm::MouseMove, MouseKeys(), MakeLParam(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(event.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    case SDL_SYSWMEVENT: TranslateX11Event(event.syswm.msg); break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: TranslateDrop(event.drop); break;
    case SDL_QUIT:
        if (!State().windows.empty())
            Post(State().windows.front(), wm::Close, 0, 0);
        break;
    default: break;
    }
}

// A window manager that has not answered a request for full screen within
// this long is taken to have refused it.
constexpr std::uint32_t kFullScreenAnswerWaitMs = 1000;

// The window manager gave no answer in time: the window is windowed again,
// at the size it kept, which SDL is told, and hears that it was refused.
void JudgeFullScreenRequests()
{
    const std::uint32_t now = GetTickCount32();
    for (WindowHandle window : State().windows) {
        // A request out of full screen waits for its answer however long.
        if (!window->fullScreenAsked || !window->fullScreenAskedFor || window->fullScreenUnsent ||
            now - window->fullScreenAskedAt < kFullScreenAnswerWaitMs)
            continue;
        window->fullScreenAsked = false;
        if (IsHeldFullScreenBySdl(window)) {
            SDL_SetWindowFullscreen(window->sdl, 0);
            SDL_SetWindowSize(window->sdl, window->width, window->height);
        } else {
            AskWindowManager(window, false);
        }
        Post(window, wm::FullScreenRefused, window->fullScreenRequest, 0);
    }
}

void TakeHostEvents()
{
    SState& s = State();
    // The system's request to end goes ahead of the input that waits, as a
    // message sent rather than posted would: each key or click ends a pump,
    // and behind a frame's worth of them each the game would end only after
    // drawing a frame for every one.
    if (g_closeRequested.load() && !s.endSessionPosted && !s.windows.empty()) {
        s.endSessionPosted = true;
        s.input.PostFirst({s.windows.front(), wm::EndSession, 1, 0});
    }
    if (!s.videoStarted)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_LEAVE))
            s.pointerPlaceStale = s.eventsPlaceStale = true;
        Translate(event);
    }
    // SDL's event of a button follows the host's in the same read.
    s.hostButton.reset();
    if (s.pointerPlaceStale) {
        s.pointerPlaceStale = false;
        PlacePointerWhereTheHostHasIt();
    }
    JudgeFullScreenRequests();
}

int Clamp16(int value) { return std::clamp(value, 1, 16384); }

} // namespace

bool RegisterWindowClass(const std::string& name, WindowProc proc)
{
    if (!proc)
        return false;
    return State().classes.emplace(name, proc).second;
}

bool UnregisterWindowClass(const std::string& name)
{
    return State().classes.erase(name) > 0;
}

WindowHandle CreateHostWindow(const SWindowCreate& create)
{
    SState& s = State();
    const auto found = s.classes.find(create.className);
    if (found == s.classes.end() || !EnsureVideo())
        return nullptr;
    const int x = create.x == INT_MIN ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : create.x;
    const int y = create.y == INT_MIN ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : create.y;
    const int width = create.width == INT_MIN ? 640 : Clamp16(create.width);
    const int height = create.height == INT_MIN ? 480 : Clamp16(create.height);
    // A window asked to carry the graph engine's GL context gets it where GL
    // can be loaded, and comes without it otherwise. The GL library then
    // stays loaded for the process: drivers do not come back clean from
    // being unloaded and loaded again with every window.
    const std::string title = Cp932ToUtf8(create.title);
    SDL_Window* sdl = nullptr;
    if (create.openGl) {
        static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
        if (glLoaded)
            sdl = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    }
    if (!sdl)
        sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sdl) {
        s.windowFailure = "the host refused the window: " + std::string(SDL_GetError());
        return nullptr;
    }
    // While a window is there, SIGINT, SIGTERM and SIGHUP close it.
    if (s.windows.empty())
        InstallCloseSignals();
    auto* window = new SWindow;
    window->sdl = sdl;
    window->proc = found->second;
    window->x11 = GetX11WindowId(sdl);
    if (window->x11 != 0)
        ReceiveX11Events();
    SDL_GetWindowSize(sdl, &window->width, &window->height);
    s.windows.push_back(window);

    SCreateStruct createStruct{create.createParam};
    const LParam createParam = reinterpret_cast<LParam>(&createStruct);
    SendWindowMessage(window, wm::GetMinMaxInfo, 0, 0);
    if (SendWindowMessage(window, wm::NcCreate, 0, createParam) == 0 ||
        SendWindowMessage(window, wm::Create, 0, createParam) == -1) {
        DestroyHostWindow(window);
        return nullptr;
    }
    return window;
}

bool IsHostWindow(WindowHandle window)
{
    const auto& windows = State().windows;
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool DestroyHostWindow(WindowHandle window)
{
    if (!IsHostWindow(window) || window->destroying)
        return false;
    window->destroying = true;
    SendWindowMessage(window, wm::Destroy, 0, 0);
    SendWindowMessage(window, wm::NcDestroy, 0, 0);

    SState& s = State();
    s.windows.erase(std::find(s.windows.begin(), s.windows.end(), window));
    s.input.Forget(window);
    if (s.enteredWindow == window)
        s.enteredWindow = nullptr;
    if (s.toldSdl.window == window)
        s.toldSdl = {};
    std::erase_if(s.timers, [window](const STimer& t) { return t.window == window; });
    if (s.capture == window)
        ReleaseCapture();
    DestroyWindowMenus(window);
    ForgetScrollBars(window);
    SDL_DestroyWindow(window->sdl);
    delete window;
    if (s.windows.empty())
        RemoveCloseSignals();
    return true;
}

LResult SendWindowMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!IsHostWindow(window))
        return 0;
    return window->proc(window, message, wParam, lParam);
}

bool PostWindowMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!IsHostWindow(window))
        return false;
    Post(window, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode)
{
    State().quitPosted = true;
    State().quitCode = exitCode;
}

bool PeekWindowMessage(SMessage& message)
{
    SState& s = State();
    TakeHostEvents();
    CInputQueue::SQueued queued;
    while (s.input.Take(queued)) {
        message = queued.message;
        const WindowHandle window = message.window;
        if (queued.hostSize) {
            window->sizePosted = false;
            int width = 0;
            int height = 0;
            GetHostSize(window, width, height);
            message.lParam = ClientSizeParam(window, width, height);
        }
        // A refusal judges one request for full screen; the window has
        // asked anew since, and that request waits for its own answer.
        if (message.message == wm::FullScreenRefused && message.wParam != window->fullScreenRequest)
            continue;
        return true;
    }
    if (s.quitPosted) {
        s.quitPosted = false;
        message = {nullptr, wm::Quit, static_cast<WParam>(static_cast<std::intptr_t>(s.quitCode)), 0};
        return true;
    }
    for (WindowHandle window : s.windows) {
        if (window->invalid && IsWindowVisible(window)) {
            message = {window, wm::Paint, 0, 0};
            return true;
        }
    }
    const std::uint32_t now = GetTickCount32();
    for (STimer& timer : s.timers) {
        if (static_cast<std::int32_t>(now - timer.due) >= 0) {
            timer.due = now + timer.period;
            message = {timer.window, wm::Timer, timer.id, 0};
            return true;
        }
    }
    return false;
}

LResult DispatchWindowMessage(const SMessage& message)
{
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

LResult DefaultWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case wm::NcCreate: return 1;
    case wm::Close: DestroyHostWindow(window); return 0;
    // A window that has no ending of its own closes as its close button
    // would close it.
    case wm::EndSession:
        if (wParam != 0)
            SendWindowMessage(window, wm::Close, 0, 0);
        return 0;
    case wm::Paint: ValidateWindow(window); return 0;
    case wm::NcLButtonDown:
    case wm::NcMouseMove:
    case wm::NcLButtonUp: OnScrollBarMouse(window, message, XFromLParam(lParam), YFromLParam(lParam)); return 0;
    case wm::SysCommand:
        if ((wParam & 0xFFF0) == kScClose)
            SendWindowMessage(window, wm::Close, 0, 0);
        else if ((wParam & 0xFFF0) == kScMinimize)
            ShowHostWindow(window, EShow::Minimize);
        else if ((wParam & 0xFFF0) == kScKeyMenu)
            TrackWindowMenu(window, lParam == ' ' ? EMenuKind::System : EMenuKind::Bar);
        return 0;
    case wm::SysKeyDown:
        if (wParam == vk::F4)
            PostWindowMessage(window, wm::SysCommand, kScClose, 0);
        // Alt+Space: the system menu.
        else if (wParam == vk::Space && (static_cast<std::uint32_t>(lParam) & kKeyAltDown))
            SendWindowMessage(window, wm::SysCommand, kScKeyMenu, ' ');
        return 0;
    case wm::SysKeyUp:
        // F10 opens the menu bar once it is let go.
        if (wParam == vk::F10)
            SendWindowMessage(window, wm::SysCommand, kScKeyMenu, 0);
        return 0;
    default: return 0;
    }
}

bool SetWindowTitle(WindowHandle window, const std::string& title)
{
    if (!IsHostWindow(window))
        return false;
    SDL_SetWindowTitle(window->sdl, Cp932ToUtf8(title).c_str());
    return true;
}

std::string GetWindowTitle(WindowHandle window)
{
    if (!IsHostWindow(window))
        return {};
    return Utf8ToCp932(SDL_GetWindowTitle(window->sdl));
}

bool ShowHostWindow(WindowHandle window, EShow show)
{
    if (!IsHostWindow(window))
        return false;
    switch (show) {
    case EShow::Hide: SDL_HideWindow(window->sdl); break;
    case EShow::Show: SDL_ShowWindow(window->sdl); break;
    case EShow::Restore:
        SDL_ShowWindow(window->sdl);
        SDL_RestoreWindow(window->sdl);
        break;
    case EShow::Minimize: SDL_MinimizeWindow(window->sdl); break;
    }
    // Shown, it is managed: the request for full screen is made now, and
    // the wait for its answer starts.
    if (window->fullScreenUnsent && show != EShow::Hide) {
        AskWindowManager(window, true);
        window->fullScreenAskedAt = GetTickCount32();
    }
    window->invalid = true;
    return true;
}

void* GetNativeWindow(WindowHandle window)
{
    return IsHostWindow(window) ? window->sdl : nullptr;
}

bool IsWindowMinimized(WindowHandle window)
{
    return IsHostWindow(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

namespace {

// A changed mode needs real full screen, which SDL makes. Otherwise the
// desktop's mode is kept and the window only covers it: on X the window
// manager is asked by the window itself, as SDL, asked, puts the pointer
// back at its own place of it in the window once the window is there, which
// the move made another place on the screen, under the player's hand.
bool RequestFullScreen(WindowHandle window)
{
    SDisplayMode changed;
    if (GetChangedDisplayMode(changed)) {
        SDL_DisplayMode mode{};
        mode.w = changed.width;
        mode.h = changed.height;
        if (SDL_SetWindowDisplayMode(window->sdl, &mode) == 0 &&
            SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0)
            return true;
    }
    if (window->x11 == 0)
        return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    AskWindowManager(window, true);
    return true;
}

} // namespace

bool SetWindowFullScreen(WindowHandle window, bool fullScreen)
{
    if (!IsHostWindow(window))
        return false;
    if (!UsesHostDisplay())
        return true;
    // A window SDL holds in full screen keeps its size and place to itself:
    // it is let go of when leaving, and where no window manager runs (also
    // one that ended while the window was in full screen), where the window
    // is placed and sized by its own requests.
    ++window->fullScreenRequest;
    const bool managed = !IsOnUnmanagedX11Display(window->sdl);
    if (!fullScreen || !managed) {
        // A request never sent is simply dropped.
        const bool unsent = window->fullScreenUnsent;
        window->fullScreenUnsent = false;
        window->fullScreenByManager = false;
        // A window manager may hold the window in full screen that nobody
        // here asked for: it is asked to let go of it all the same, as of
        // one it was asked for and has not granted yet.
        if (!fullScreen && managed && window->x11 != 0 && !IsHeldFullScreenBySdl(window) && !unsent &&
            ((window->fullScreenAsked && window->fullScreenAskedFor) || HasX11FullScreenState(window->sdl))) {
            AskWindowManager(window, false);
            AwaitFullScreenAnswer(window, false);
        } else {
            window->fullScreenAsked = false;
        }
        return !IsHeldFullScreenBySdl(window) || SDL_SetWindowFullscreen(window->sdl, 0) == 0;
    }
    if (IsHeldFullScreenBySdl(window))
        return true;
    // The answer comes when the window manager gets to it: the window's size
    // follows the server's reports meanwhile, and without an answer in time
    // the request counts as refused (JudgeFullScreenRequests).
    if (!RequestFullScreen(window)) {
        SDL_SetWindowFullscreen(window->sdl, 0);
        return false;
    }
    // Elsewhere SDL's own sizes are the host's: they tell the answer.
    if (window->x11 == 0)
        return true;
    AwaitFullScreenAnswer(window, true);
    return true;
}

std::optional<bool> IsHostFullScreen(WindowHandle window, bool countWaiting)
{
    if (!IsHostWindow(window) || !UsesHostDisplay())
        return std::nullopt;
    if (window->x11 == 0)
        return IsHeldFullScreenBySdl(window);
    if (!IsOnUnmanagedX11Display(window->sdl))
        return countWaiting && window->fullScreenAsked ? window->fullScreenAskedFor
                                                       : HasX11FullScreenState(window->sdl);
    // Placed over the screen by its own requests, as where no manager runs.
    SDisplayMode screen;
    if (!GetChangedDisplayMode(screen))
        screen = GetDisplayModes().GetDesktopMode();
    return window->width >= screen.width && window->height >= screen.height;
}

bool IsWindowVisible(WindowHandle window)
{
    return IsHostWindow(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool InvalidateWindow(WindowHandle window)
{
    if (!IsHostWindow(window))
        return false;
    window->invalid = true;
    return true;
}

bool ValidateWindow(WindowHandle window)
{
    if (!IsHostWindow(window))
        return false;
    window->invalid = false;
    return true;
}

bool UpdateHostWindow(WindowHandle window)
{
    if (!IsHostWindow(window))
        return false;
    if (window->invalid && IsWindowVisible(window))
        SendWindowMessage(window, wm::Paint, 0, 0);
    return true;
}

bool PaintWindowBlack(WindowHandle window)
{
    if (!IsHostWindow(window))
        return false;
    window->invalid = false;
    // A window made for GL is drawn only through its context: asking SDL for
    // its surface would put a second renderer on the same window.
    if ((SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL) != 0)
        return true;
    if (SDL_Surface* surface = SDL_GetWindowSurface(window->sdl)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        DrawScrollBars(window, surface);
        SDL_UpdateWindowSurface(window->sdl);
    }
    return true;
}

bool PaintWindowPixels(WindowHandle window, int x, int y, int width, int height, const std::uint8_t* pixels, int pitch)
{
    if (!IsHostWindow(window) || !pixels || width < 0 || height < 0 || pitch < width * 4)
        return false;
    window->invalid = false;
    if ((SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL) != 0)
        return true;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface)
        return false;
    SRect client;
    GetClientRect(window, client);
    if (width > 0 && height > 0) {
        // Red, green, blue and a byte left over, in memory.
        constexpr Uint32 kFormat =
            SDL_BYTEORDER == SDL_BIG_ENDIAN ? SDL_PIXELFORMAT_RGBX8888 : SDL_PIXELFORMAT_XBGR8888;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32,
                                                                 pitch, kFormat);
        if (source) {
            // Nothing reaches the bars.
            SDL_Rect clip{0, 0, client.Width(), client.Height()};
            SDL_SetClipRect(surface, &clip);
            SDL_Rect target{x, y, width, height};
            SDL_BlitSurface(source, nullptr, surface, &target);
            SDL_SetClipRect(surface, nullptr);
            SDL_FreeSurface(source);
        }
    }
    DrawScrollBars(window, surface);
    SDL_UpdateWindowSurface(window->sdl);
    return true;
}

bool ReadWindowPixels(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    pixels.clear();
    width = 0;
    height = 0;
    if (!IsHostWindow(window) || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL) != 0)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    pixels.resize(static_cast<std::size_t>(width) * height);
    if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_XRGB8888, pixels.data(), width * 4) != 0)
        return false;
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return true;
}

bool GetWindowRect(WindowHandle window, SRect& rect)
{
    if (!IsHostWindow(window))
        return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    GetHostSize(window, width, height);
    rect = {x, y, x + width, y + height};
    return true;
}

bool GetClientRect(WindowHandle window, SRect& rect)
{
    if (!IsHostWindow(window))
        return false;
    int width = 0;
    int height = 0;
    GetHostSize(window, width, height);
    int right = 0;
    int bottom = 0;
    GetScrollBarRoom(window, right, bottom);
    rect = {0, 0, std::max(width - right, 0), std::max(height - bottom, 0)};
    return true;
}

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags)
{
    if (!IsHostWindow(window))
        return false;
    if (window->fullScreenByManager)
        flags |= kPosNoMove | kPosNoSize;
    if (!(flags & kPosNoMove))
        SDL_SetWindowPosition(window->sdl, x, y);
    if (!(flags & kPosNoZOrder) && (flags & (kPosTopmost | kPosNoTopmost)))
        SDL_SetWindowAlwaysOnTop(window->sdl, (flags & kPosTopmost) ? SDL_TRUE : SDL_FALSE);
    // The window hears of the size its server gave it, at once where that
    // came at once (no window manager to ask); a manager's later answer
    // comes among the host's events.
    if (!(flags & kPosNoSize)) {
        int oldWidth = 0;
        int oldHeight = 0;
        GetHostSize(window, oldWidth, oldHeight);
        SDL_SetWindowSize(window->sdl, Clamp16(width), Clamp16(height));
        int newWidth = 0;
        int newHeight = 0;
        if (ReadHostSize(window, newWidth, newHeight) && (newWidth != oldWidth || newHeight != oldHeight))
            TakeHostSize(window, newWidth, newHeight, true);
    }
    if (flags & kPosShowWindow)
        ShowHostWindow(window, EShow::Show);
    return true;
}

int GetSystemMetric(EMetric metric)
{
    switch (metric) {
    case EMetric::ScreenWidth:
    case EMetric::ScreenHeight: {
        // Through the display stand-in, so that a test can give the screen a size.
        const SDisplayMode mode = GetDisplayModes().GetDesktopMode();
        return metric == EMetric::ScreenWidth ? mode.width : mode.height;
    }
    // The host's window manager draws frames and captions outside the
    // client area we size, and menus are not drawn inside it.
    case EMetric::FrameWidth:
    case EMetric::FrameHeight:
    case EMetric::CaptionHeight:
    case EMetric::MenuHeight: return 0;
    }
    return 0;
}

bool SetWindowTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs)
{
    if (!IsHostWindow(window))
        return false;
    KillWindowTimer(window, id);
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    State().timers.push_back({window, id, period, GetTickCount32() + period});
    return true;
}

bool KillWindowTimer(WindowHandle window, std::uintptr_t id)
{
    return std::erase_if(State().timers, [&](const STimer& t) { return t.window == window && t.id == id; }) > 0;
}

void SetCapture(WindowHandle window)
{
    if (IsHostWindow(window))
        State().capture = window;
}

void ReleaseCapture()
{
    State().capture = nullptr;
}

WindowHandle GetCapture()
{
    return State().capture;
}

WindowHandle GetActiveWindow()
{
    if (!State().videoStarted)
        return nullptr;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    for (WindowHandle window : State().windows) {
        if (window->sdl == focus)
            return window;
    }
    return nullptr;
}

void SetFocus(WindowHandle window)
{
    if (IsHostWindow(window))
        SDL_SetWindowInputFocus(window->sdl);
}

void SetForegroundWindow(WindowHandle window)
{
    if (IsHostWindow(window))
        SDL_RaiseWindow(window->sdl);
}

bool GetCursorScreenPos(int& x, int& y)
{
    x = 0;
    y = 0;
    if (!State().videoStarted)
        return false;
    // Over one of our windows the pointer is where the mouse messages
    // handed out so far put it (every video back end sends the events they
    // come from; the global query is cached on some X servers and missing on
    // Wayland), as the key state follows the key messages: a frame that took
    // a button's message finds the pointer where the button went, whatever
    // the host read since. Outside, only the global query knows.
    if (PointerScreenPos(State().input.GetHeldPointer(), x, y))
        return true;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

bool SetCursorScreenPos(int x, int y)
{
    if (!State().videoStarted)
        return false;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

void ShowSystemCursor(bool show)
{
    if (State().videoStarted)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool ScreenToClient(WindowHandle window, int& x, int& y)
{
    SRect rect;
    if (!GetWindowRect(window, rect))
        return false;
    x -= rect.left;
    y -= rect.top;
    return true;
}

bool ClientToScreen(WindowHandle window, int& x, int& y)
{
    SRect rect;
    if (!GetWindowRect(window, rect))
        return false;
    x += rect.left;
    y += rect.top;
    return true;
}

void GetKeyboardState(std::uint8_t (&state)[256])
{
    State().input.GetHeldKeys(state);
}

void SetKeyboardState(const std::uint8_t (&state)[256])
{
    State().input.SetKeys(state);
}

bool IsKeyHeld(int virtualKey)
{
    return State().input.IsHeld(virtualKey);
}

void DragAcceptFiles(WindowHandle window, bool accept)
{
    if (!IsHostWindow(window))
        return;
    window->acceptsDrops = accept;
    SDL_EventState(SDL_DROPFILE, accept ? SDL_ENABLE : SDL_DISABLE);
}

std::vector<std::string> DragQueryFiles(WParam drop)
{
    const auto found = State().drops.find(drop);
    return found == State().drops.end() ? std::vector<std::string>() : found->second;
}

void DragFinish(WParam drop)
{
    State().drops.erase(drop);
}

bool SetTextInputRect(WindowHandle window, const SRect& rect)
{
    if (!IsHostWindow(window))
        return false;
    State().textInputRect = rect;
    SDL_Rect sdl{rect.left, rect.top, rect.Width(), rect.Height()};
    SDL_SetTextInputRect(&sdl);
    return true;
}

bool GetTextInputRect(SRect& rect)
{
    rect = State().textInputRect;
    return State().videoStarted;
}

void CancelTextComposition(WindowHandle window)
{
    if (!IsHostWindow(window))
        return;
    if (SDL_IsTextInputActive())
        SDL_ClearComposition();
    EndComposition(window);
}

void SetScreenSaverBlocked(bool blocked)
{
    if (!State().videoStarted || blocked == IsScreenSaverBlocked())
        return;
    if (blocked)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool IsScreenSaverBlocked()
{
    return State().videoStarted && !SDL_IsScreenSaverEnabled();
}

} // namespace platform
