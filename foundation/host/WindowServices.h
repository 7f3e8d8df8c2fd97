#pragma once

#include "foundation/common/Guid.h"
#include "foundation/common/Interface.h"
#include "platform/WindowHandle.h"

// Services of the main window, found through the main system.

// Only what the lower subsystems ask of the window; the window's own
// operations join it when the window is built.
class IMainWindow : public IInterface {
public:
    virtual platform::WindowHandle GetWindowHandle() = 0;

protected:
    ~IMainWindow() = default;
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

// The outside development-environment window given by the switch "H".
class IIDEWnd {
public:
    // Null when the switch was not given.
    virtual platform::WindowHandle GetHandle() = 0;
    virtual ~IIDEWnd() = default;
};
