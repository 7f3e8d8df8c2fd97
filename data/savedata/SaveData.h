#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/SaveData.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Whole files of the save folder, named relative to it (sub-folder parts
// allowed; a name leading out of it, rooted or with "..", fails every
// operation, delete included). Nothing is reported here; callers word their own reports with
// the two savedata::Report functions. Before the save folder is known every
// operation fails, except that there is then nothing to delete.

// Creates or replaces the file whole (never a half-written file).
bool WriteSaveFile(std::string_view name, const std::vector<std::uint8_t>& bytes);
EBoundedRead ReadSaveFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out);
// True for a file, false for a folder or nothing.
bool SaveFileExists(std::string_view name);
// True when there is no such file afterwards; folders are left alone.
bool DeleteSaveFile(std::string_view name);

namespace savedata {

// The service object the components that keep a save file hold.
class CSaveData : public common::SuicideRefCounter<ISaveData> {
public:
    bool WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes) override;
    EBoundedRead ReadSaveFile(const char* name, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes) override;
    bool SaveFileExists(const char* name) override;
    bool DeleteSaveFile(const char* name) override;
};

// The error boxes for a save file that exists but cannot be read, and for
// one that cannot be written; both return false.
bool ReportLoadFailure(std::string_view name);
bool ReportSaveFailure(std::string_view name);

// The bytes of a save file that exists, for the settings readers that
// report one they cannot read: false after the error box for a file that
// cannot be read or is empty, and after the log's line alone for one past
// the bound, which is as damaged as one their checks refuse.
bool ReadReportingFailure(ISaveData& saveData, const char* name, std::uint32_t maxBytes,
                          std::vector<std::uint8_t>& image);

} // namespace savedata
