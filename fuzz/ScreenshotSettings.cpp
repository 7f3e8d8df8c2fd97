// Reads "ScreenshotFolderPath.sav" and "ScreenshotSaveType.sav" from
// arbitrary bytes, then writes what was read back.
#include "data/savedata/SaveData.h"
#include "fuzz/FuzzFolder.h"
#include "host/mainwindow/ScreenshotSettings.h"
#include "platform/Headless.h"

#include <cstdlib>
#include <vector>

// libFuzzer calls this once, before the first input, so process-wide setup belongs here and not in
// the per-input function.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The final 1 overwrites an inherited value, so SDL needs no display whatever the environment
    // says.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::HostFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Both files get the same bytes, so one input drives both loaders.
    fuzzsupport::WriteInput("ScreenshotFolderPath.sav", bytes);
    fuzzsupport::WriteInput("ScreenshotSaveType.sav", bytes);
    savedata::CSaveData saveData;
    const std::string folder = mainwindow::LoadScreenshotFolder(saveData);
    const mainwindow::EScreenshotType type = mainwindow::LoadScreenshotType(saveData);
    // An enum can hold a number that names no enumerator, so a stored type passed through
    // unchecked would stop here.
    if (type != mainwindow::EScreenshotType::Bitmap && type != mainwindow::EScreenshotType::Jpeg)
        std::abort();
    // Nothing that loads is told about.
    if (!platform::CHeadlessUi::Instance().GetMessageBoxes().empty())
        std::abort();
    // Saves the loaded values, not the raw input, so the round trip must hold however the loaders
    // treated malformed bytes.
    mainwindow::SaveScreenshotFolder(saveData, folder);
    mainwindow::SaveScreenshotType(saveData, type);
    // Both are reloaded only after both saves, so one save disturbing the other's value also
    // aborts.
    if (mainwindow::LoadScreenshotFolder(saveData) != folder || mainwindow::LoadScreenshotType(saveData) != type)
        std::abort();
    return 0;
}
