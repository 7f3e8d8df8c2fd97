#pragma once

// A graph engine over the tests' counting device in an offscreen window,
// made once for the targets that make buffers and draw.
#include "tests/support/FakeDeviceEngine.h"

namespace engine3dfuzz {

struct SFakeDevice : testsupport::CFakeDeviceEngine {
    using CFakeDeviceEngine::CFakeDeviceEngine;

    // Released buffers go at the engine's next frame; the device's lists
    // would grow with every input.
    void Collect()
    {
        engine->CollectUnusedResources();
        record.creations.clear();
        record.destroyed.clear();
    }
};

// Null when the engine cannot be made. The window class is the target's.
inline SFakeDevice* FakeDevice(const char* windowClass)
{
    // Never destroyed: inputs run until the process ends.
    static SFakeDevice* const device = [windowClass] {
        auto* made = new SFakeDevice(windowClass);
        if (made->engine)
            return made;
        delete made;
        return static_cast<SFakeDevice*>(nullptr);
    }();
    return device;
}

} // namespace engine3dfuzz
