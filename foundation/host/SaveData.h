#pragma once

#include "foundation/common/Interface.h"
#include "foundation/filesystem/WholeFile.h"

#include <cstdint>
#include <vector>

// Whole files of the save folder, named relative to it. While the save
// folder path is still empty there is nothing to read, write or find.
class ISaveData : public IInterface {
public:
    // Creates or replaces the file.
    virtual bool WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes) = 0;
    // The whole file, of no more than maxBytes (foundation/filesystem/
    // WholeFile.h: one past it is refused with a line, and its reader goes
    // on as with a damaged file).
    virtual EBoundedRead ReadSaveFile(const char* name, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes) = 0;
    // True for a file, false for a folder or nothing.
    virtual bool SaveFileExists(const char* name) = 0;
    // True when the file is gone afterwards (also when it never existed).
    virtual bool DeleteSaveFile(const char* name) = 0;

protected:
    ~ISaveData() = default;
};
