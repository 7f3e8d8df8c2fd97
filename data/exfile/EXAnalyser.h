#pragma once

#include "data/exfile/EXErrorLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IDebugFile;

namespace exfile {

class CDefineDataFactory;

// The one way a definition set is filled: from a byte-form file or image,
// a text file, a folder of text files, or text in memory. It remembers the
// file or folder of the last successful analysis, or a copy of the bytes
// analysed from memory, to read it again, and keeps the error log, which a
// failure also writes to the developer log.
class CEXAnalyser {
public:
    // A missing file (or a folder) succeeds with nothing read; it is read at
    // the next Reanalyse once it is there.
    bool AnalyseBinaryFile(CDefineDataFactory& definitions, std::string_view path);
    bool AnalyseBinary(CDefineDataFactory& definitions, const std::uint8_t* bytes, std::size_t size);
    // Every ".txtex" and ".txt" file of the folder and its sub-folders.
    bool AnalyseFolder(CDefineDataFactory& definitions, std::string_view path, IDebugFile* debugFile);
    // A file whose extension is neither "txtex" nor "txt" succeeds unread.
    bool AnalyseTextFile(CDefineDataFactory& definitions, std::string_view path, IDebugFile* debugFile);
    bool AnalyseTextString(CDefineDataFactory& definitions, std::string_view text, IDebugFile* debugFile);
    bool AnalyseText(CDefineDataFactory& definitions, const std::uint8_t* bytes, std::size_t size,
                     IDebugFile* debugFile);
    // Analyses the remembered source again; nothing to do is success. The
    // caller empties the set first.
    bool Reanalyse(CDefineDataFactory& definitions);

    // The log text; the log is empty afterwards.
    std::string TakeErrorText() { return m_log.TakeText(); }
    const CEXErrorLog& GetLog() const { return m_log; }

private:
    void ForgetSource();
    bool AnalyseOneTextFile(CDefineDataFactory& definitions, std::string_view path, bool& read);
    // Text or a byte-form image held in memory; on success the bytes become
    // the remembered source.
    bool AnalyseMemory(CDefineDataFactory& definitions, std::vector<std::uint8_t> bytes, bool text);

    std::string m_binaryPath;
    std::string m_folderPath;
    std::string m_textPath;
    std::vector<std::uint8_t> m_memory;
    bool m_memoryIsText = false;
    bool m_fromMemory = false;
    IDebugFile* m_debugFile = nullptr;
    CEXErrorLog m_log;
};

} // namespace exfile
