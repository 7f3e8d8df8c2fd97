#pragma once

#include "data/obkfactory/OBKInterface.h"
#include "foundation/common/RefCounter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storage {
class CStorageFile;
}

namespace obkfactory {

struct SOBKEntry {
    std::string key;           // the normalised name through ConvertEntryKey
    std::uint32_t offset = 0;  // absolute, in the archive file
    std::uint32_t size = 0;
    std::uint32_t wordA = 0;   // kept as the file gives them
    std::uint32_t wordB = 0;
    std::uint32_t archive = 0; // index into the object's archive paths
};

// An archive identifier's merged entry table. Files are read once, when
// they are added; each Load opens the entry's archive file again, reads
// exactly the bytes asked for and closes it.
class COBKFile : public common::SuicideRefCounter<IOBKFile> {
public:
    COBKFile() = default;

    // Reads the archive file (a name relative to the game folder, its
    // extension replaced by ".obk") into the table, once per name as given.
    // On equal keys the entry read first stays. A failure is logged; the
    // entries read before it stay.
    bool AddArchive(const char* fileName);

    // True while every file added so far carries the rebuilt mark, and for
    // an object to which no file was added.
    bool IsRebuilt() const { return m_rebuilt; }

    IMemory* Load(const char* name, int size) override;
    IMemory* LoadAll(const char* name) override { return Load(name, 0); }
    bool Exists(const char* name) override;
    int GetCount() override { return static_cast<int>(m_entries.size()); }
    void GetName(IString* out, int index) override;
    int FindContaining(const char* pattern) override;
    int FindPrefix(const char* pattern) override;
    int FindSuffix(const char* pattern) override;
    int GetFoundCount() override { return static_cast<int>(m_found.size()); }
    void GetFoundName(IString* out, int index) override;

private:
    // What one archive file contributes while it is being read.
    struct SArchiveRead {
        std::uint32_t archive = 0;
        std::uint64_t fileSize = 0;
        std::vector<SOBKEntry> entries;
    };

    bool ReadArchive(const std::string& fileName);
    bool ReadTableV2(storage::CStorageFile& file, std::vector<std::uint8_t>& table, std::uint32_t& dataBase,
                     std::uint32_t& entryCount);
    bool ReadEntriesV2(const std::vector<std::uint8_t>& table, std::uint32_t dataBase, std::uint32_t entryCount,
                       SArchiveRead& read) const;
    bool ReadTableV3(storage::CStorageFile& file, SArchiveRead& read);
    // Merges the entries of one file into the table, earlier keys winning.
    void Insert(std::vector<SOBKEntry>& entries);

    const SOBKEntry* FindEntry(std::string_view key) const;
    IMemory* LoadOBKEntry(const SOBKEntry& entry, int size) const;
    std::uint32_t ArchiveIndex(const std::string& archivePath);

    template <class Test>
    int Find(const char* pattern, Test test);

    bool m_rebuilt = true;
    std::vector<SOBKEntry> m_entries;        // sorted by key, keys unique
    std::vector<std::string> m_addedFiles;   // as passed to AddArchive
    std::vector<std::string> m_archivePaths; // relative to the game folder
    std::vector<std::string> m_found;        // keys of the last search
};

} // namespace obkfactory
