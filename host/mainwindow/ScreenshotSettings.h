#pragma once

#include "platform/Clock.h"

#include <string>

class ISaveData;

// What the screenshot and snapshot commands remember and suggest: the
// folder and the picture type of the last screenshot, in two small files of
// the save folder, and the names offered in the file dialogs.
namespace mainwindow {

enum class EScreenshotType { Bitmap = 0, Jpeg = 1 };

using platform::SLocalTime;

// "ScreenshotFolderPath.sav": the folder of the last screenshot, empty when
// the file is missing or damaged.
std::string LoadScreenshotFolder(ISaveData& saveData);
bool SaveScreenshotFolder(ISaveData& saveData, const std::string& folder);

// "ScreenshotSaveType.sav": BMP when the file is missing or damaged.
EScreenshotType LoadScreenshotType(ISaveData& saveData);
bool SaveScreenshotType(ISaveData& saveData, EScreenshotType type);

// The game name and "_YYYYMMDD_hhmmss" with the extension.
std::string MakeScreenshotFileName(const std::string& gameName, const SLocalTime& time, const char* extension);
// "Snapshot_YYYY年MM月DD日hh時mm分.asd".
std::string MakeSnapshotFileName(const SLocalTime& time);

} // namespace mainwindow
