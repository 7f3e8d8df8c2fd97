/*
 * Stores the log viewer window's rectangle in a small tagged file and brings it back. Loading
 * reads the file into memory, checks the header, the four values and the rectangle, and only then
 * hands the result over. Saving builds the same layout in memory and writes it in one go.
 */
#include "debug/crayfish/LogViewerPosition.h"

#include "foundation/common/PathString.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/filesystem/WholeFile.h"
#include "platform/Window.h"

#include <cstdint>
#include <vector>

namespace crayfish {

namespace {

constexpr const char* kTag = "CFL";
constexpr std::int32_t kVersion = 0;

bool IsOnScreen(const SWindowPosition& position)
{
    const long long screenWidth = platform::GetSystemMetric(platform::EMetric::ScreenWidth);
    const long long screenHeight = platform::GetSystemMetric(platform::EMetric::ScreenHeight);
    // Summed as long long because the values come from a file, and two large ints could overflow.
    const long long right = static_cast<long long>(position.left) + position.width;
    const long long bottom = static_cast<long long>(position.top) + position.height;
    // Any overlap is enough: left -300 with width 400 gives right 100 and passes, while left -400
    // gives right 0 and fails.
    return right > 0 && bottom > 0 && position.left < screenWidth && position.top < screenHeight;
}

} // namespace

std::string MakePositionPath(const std::string& folder)
{
    return AddBackslash(folder) + kPositionFileName;
}

bool LoadLogViewerPosition(const std::string& folder, SWindowPosition& position)
{
    if (folder.empty())
        return false;
    std::vector<std::uint8_t> image;
    if (ReadWholeFile(MakePositionPath(folder), kMaxPositionFileBytes, image) != EBoundedRead::Read)
        return false;
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    // Filled apart from the caller's position, so a file that fails half way leaves that as it
    // was.
    SWindowPosition read;
    if (!reader.ReadTaggedHeader(kTag, kVersion, kVersion, version) || !reader.ReadInt32(read.left) ||
        !reader.ReadInt32(read.top) || !reader.ReadInt32(read.width) || !reader.ReadInt32(read.height))
        return false;
    if (read.width < 1 || read.height < 1 || !IsOnScreen(read))
        return false;
    position = read;
    return true;
}

bool SaveLogViewerPosition(const std::string& folder, const SWindowPosition& position)
{
    if (folder.empty())
        return false;
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    // The values carry no names in the file, so their order here must match the reads in
    // LoadLogViewerPosition.
    writer.WriteInt32(position.left);
    writer.WriteInt32(position.top);
    writer.WriteInt32(position.width);
    writer.WriteInt32(position.height);
    const std::vector<std::uint8_t>& image = writer.GetImage();
    return WriteWholeFile(MakePositionPath(folder), image.data(), static_cast<int>(image.size()));
}

} // namespace crayfish
