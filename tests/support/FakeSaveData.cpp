#include "tests/support/FakeSaveData.h"

namespace testsupport {

bool CFakeSaveData::WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    ++writes;
    files[name] = bytes;
    return true;
}

bool CFakeSaveData::ReadSaveFile(const char* name, std::vector<std::uint8_t>& bytes)
{
    ++reads;
    const auto found = files.find(name);
    if (found == files.end())
        return false;
    bytes = found->second;
    return true;
}

bool CFakeSaveData::DeleteSaveFile(const char* name)
{
    files.erase(name);
    return true;
}

} // namespace testsupport
