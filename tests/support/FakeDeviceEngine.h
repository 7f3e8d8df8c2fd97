#pragma once

// A graph engine over the counting fake device in a 64 x 48 offscreen
// window of its own, for programs that make buffers and draw without a
// screen: fuzz targets and benchmarks.
#include "graphics/graphengined3d11/GraphEngine.h"
#include "platform/Window.h"
#include "tests/support/FakeGpuDevice.h"

#include <memory>

namespace testsupport {

class CFakeDeviceEngine {
public:
    // The window class is the program's own; engine stays null when the
    // window or the engine cannot be made.
    explicit CFakeDeviceEngine(const char* windowClass)
    {
        platform::RegisterWindowClass(windowClass, platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = windowClass;
        create.width = 64;
        create.height = 48;
        m_window = platform::CreateHostWindow(create);
        if (!m_window)
            return;
        engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window, nullptr, &m_settings, false,
                                                    std::make_unique<CFakeGpuDevice>(record));
        if (!engine->CreateIfNeeded()) {
            engine->Release();
            engine = nullptr;
        }
    }
    ~CFakeDeviceEngine()
    {
        if (engine)
            engine->Release();
        if (m_window)
            platform::DestroyHostWindow(m_window);
    }
    CFakeDeviceEngine(const CFakeDeviceEngine&) = delete;
    CFakeDeviceEngine& operator=(const CFakeDeviceEngine&) = delete;

    CFakeGpuDevice::SRecord record;
    graphengined3d11::CGraphEngine* engine = nullptr;

private:
    class CNoSettings final : public IDXOption {
    public:
        int GetOption(int) override { return 0; }
    };

    CNoSettings m_settings;
    platform::WindowHandle m_window = nullptr;
};

} // namespace testsupport
