#pragma once

#include <memory>
#include <string>

namespace hosttest {

// Input made by the X server itself, through XTEST, as a player's devices
// make it, and what other programs do to the pointer and a window: each
// call is done on the server before it returns. Windows are named by their
// id in decimal, as xdotool tells it.
class CX11Input {
public:
    // Opens three connections to the display (":n"): one for the input, one
    // for a program of its own that grabs the pointer, one that watches what
    // is asked of the window manager.
    explicit CX11Input(const std::string& display);
    ~CX11Input();
    CX11Input(const CX11Input&) = delete;
    CX11Input& operator=(const CX11Input&) = delete;

    // False when the display could not be opened or has no XTEST.
    bool IsOpen() const;

    // The pointer jumps to the place of the screen, or of the window's
    // client area.
    void MoveTo(int x, int y);
    void MoveTo(const std::string& window, int x, int y);
    // Button 1 to 3 pressed or let go, at the pointer's place.
    void Button(unsigned button, bool down);
    void Click(unsigned button);
    // A key pressed and let go, named as X names it ("F11").
    void Key(const std::string& name);
    // The window takes the keyboard's focus, as no window manager gives it.
    void Focus(const std::string& window);

    // The other program grabs the pointer, as a screenshot tool selecting a
    // region does, and lets it go.
    bool GrabPointer();
    void UngrabPointer();

    // The window as its server has it: its place on the screen and its
    // size; false when it is not there.
    bool GetGeometry(const std::string& window, int& x, int& y, int& width, int& height);
    // Moves and sizes the window from outside, as a window manager would.
    void MoveResize(const std::string& window, int x, int y, int width, int height);
    // The requests into full screen or out of it that programs have sent
    // the window manager (_NET_WM_STATE messages to the root window), as
    // it gets them, counted from the first call on.
    int CountFullScreenRequests();

    // Where the pointer is in the window's client area, or on the screen.
    bool GetPointer(const std::string& window, int& x, int& y);
    bool GetPointer(int& x, int& y);

private:
    struct SConnections;
    std::unique_ptr<SConnections> m_x;
};

// Whether a window manager manages the display (":n"): one that names its
// check window on the root window, the check window naming itself.
bool HasWindowManager(const std::string& display);

} // namespace hosttest
