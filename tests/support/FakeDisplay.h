#pragma once

#include "platform/DisplayModes.h"

#include <vector>

namespace testsupport {

// A screen of a given size and modes, in place of the real one while it
// lives; it counts the mode changes asked of it.
class CFakeDisplay final : public platform::IDisplayModes {
public:
    CFakeDisplay() { platform::SetDisplayModes(this); }
    ~CFakeDisplay() override { platform::SetDisplayModes(nullptr); }
    CFakeDisplay(const CFakeDisplay&) = delete;
    CFakeDisplay& operator=(const CFakeDisplay&) = delete;

    bool EnumModes(std::vector<platform::SDisplayMode>& out) override
    {
        out.insert(out.end(), modes.begin(), modes.end());
        return canEnumerate;
    }
    platform::SDisplayMode GetDesktopMode() override { return desktop; }
    bool ChangeMode(int width, int height) override
    {
        ++changeCalls;
        if (!canChange)
            return false;
        current = {width, height, desktop.bitsPerPixel};
        return true;
    }
    bool RestoreMode() override
    {
        ++restoreCalls;
        current = {};
        return true;
    }

    std::vector<platform::SDisplayMode> modes{{800, 600, 32}, {1024, 768, 32}, {1280, 720, 32}};
    platform::SDisplayMode desktop{1920, 1200, 32};
    // The mode changed to, all 0 while the desktop's is in force.
    platform::SDisplayMode current;
    bool canEnumerate = true;
    bool canChange = true;
    int changeCalls = 0;
    int restoreCalls = 0;
};

} // namespace testsupport
