#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Interface.h"
#include "platform/WindowHandle.h"

class IMainSystem;

// Services of the main window, found through the main system.

// The one top-level window, as the main system drives it. The operations of
// full screen, the window settings, the view and its graph engine, the
// screenshots and the debug plug-ins join it with those parts.
class IMainWindow : public IInterface {
public:
    // Creates and shows the window; false without the start ini or window.
    virtual bool Initialize(IMainSystem* mainSystem) = 0;
    // Takes the input engine's devices for the run; always true.
    virtual bool AttachInputDevices() = 0;
    virtual void AddDebugMenuItems() = 0;
    virtual void LoadDebugPlugins(bool buildMenu, bool startDebugger) = 0;
    virtual bool SetTitle(const char* title) = 0;
    // Common system data, then message skip, each when it exists.
    virtual void SaveSystemFiles() = 0;
    virtual void ReleaseGraphEngine() = 0;
    virtual void ReleaseGraphResources() = 0;
    virtual void CloseDebugPlugins() = 0;
    // The quit message's code.
    virtual int GetExitCode() = 0;
    // Ends the run's use of the window before a reload.
    virtual void PrepareReload() = 0;
    // Handles waiting messages until a key or mouse button went down or up,
    // or none is left. False once the quit message was seen or while a
    // reload is requested.
    virtual bool PumpMessages() = 0;
    virtual platform::WindowHandle GetWindowHandle() = 0;
    // Back to the default size and place; always true.
    virtual bool ResetWindowPlacement() = 0;
    virtual bool IsActive() = 0;
    virtual int GetBaseWidth() = 0;
    virtual int GetBaseHeight() = 0;
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    // Sets the view size and places the window for it; the placement's
    // result (0 placed, 1 at the fallback size, 2 larger than the screen,
    // 3 no window), or kViewSizeRefused for a size below 1 x 1 or whose
    // pictures would pass a view's budget (graphics::AcceptViewSize), which
    // changes nothing but a log line.
    virtual int SetViewSize(int width, int height) = 0;
    static constexpr int kViewSizeRefused = -1;
    // Bounded to 0.1 .. 1.0; the view takes the scaled base size while the
    // window keeps its own.
    virtual void SetScale(float scale) = 0;
    virtual float GetScale() = 0;
    virtual bool MoveWindowTo(int x, int y) = 0;
    virtual int GetLeft() = 0;
    virtual int GetTop() = 0;
    virtual bool WasFullScreen() = 0;
    virtual bool IsFullScreen() = 0;
    // True when already there; a failed switch is reported and leaves the
    // window as it was.
    virtual bool EnterFullScreen() = 0;
    virtual bool LeaveFullScreen() = 0;
    // While on, the view takes the window's client size.
    virtual void SetViewFollowsWindow(bool on) = 0;
    virtual bool GetViewFollowsWindow() = 0;
    // The window's own services (its proxies), or null; see the window.
    virtual void* QueryInterface(const GUID& iid) = 0;
    // Deletes "WindowSetting.sav" from the save folder.
    virtual bool DeleteWindowSetting() = 0;
    // Draws and presents one frame through the main view; true when there
    // was nothing to draw yet.
    virtual bool DrawFrame() = 0;
    // Writes the rectangle of the view (clipped to it; the whole view when
    // it lies entirely outside) as a 24-bit BMP file at the engine path.
    // The old file stays when the write fails.
    virtual bool SaveScreenshot(const char* path, int x, int y, int width, int height) = 0;

protected:
    ~IMainWindow() = default;
};

class IWindowActiveState {
public:
    // Activated and not minimised.
    virtual bool IsActive() = 0;
    virtual ~IWindowActiveState() = default;
};

// Wheel notches counted by the window since the last reset.
class IMouseWheel {
public:
    virtual void Reset() = 0;
    virtual int GetForwardCount() = 0;
    virtual int GetBackwardCount() = 0;
    virtual ~IMouseWheel() = default;
};

// The player's display options 0 to 6 of "WindowSetting.sav"; other types
// give false.
class IWindowSetting {
public:
    virtual bool Set(int type, int value) = 0;
    virtual bool Get(int type, int& value) = 0;
    virtual ~IWindowSetting() = default;
};

class IWinMsg {
public:
    // Handles the waiting window messages once. False once the quit message
    // was seen or while a reload is requested.
    virtual bool PumpMessages() = 0;
    virtual ~IWinMsg() = default;
};

class IShutdown {
public:
    // Asks the main window to close; afterwards the pump answers false.
    virtual bool RequestShutdown() = 0;
    virtual ~IShutdown() = default;
};

class IOpenWeb {
public:
    virtual void OpenURL(const char* address) = 0;
    virtual void OpenFile(const char* path) = 0;
    virtual ~IOpenWeb() = default;
};

// Keeps the screen saver and display power saving away for a while after
// each enabling.
class IDisableScreensaver {
public:
    virtual void SetEnabled(bool enabled) = 0;
    // Enabled, and less than 30 seconds since it last was.
    virtual bool IsSuppressing() = 0;
    virtual ~IDisableScreensaver() = default;
};

// Text the player types into the main window, input-method compositions
// included, and the input method's state there. Texts are code page 932;
// positions and sizes are in view coordinates.
class IInputString {
public:
    // Appended only while collecting.
    virtual void AppendText(const char* text) = 0;
    // Where view point (0, 0) lies in the client area and the display-to-view
    // ratios; the composition follows the picture.
    virtual void SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY) = 0;
    virtual void SetCompositionFont(int height, const char* face, int weight) = 0;
    virtual void SetCompositionPos(int x, int y) = 0;
    // Starts collecting with an empty text.
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void OpenIME() = 0;
    // Drops the composition in progress too.
    virtual void CloseIME() = 0;
    virtual bool IsIMEOpen() = 0;
    virtual const char* GetText() = 0;
    virtual void ClearText() = 0;
    virtual bool IsComposing() = 0;
    virtual bool HasCandidates() = 0;
    virtual ~IInputString() = default;
};

// The outside development-environment window given by the switch "H".
class IIDEWnd {
public:
    // Null when the switch was not given.
    virtual platform::WindowHandle GetHandle() = 0;
    virtual ~IIDEWnd() = default;
};
