/*
 * Joins names to the start folder and uses the resulting path to test for a file or read its text.
 */
#include "foundation/storage/StorageFile.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/ProcessGlobals.h"

#include <cstring>
#include <vector>

std::string MakeStoragePath(std::string_view name)
{
    std::string path = RemoveBackslash(host::GetStartFolder());
    path += '\\';
    path += name;
    return path;
}

bool StorageFileExists(std::string_view name)
{
    return filesystem::GetEntryKind(MakeStoragePath(name)) == filesystem::EEntryKind::File;
}

bool ReadStorageText(std::string_view name, std::uint32_t maxBytes, std::string& out)
{
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(MakeStoragePath(name), maxBytes, bytes) != EBoundedRead::Read || bytes.empty())
        return false;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // The bytes need not hold a NUL, so the search is bounded by their count. A file that starts
    // with one gives an empty string and still succeeds.
    out.assign(text, ::strnlen(text, bytes.size()));
    return true;
}
