#pragma once

#include "vm/tarnvm/GlobalSaveImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnvm {

class CAinFile;
class CArrayPage;
class CMemoryFileCompress;
class CObjType;
class CPageTable;
class CReadFile;

// Reads a global save file back into the running program, matching values
// by name and type, and reads the log kept at its end. Lives for one call
// on the machine's thread and borrows the machine's compressor.
class CGlobalLoader {
public:
    explicit CGlobalLoader(CMemoryFileCompress& compress) : m_compress(compress) {}
    CGlobalLoader(const CGlobalLoader&) = delete;
    CGlobalLoader& operator=(const CGlobalLoader&) = delete;

    // The whole file is read and every record, index and type that the
    // load would use is checked before the first global changes, so a
    // damaged file changes nothing. A file of another group changes nothing
    // and succeeds with a count of 0.
    bool Load(const std::string& group, const std::string& key, const std::string& fileName, std::int32_t& count,
              const CAinFile& program, CPageTable& table);
    // Reads and parses the file into the working tables.
    bool ReadImage(std::string& group, const std::string& key, const std::string& fileName);
    // The log, empty when none was written.
    bool ReadLog(const std::string& key, const std::string& fileName, std::string& text);
    // Rebuilds the array page from array record `arrayIndex`: every level
    // above the innermost gets the record's size for it, every innermost
    // array the size of its own leaf.
    bool WriteArray(std::int32_t page, std::int32_t arrayIndex, CPageTable& table);

private:
    struct SDefinition {
        std::string name;
        std::vector<std::pair<std::int32_t, std::string>> members; // type code, second name
    };

    bool ReadSections(CReadFile& reader, const globalsave::SHeader& header);
    bool ReadArrayRecord(CReadFile& reader, globalsave::SArrayRecord& record) const;
    bool ReadDefinitions(CReadFile& reader);

    // Whether a value saved with `savedType` is restored into a value of
    // `type`: the same type code, and for arrays the same depth and element
    // type. A value that does not fit is left as it is.
    bool Fits(std::int32_t savedType, std::int32_t stored, const CObjType& type) const;
    // The instance record a stored struct value names, when its definition
    // and value indices are sound.
    const globalsave::SInstance* FindInstance(std::int32_t stored) const;
    // How many innermost arrays an array record fills; -1 when its sizes
    // cannot be built or it has too few leaves.
    std::int64_t CountInnermost(const globalsave::SArrayRecord& record) const;

    bool Check(std::int32_t stored, const CObjType& type, int depth) const;
    bool CheckStruct(std::int32_t stored, std::int32_t structIndex, int depth) const;
    bool CheckArray(std::int32_t stored, const CObjType& type, int depth) const;

    bool Restore(std::int32_t stored, const CObjType& type, std::int32_t& value, int depth);
    bool RestoreStruct(std::int32_t stored, std::int32_t page, int depth);
    bool FillArray(CArrayPage& array, const globalsave::SArrayRecord& record, int level, std::size_t& leaf,
                   int depth);

    CMemoryFileCompress& m_compress;
    globalsave::STables m_tables;
    std::vector<SDefinition> m_definitions;
    const CAinFile* m_program = nullptr;
    CPageTable* m_table = nullptr;
};

} // namespace tarnvm
