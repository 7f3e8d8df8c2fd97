#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Top-level windows and this thread's message queue, on SDL2 (its
// "offscreen" driver where nothing may be shown). Host input arrives as the
// messages the engine's window procedures expect: virtual-key codes, wheel
// deltas of 120 per notch, WM_CHAR bytes in code page 932 from text input,
// WM_IME_STARTCOMPOSITION when the input method begins composing and
// WM_IME_ENDCOMPOSITION when the composition is emptied or committed.
// SIGINT, SIGTERM and SIGHUP, once a window exists, post WM_ENDSESSION
// (wParam 1) to the first window: the system's request to end, which a
// window that has no ending of its own takes as its close button
// (DefaultWindowProc); a second one ends the process at once, by that
// signal. A message box up meanwhile is taken as closed, and so is any asked
// for after the request came. A button
// pressed on a window that has not the focus raises and focuses it, and
// WM_ACTIVATE (WA_CLICKACTIVE) comes before the button's message, as the
// click activates the window. Everything here runs on the main thread.
namespace platform {

using WindowProc = LResult (*)(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

// What WM_NCCREATE and WM_CREATE point their lParam at.
struct SCreateStruct {
    void* createParam = nullptr;
};

// A class names the procedure of the windows made with it.
bool RegisterWindowClass(const std::string& name, WindowProc proc);
bool UnregisterWindowClass(const std::string& name);

struct SWindowCreate {
    std::string className;
    std::string title; // code page 932
    // Outer size; this host draws no frame, so it is the client size too.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    void* createParam = nullptr;
    // The window carries the graph engine's OpenGL context (when GL loads).
    bool openGl = false;
};

// Sends WM_GETMINMAXINFO, WM_NCCREATE and WM_CREATE; the window starts
// hidden. Null when the class is unknown, the host refuses, or WM_NCCREATE
// answers 0 or WM_CREATE -1.
WindowHandle CreateHostWindow(const SWindowCreate& create);
// Sends WM_DESTROY and WM_NCDESTROY, then drops the window and the messages
// still queued for it.
bool DestroyHostWindow(WindowHandle window);
bool IsHostWindow(WindowHandle window);

LResult SendWindowMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
bool PostWindowMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// True from the system's request to end on, while windows last: taken by
// the message queue or not, the game is ending.
bool IsCloseRequestPending();
// WM_QUIT comes once everything posted before it has been taken.
void PostQuitMessage(int exitCode);
// Takes the next message: posted and input messages in arrival order, then
// WM_QUIT, then WM_PAINT for a window that needs it, then due WM_TIMERs.
bool PeekWindowMessage(SMessage& message);
LResult DispatchWindowMessage(const SMessage& message);
// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE and Alt+F4 send
// WM_CLOSE; everything else answers 0.
LResult DefaultWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

struct SRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

bool SetWindowTitle(WindowHandle window, const std::string& title);
std::string GetWindowTitle(WindowHandle window);

enum class EShow { Hide, Show, Restore, Minimize };
bool ShowHostWindow(WindowHandle window, EShow show);
bool IsWindowMinimized(WindowHandle window);
// The SDL window behind the handle (for the GL device), or null.
void* GetNativeWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
// Asks for full screen on the display's changed mode
// (platform/DisplayModes.h), or over the desktop when no mode was changed;
// false only when the request could not be made. The window manager answers
// when it gets to it (a window not shown yet asks as it is shown), and the
// window's size follows what it does (WM_SIZE); without an answer within a
// second the window is windowed again, at the size it kept, and gets
// wm::FullScreenRefused. Where no window manager runs the window covers the
// screen once it is placed over it. Neither way moves the host's pointer.
bool SetWindowFullScreen(WindowHandle window, bool fullScreen);
// Whether the window is in full screen as its host has it: held so by the
// window manager, or, where none runs (also one that ended), covering the
// screen; with countWaiting, a request into it or out of it still waiting
// for its answer counts as granted (what the next switch turns). A window
// manager may have changed it meanwhile, by itself or by ending. Nothing
// where the host does not tell (no display).
std::optional<bool> IsHostFullScreen(WindowHandle window, bool countWaiting);

// WM_PAINT comes when the queue has nothing else; Update paints at once.
bool InvalidateWindow(WindowHandle window);
bool ValidateWindow(WindowHandle window);
bool UpdateHostWindow(WindowHandle window);
// Fills the client area with black (the painting of a window that has no
// picture yet) and validates it. A window made for GL is only validated.
bool PaintWindowBlack(WindowHandle window);
// Copies width x height pixels (32 bits each: red, green, blue and a byte
// left over, in memory; rows pitch bytes apart) to (x, y) of the client
// area, clipped to it, draws the scroll bars and validates the window.
bool PaintWindowPixels(WindowHandle window, int x, int y, int width, int height, const std::uint8_t* pixels,
                       int pitch);
// What the window shows, bars included, as 0x00RRGGBB words of its whole
// size, row by row; false for a window made for GL.
bool ReadWindowPixels(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height);

// Screen coordinates. Sizes here are the ones the window has, as its
// server last told, not the ones last asked for.
bool GetWindowRect(WindowHandle window, SRect& rect);
// Left and top are 0; the scroll bars' room is not part of it
// (platform/ScrollBar.h).
bool GetClientRect(WindowHandle window, SRect& rect);

enum : std::uint32_t {
    kPosNoSize = 0x0001,
    kPosNoMove = 0x0002,
    kPosNoZOrder = 0x0004,
    kPosTopmost = 0x0100,
    kPosNoTopmost = 0x0200,
    kPosShowWindow = 0x0040,
};
// Sends WM_SIZE when the client size changes at once; a size the window
// manager gives later comes as a posted WM_SIZE, as any it gives. A window
// in full screen over the desktop keeps the place and size its window
// manager gives it.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags);

// Starts SDL's video once for the process: offscreen when headless, else
// on the display named by DISPLAY or WAYLAND_DISPLAY (SDL_VIDEODRIVER, when
// set, chooses instead), never on a driver that shows nothing in its place.
bool EnsureVideo();
// Why the video or the last window that could not be made failed, in one
// line; empty when nothing failed.
std::string GetWindowFailure();

enum class EMetric { ScreenWidth, ScreenHeight, FrameWidth, FrameHeight, CaptionHeight, MenuHeight };
int GetSystemMetric(EMetric metric);

// WM_TIMER with the id as wParam every period ms; starting an id again
// restarts it.
bool SetWindowTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs);
bool KillWindowTimer(WindowHandle window, std::uintptr_t id);

// The window that keeps the pointer while a button is held: a place outside
// it is still its own. The program sets it as it takes a press, a frame
// after the host's, so it grabs nothing on the host: SDL grabs the pointer
// for the window from the press until the last button is let go, and a
// grab taken once the button was let go, with the pointer already off the
// window, would leave the host's crossings telling SDL it never left.
void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// The window with the keyboard focus, or null when no window of ours has it.
WindowHandle GetActiveWindow();
void SetFocus(WindowHandle window);
void SetForegroundWindow(WindowHandle window);

// The pointer's place on the screen: over our windows as the mouse
// messages handed out so far left it (a frame finds a button's place in
// the frame that takes its message), elsewhere the host's.
bool GetCursorScreenPos(int& x, int& y);
bool SetCursorScreenPos(int x, int y);
// Shows or hides the system cursor over our windows.
void ShowSystemCursor(bool show);
bool ScreenToClient(WindowHandle window, int& x, int& y);
bool ClientToScreen(WindowHandle window, int& x, int& y);

// 256 key states as the key messages left them: 0x80 down, 0x01 toggled.
void GetKeyboardState(std::uint8_t (&state)[256]);
void SetKeyboardState(const std::uint8_t (&state)[256]);
// Whether the key messages left the key down; false for codes beyond 255.
bool IsKeyHeld(int virtualKey);

// Accepting dropped files (WM_DROPFILES, whose wParam names the paths below
// until DragFinish).
void DragAcceptFiles(WindowHandle window, bool accept);
std::vector<std::string> DragQueryFiles(WParam drop);
void DragFinish(WParam drop);

// The input method draws its composition itself, at the rectangle given
// here (client coordinates); the last one given is kept.
bool SetTextInputRect(WindowHandle window, const SRect& rect);
bool GetTextInputRect(SRect& rect);
// Drops the composition in progress; a window that was composing gets
// WM_IME_ENDCOMPOSITION.
void CancelTextComposition(WindowHandle window);

// The desktop's screen saver and display power saving: SDL's own blocking
// is off, so they run unless blocked here.
void SetScreenSaverBlocked(bool blocked);
bool IsScreenSaverBlocked();

} // namespace platform
