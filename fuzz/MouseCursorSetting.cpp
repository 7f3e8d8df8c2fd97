// Reads the mouse cursor's settings file from arbitrary bytes, then uses the
// settings and writes them back.
#include "fuzz/FuzzFolder.h"
#include "host/ibis/MouseCursor.h"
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
    fuzzsupport::WriteInput(ibis::CMouseCursor::kFileName, std::vector<std::uint8_t>(data, data + size));
    ibis::CMouseCursor cursor;
    cursor.Load();
    for (int type = 0; type < ibis::CMouseCursor::kSettingCount; ++type) {
        int value = 0;
        cursor.GetSetting(type, value);
        cursor.SetSetting(type, !value);
    }
    cursor.Save();
    platform::CHeadlessUi::Instance().Reset();
    return 0;
}
