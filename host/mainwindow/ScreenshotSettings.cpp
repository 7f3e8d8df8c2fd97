/*
 * Stores the last screenshot's folder and picture type in two small tagged save files, and builds
 * the names suggested for screenshots and snapshots. Each loader reads back the tag, number and
 * value its saver wrote, and falls back to a default when any step fails.
 */
#include "host/mainwindow/ScreenshotSettings.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/SaveData.h"

#include <cstdio>
#include <vector>

namespace mainwindow {
namespace {

constexpr const char* kFolderFile = "ScreenshotFolderPath.sav";
constexpr const char* kFolderTag = "SSF";
constexpr const char* kTypeFile = "ScreenshotSaveType.sav";
constexpr const char* kTypeTag = "SST";

// A folder's path and its header, or a word: a file of more than this is
// damaged.
constexpr std::uint32_t kMaxFileBytes = 64u << 10;

// The whole file; false when it is missing or unreadable (no message).
bool ReadSettingsFile(ISaveData& saveData, const char* name, std::vector<std::uint8_t>& image)
{
    // The existence test comes first, so a missing file is never read. An empty image counts as a
    // failure too.
    return saveData.SaveFileExists(name) && saveData.ReadSaveFile(name, kMaxFileBytes, image) == EBoundedRead::Read &&
           !image.empty();
}

} // namespace

std::string LoadScreenshotFolder(ISaveData& saveData)
{
    std::vector<std::uint8_t> image;
    if (!ReadSettingsFile(saveData, kFolderFile, image))
        return {};
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    std::string folder;
    if (!reader.ReadTaggedHeader(kFolderTag, 0, 0, version) || !reader.ReadCString(folder))
        return {};
    return folder;
}

bool SaveScreenshotFolder(ISaveData& saveData, const std::string& folder)
{
    // Tag, number 0, then the path: LoadScreenshotFolder reads them in this order.
    fileimage::CFileImageMaker writer;
    writer.WriteString(kFolderTag);
    writer.WriteInt32(0);
    writer.WriteString(folder);
    return saveData.WriteSaveFile(kFolderFile, writer.GetImage());
}

EScreenshotType LoadScreenshotType(ISaveData& saveData)
{
    std::vector<std::uint8_t> image;
    if (!ReadSettingsFile(saveData, kTypeFile, image))
        return EScreenshotType::Bitmap;
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    std::int32_t type = 0;
    // Only a stored 1 means Jpeg; a 0, an unknown number or a file cut short gives Bitmap.
    if (!reader.ReadTaggedHeader(kTypeTag, 0, 0, version) || !reader.ReadInt32(type) || type != 1)
        return EScreenshotType::Bitmap;
    return EScreenshotType::Jpeg;
}

bool SaveScreenshotType(ISaveData& saveData, EScreenshotType type)
{
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTypeTag);
    writer.WriteInt32(0);
    // The enumerator's number goes into the file, so renumbering EScreenshotType would change what
    // existing files mean.
    writer.WriteInt32(static_cast<int>(type));
    return saveData.WriteSaveFile(kTypeFile, writer.GetImage());
}

std::string MakeScreenshotFileName(const std::string& gameName, const SLocalTime& time, const char* extension)
{
    char stamp[64];
    // The stamp ends in the dot, so the extension comes without one: "Game", 5 March 2024 09:07:02
    // and "bmp" give "Game_20240305_090702.bmp".
    std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d.", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return gameName + stamp + extension;
}

std::string MakeSnapshotFileName(const SLocalTime& time)
{
    // Snapshot_%04d年%02d月%02d日%02d時%02d分.asd
    char name[96];
    // The escapes are the CP932 bytes of the Japanese characters. Seconds are left out, so two
    // snapshots within one minute are offered the same name.
    std::snprintf(name, sizeof name, "Snapshot_%04d\x94\x4e%02d\x8c\x8e%02d\x93\xfa%02d\x8e\x9e%02d\x95\xaa.asd",
                  time.year, time.month, time.day, time.hour, time.minute);
    return name;
}

} // namespace mainwindow
