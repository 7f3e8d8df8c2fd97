#pragma once

#include "vm/tarnvm/GlobalSaveImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {

class CAinFile;
class CArrayPage;
class CMemoryFileCompress;
class CPageTable;

// Writes the globals of one save group, with every string, struct and
// array they reach, into a global save file; also writes the log kept at
// the end of such a file. Lives for one call on the machine's thread and
// borrows the machine's compressor.
class CGlobalSaver {
public:
    explicit CGlobalSaver(CMemoryFileCompress& compress) : m_compress(compress) {}
    CGlobalSaver(const CGlobalSaver&) = delete;
    CGlobalSaver& operator=(const CGlobalSaver&) = delete;

    // Never changes a value of the program; a failed save writes no file
    // and leaves the count 0.
    bool Save(const std::string& group, const std::string& key, const std::string& fileName, std::int32_t& count,
              const CAinFile& program, CPageTable& table);
    bool WriteImage(std::int32_t globalCount, const std::string& group, const std::string& key,
                    const std::string& fileName);
    // Replaces the file's log (and any log written before) with the text.
    bool WriteLog(const std::string& key, const std::string& fileName, const std::string& text);

private:
    bool StoreValue(std::int32_t type, std::int32_t value, std::int32_t& stored);
    bool StoreStruct(std::int32_t page, std::int32_t& stored);
    bool StoreArray(std::int32_t page, std::int32_t& stored);
    // `met` marks the levels whose size an array has given already.
    bool StoreArrayLevel(const CArrayPage& array, int level, globalsave::SArrayRecord& record,
                         std::vector<bool>& met);
    // Marks the page as being stored; false, with the report, when it
    // already is (a value that contains itself).
    bool Enter(std::int32_t page);
    void Leave() { m_path.pop_back(); }
    bool WriteSections(class CWriteFile& writer, globalsave::SHeader& header) const;

    CMemoryFileCompress& m_compress;
    globalsave::STables m_tables;
    // The program's struct indices that instance records use, ascending:
    // the file's definition list.
    std::vector<std::int32_t> m_definitions;
    const CAinFile* m_program = nullptr;
    CPageTable* m_table = nullptr;
    std::string m_fileName;
    std::vector<std::int32_t> m_path;
};

} // namespace tarnvm
