#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/SaveData.h"

#include <map>
#include <string>

namespace testsupport {

// A save folder in memory.
class CFakeSaveData : public common::SuicideRefCounter<ISaveData> {
public:
    bool WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes) override;
    // A file past the bound is refused (TooLarge) as a real one is, without
    // its line.
    EBoundedRead ReadSaveFile(const char* name, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes) override;
    bool SaveFileExists(const char* name) override { return files.count(name) != 0; }
    bool DeleteSaveFile(const char* name) override;

    std::map<std::string, std::vector<std::uint8_t>> files;
    int reads = 0;
    int writes = 0;
};

} // namespace testsupport
