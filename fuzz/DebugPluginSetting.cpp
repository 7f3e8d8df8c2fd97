// Reads "ShowDPSetting.sav" from arbitrary bytes, then writes the indices
// read back and reads them again.
#include "fuzz/FuzzFolder.h"
#include "host/mainwindow/DebugPluginSetting.h"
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
    fuzzsupport::WriteInput(mainwindow::CDebugPluginSetting::kFileName, std::vector<std::uint8_t>(data, data + size));
    mainwindow::CDebugPluginSetting setting;
    setting.Load();
    // The indices are never more than the file holds.
    if (setting.indices.size() * 4 > size)
        std::abort();
    const std::vector<std::int32_t> read = setting.indices;
    if (!setting.Save() || !setting.Load() || setting.indices != read)
        std::abort();
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
