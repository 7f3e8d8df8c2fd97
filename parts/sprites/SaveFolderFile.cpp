#include "parts/sprites/SaveFolderFile.h"

#include "foundation/common/PathString.h"
#include "parts/sprites/RandManager.h"
#include "platform/HostPath.h"
#include "platform/ShiftJIS.h"

#include <filesystem>
#include <system_error>

namespace partsengine {

namespace {

constexpr char kSavePrefix[] = "<save>";
constexpr std::size_t kSavePrefixLength = 6;

// A name below the save folder: no absolute path, drive or ".." component,
// so that a script cannot reach files outside it. Two-byte characters are
// stepped over whole so that a trail byte equal to '\' is not taken for one.
bool IsInsideFolder(const std::string& relative)
{
    if (relative.empty() || relative[0] == '\\' || relative[0] == '/')
        return false;
    std::string component;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        const unsigned char c = i < relative.size() ? static_cast<unsigned char>(relative[i]) : '\\';
        if (IsShiftJISLeadByte(c) && i + 1 < relative.size()) {
            component += relative.substr(i, 2);
            ++i;
            continue;
        }
        if (c == ':')
            return false;
        if (c == '\\' || c == '/') {
            if (component == "..")
                return false;
            component.clear();
            continue;
        }
        component += char(c);
    }
    return true;
}

} // namespace

bool HasSaveFolderPrefix(const std::string& name) { return name.compare(0, kSavePrefixLength, kSavePrefix) == 0; }

bool ExpandSaveFolderPrefix(const std::string& name, std::string& path)
{
    if (!HasSaveFolderPrefix(name)) {
        path = name;
        return true;
    }
    const std::string relative = name.substr(kSavePrefixLength);
    const std::string folder = GetSaveFolderPath();
    if (folder.empty() || !IsInsideFolder(relative))
        return false;
    path = folder + AddBackslash(GetSaveFolderName()) + relative;
    return true;
}

bool SaveFolderFileExists(const std::string& name, std::string& path)
{
    std::error_code error;
    return HasSaveFolderPrefix(name) && ExpandSaveFolderPrefix(name, path) &&
           std::filesystem::is_regular_file(platform::ToHostPath(path), error);
}

} // namespace partsengine
