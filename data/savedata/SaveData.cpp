/*
 * Reads, writes, checks and deletes whole files in the save folder. The global functions turn a
 * relative name into a path with host::MakeSaveFilePath and go no further when that fails.
 * CSaveData offers the same operations to holders of an ISaveData and adds the handling of null
 * names. The savedata functions below it turn failures into error messages for the user.
 */
#include "data/savedata/SaveData.h"

#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/usernotice/UserNotice.h"

#include <climits>
#include <string>

namespace {

// "セーブファイル【 %s 】\nの読み込みに失敗しました"
constexpr const char* kLoadFailed = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n"
                                    "\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "セーブファイル【 %s 】\nの保存に失敗しました"
constexpr const char* kSaveFailed = "\x83Z\x81[\x83u\x83t\x83@\x83" "C\x83\x8B\x81y %s \x81z\n"
                                    "\x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

} // namespace

// The size is tested first because WriteWholeFile takes it as an int.
bool WriteSaveFile(std::string_view name, const std::vector<std::uint8_t>& bytes)
{
    std::string path;
    return bytes.size() <= INT_MAX && host::MakeSaveFilePath(name, path) &&
           WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

EBoundedRead ReadSaveFile(std::string_view name, std::uint32_t maxBytes, std::vector<std::uint8_t>& out)
{
    std::string path;
    if (!host::MakeSaveFilePath(name, path)) {
        // Emptied so that a caller reusing its vector does not take old bytes for the file's.
        out.clear();
        return EBoundedRead::Failed;
    }
    return ReadWholeFile(path, maxBytes, out);
}

bool SaveFileExists(std::string_view name)
{
    std::string path;
    return host::MakeSaveFilePath(name, path) && filesystem::GetEntryKind(path) == filesystem::EEntryKind::File;
}

bool DeleteSaveFile(std::string_view name)
{
    std::string path;
    // Before the save folder is known there is nothing to delete; a name
    // that leads out of it fails.
    if (!host::MakeSaveFilePath(name, path))
        return host::GetSaveFolderPath().empty();
    // Nothing there, or a folder, already counts as success; only a real file is deleted.
    return filesystem::GetEntryKind(path) != filesystem::EEntryKind::File || DeleteFileByName(path);
}

namespace savedata {

bool CSaveData::WriteSaveFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    // The leading :: is needed: inside the class the plain name finds this method, which would
    // call itself without end.
    return name && ::WriteSaveFile(name, bytes);
}

EBoundedRead CSaveData::ReadSaveFile(const char* name, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    if (!name) {
        bytes.clear();
        return EBoundedRead::Failed;
    }
    return ::ReadSaveFile(name, maxBytes, bytes);
}

bool CSaveData::SaveFileExists(const char* name)
{
    return name && ::SaveFileExists(name);
}

// A null name means nothing to delete and gives true, whereas the other three methods treat it as
// a failure.
bool CSaveData::DeleteSaveFile(const char* name)
{
    return !name || ::DeleteSaveFile(name);
}

bool ReportLoadFailure(std::string_view name)
{
    // The copy into a std::string supplies the terminating NUL that %s needs and a string_view
    // does not promise.
    return usernotice::Error(FormatString(kLoadFailed, std::string(name).c_str()));
}

bool ReportSaveFailure(std::string_view name)
{
    return usernotice::Error(FormatString(kSaveFailed, std::string(name).c_str()));
}

bool ReadReportingFailure(ISaveData& saveData, const char* name, std::uint32_t maxBytes,
                          std::vector<std::uint8_t>& image)
{
    switch (saveData.ReadSaveFile(name, maxBytes, image)) {
    case EBoundedRead::TooLarge: return false;
    case EBoundedRead::Failed: return ReportLoadFailure(name);
    case EBoundedRead::Read: break;
    }
    // An empty file is an error for these callers, unlike in CPassRegister::ReadFile, where it
    // stands for no marks.
    return !image.empty() || ReportLoadFailure(name);
}

} // namespace savedata
