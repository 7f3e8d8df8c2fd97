#pragma once

// A graph engine over the tests' counting device in an offscreen window,
// made once for the targets that make buffers and draw.
#include "graphics/graphengined3d11/GraphEngine.h"
#include "platform/Window.h"
#include "tests/support/FakeGpuDevice.h"

namespace engine3dfuzz {

class CNoSettings final : public IDXOption {
public:
    int GetOption(int) override { return 0; }
};

struct SFakeDevice {
    testsupport::CFakeGpuDevice::SRecord record;
    CNoSettings settings;
    graphengined3d11::CGraphEngine* engine = nullptr;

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
    static SFakeDevice* const device = [windowClass] {
        auto* made = new SFakeDevice;
        platform::RegisterWindowClass(windowClass, platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = windowClass;
        create.width = 64;
        create.height = 48;
        const platform::WindowHandle window = platform::CreateHostWindow(create);
        if (!window)
            return static_cast<SFakeDevice*>(nullptr);
        made->engine =
            new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, window, nullptr, &made->settings, false,
                                               std::make_unique<testsupport::CFakeGpuDevice>(made->record));
        return made->engine->CreateIfNeeded() ? made : static_cast<SFakeDevice*>(nullptr);
    }();
    return device;
}

} // namespace engine3dfuzz
