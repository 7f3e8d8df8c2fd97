#pragma once

#include "foundation/common/Interface.h"

#include <cstdint>
#include <vector>

// Whole files of the save folder, named relative to it. While the save
// folder path is still empty there is nothing to read, write or find.
class ISaveData : public IInterface {
public:
    // Creates or replaces the file.
    virtual bool WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual bool ReadSaveFile(const char* name, std::vector<std::uint8_t>& bytes) = 0;
    // True for a file, false for a folder or nothing.
    virtual bool SaveFileExists(const char* name) = 0;
    // True when the file is gone afterwards (also when it never existed).
    virtual bool DeleteSaveFile(const char* name) = 0;

protected:
    ~ISaveData() = default;
};
