/*
 * Fills a definition set from a file, a folder or memory by handing the source to the binary or
 * the text analyser, and remembers it so that it can be read again. Each analysis first forgets
 * the old source and records the new one only at its successful end, so at most one is held. The
 * headline of a failure goes into the log before the analyser runs, so that its details follow,
 * and success wipes it.
 */
#include "data/exfile/EXAnalyser.h"

#include "data/exfile/EXFormat.h"
#include "data/exfile/EXBinaryAnalyser.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXTextAnalyser.h"
#include "foundation/common/PathString.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

#include <utility>
#include <vector>

namespace exfile {

namespace {

bool IsTextFileName(std::string_view path)
{
    const std::string extension = GetFileExtension(path);
    return extension == "txtex" || extension == "txt";
}

} // namespace

void CEXAnalyser::ForgetSource()
{
    m_binaryPath.clear();
    m_folderPath.clear();
    m_textPath.clear();
    m_memory.clear();
    m_fromMemory = false;
}

bool CEXAnalyser::AnalyseBinaryFile(CDefineDataFactory& definitions, std::string_view path)
{
    ForgetSource();
    if (filesystem::GetEntryKind(path) != filesystem::EEntryKind::File) {
        m_binaryPath = std::string(path);
        return true;
    }
    m_log.Clear();
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(path, kMaxEXUnpackedSize, bytes) != EBoundedRead::Read) {
        m_log.AddLine(FormatString(kMsgFileReadFailed, std::string(path).c_str()));
        m_log.Flush();
        return false;
    }
    m_log.AddLine(kMsgBinaryAnalysisFailed);
    if (!CEXBinaryAnalyser(definitions, m_log).Analyse(bytes.data(), bytes.size())) {
        m_log.Flush();
        return false;
    }
    m_log.Clear();
    m_binaryPath = std::string(path);
    return true;
}

bool CEXAnalyser::AnalyseBinary(CDefineDataFactory& definitions, const std::uint8_t* bytes, std::size_t size)
{
    return AnalyseMemory(definitions, std::vector<std::uint8_t>(bytes, bytes + size), false);
}

bool CEXAnalyser::AnalyseMemory(CDefineDataFactory& definitions, std::vector<std::uint8_t> bytes, bool text)
{
    // bytes is this call's own, so clearing m_memory cannot touch it, even when Reanalyse has just
    // moved m_memory in.
    ForgetSource();
    m_log.Clear();
    m_log.AddLine(text ? kMsgMemoryTextAnalysisFailed : kMsgBinaryAnalysisFailed);
    const bool analysed = text ? CEXTextAnalyser(m_log).AnalyseText(bytes.data(), bytes.size(), definitions, m_debugFile)
                               : CEXBinaryAnalyser(definitions, m_log).Analyse(bytes.data(), bytes.size());
    if (!analysed) {
        m_log.Flush();
        return false;
    }
    m_log.Clear();
    m_memory = std::move(bytes);
    m_memoryIsText = text;
    m_fromMemory = true;
    return true;
}

bool CEXAnalyser::AnalyseOneTextFile(CDefineDataFactory& definitions, std::string_view path, bool& read)
{
    // read tells a skipped file from an analysed one, since both return true.
    read = IsTextFileName(path);
    if (!read)
        return true;
    m_log.Clear();
    m_log.AddLine(kMsgTextAnalysisFailed);
    m_log.AddLine("");
    m_log.AddLine(FormatString(kMsgSourcePath, std::string(path).c_str()));
    if (!CEXTextAnalyser(m_log).AnalyseFile(path, definitions, m_debugFile)) {
        m_log.Flush();
        return false;
    }
    m_log.Clear();
    return true;
}

bool CEXAnalyser::AnalyseTextFile(CDefineDataFactory& definitions, std::string_view path, IDebugFile* debugFile)
{
    // The pointer is kept for Reanalyse, so the debug file must still be there then.
    m_debugFile = debugFile;
    ForgetSource();
    bool read = false;
    if (!AnalyseOneTextFile(definitions, path, read))
        return false;
    // A skipped file is not remembered, so Reanalyse has nothing to do for it.
    if (read)
        m_textPath = std::string(path);
    return true;
}

bool CEXAnalyser::AnalyseFolder(CDefineDataFactory& definitions, std::string_view path, IDebugFile* debugFile)
{
    m_debugFile = debugFile;
    ForgetSource();
    // The first file that fails ends the walk, and nothing here takes back the definitions of the
    // files before it. Reanalyse lists the folder afresh, so it picks up files added since.
    for (const std::string& file : ListFilesRecursive(path)) {
        bool read = false;
        if (!AnalyseOneTextFile(definitions, file, read))
            return false;
    }
    m_folderPath = std::string(path);
    return true;
}

bool CEXAnalyser::AnalyseTextString(CDefineDataFactory& definitions, std::string_view text, IDebugFile* debugFile)
{
    return AnalyseText(definitions, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), debugFile);
}

bool CEXAnalyser::AnalyseText(CDefineDataFactory& definitions, const std::uint8_t* bytes, std::size_t size,
                              IDebugFile* debugFile)
{
    // Set before the call, as AnalyseMemory hands the text analyser the member.
    m_debugFile = debugFile;
    return AnalyseMemory(definitions, std::vector<std::uint8_t>(bytes, bytes + size), true);
}

bool CEXAnalyser::Reanalyse(CDefineDataFactory& definitions)
{
    // The paths are passed as copies: each analysis clears the members first, and a view of them
    // would then show emptied text.
    if (!m_binaryPath.empty())
        return AnalyseBinaryFile(definitions, std::string(m_binaryPath));
    if (!m_folderPath.empty())
        return AnalyseFolder(definitions, std::string(m_folderPath), m_debugFile);
    if (!m_textPath.empty())
        return AnalyseTextFile(definitions, std::string(m_textPath), m_debugFile);
    // The bytes are moved, not copied, and come back to m_memory only if the analysis succeeds.
    if (m_fromMemory)
        return AnalyseMemory(definitions, std::move(m_memory), m_memoryIsText);
    return true;
}

} // namespace exfile
