// Reads "WindowSetting.sav" from arbitrary bytes, then uses what was read
// and writes it back.
#include "fuzz/FuzzFolder.h"
#include "host/mainwindow/WindowSetting.h"
#include "platform/Headless.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error boxes are recorded rather than shown.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::HostFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteInput(mainwindow::CWindowSetting::kFileName, std::vector<std::uint8_t>(data, data + size));
    mainwindow::CWindowSetting setting;
    setting.Load();
    for (int type = 0; type < mainwindow::CWindowSetting::kOptionCount; ++type) {
        std::int32_t value = 0;
        if (!setting.GetOption(type, value))
            std::abort();
    }
    const float scale = setting.GetScale();
    if (!(scale >= 0.1f && scale <= 1.0f))
        std::abort();
    setting.Save();
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
