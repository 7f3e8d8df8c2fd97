/*
 * Keeps save files in a map by name and counts write and read attempts, failed reads included.
 */
#include "tests/support/FakeSaveData.h"

namespace testsupport {

bool CFakeSaveData::WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    ++writes;
    files[name] = bytes;
    return true;
}

EBoundedRead CFakeSaveData::ReadSaveFile(const char* name, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    ++reads;
    // Cleared first, so a failed read leaves no old bytes. A file of exactly maxBytes is still
    // read.
    bytes.clear();
    const auto found = files.find(name);
    if (found == files.end())
        return EBoundedRead::Failed;
    if (found->second.size() > maxBytes)
        return EBoundedRead::TooLarge;
    bytes = found->second;
    return EBoundedRead::Read;
}

bool CFakeSaveData::DeleteSaveFile(const char* name)
{
    files.erase(name);
    return true;
}

} // namespace testsupport
