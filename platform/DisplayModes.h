#pragma once

#include <vector>

// The screen's modes, and switching the screen to one of them for full
// screen. SDL cannot change the mode of a display with no window on it, so
// a change is remembered here and applied by the window that goes full
// screen (see GetChangedDisplayMode).
namespace platform {

struct SDisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

class IDisplayModes {
public:
    virtual ~IDisplayModes() = default;
    // Every mode the primary display offers, in the system's order; false
    // when the display cannot be asked.
    virtual bool EnumModes(std::vector<SDisplayMode>& modes) = 0;
    // The desktop's mode; all 0 when the display cannot be asked.
    virtual SDisplayMode GetDesktopMode() = 0;
    // Switches full screen to width x height at the desktop's depth.
    virtual bool ChangeMode(int width, int height) = 0;
    virtual bool RestoreMode() = 0;
};

// The SDL display, or what SetDisplayModes put in its place.
IDisplayModes& GetDisplayModes();
// Tests put a display of their own in place; null brings the SDL one back.
void SetDisplayModes(IDisplayModes* displayModes);

// False while a test's display stands in: there is no host screen to put a
// window on in full screen then.
bool UsesHostDisplay();

// The mode last changed to through the SDL display and not yet restored;
// false when the desktop's mode is in force.
bool GetChangedDisplayMode(SDisplayMode& mode);

} // namespace platform
