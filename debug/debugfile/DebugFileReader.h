#pragma once

#include "debug/debugfile/DebugTables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace fileimage {
class CFileImageAnalyser;
}

namespace debugfile {

// Fills the tables from the bytes of a debug information file. Works on a
// byte buffer so that it needs no file; CDebugFile::Load is the front that
// reads the file and reports. Every count and size is checked against the
// bytes that remain before anything is allocated, and nesting is bounded,
// so a damaged file is refused rather than believed.
class CDebugFileReader {
public:
    // Types nested deeper than this are refused: the reader recurses, and
    // no script declares arrays nested that far.
    static constexpr int kMaxTypeDepth = 64;

    // The body is believed up to maxBodyBytes; `what` names it in the line
    // that refuses one past them.
    CDebugFileReader(SDebugTables& tables, std::string what, std::uint32_t maxBodyBytes)
        : m_tables(tables), m_what(std::move(what)), m_maxBodyBytes(maxBodyBytes)
    {
    }

    // False for a damaged file; what was read before the damage stays in
    // the tables.
    bool Read(const std::uint8_t* data, std::size_t size);

private:
    using Reader = fileimage::CFileImageAnalyser;

    bool ReadBody(Reader& reader);
    bool ReadLineTables(Reader& reader);
    bool ReadFileTexts(Reader& reader);
    bool ReadFileCountCheck(Reader& reader);
    bool ReadFunction(Reader& reader, CFunction& function);
    bool ReadOldSignature(Reader& reader, CFunction& function);
    bool ReadStruct(Reader& reader, CStruct& record);
    bool ReadConstants(Reader& reader);
    bool ReadVariable(Reader& reader, CVarSource& variable);
    bool ReadType(Reader& reader, CObjectType& type, int depth);
    bool ReadOldType(Reader& reader, CObjectType& type);

    bool IsOldLayout() const { return m_version <= 4; }

    SDebugTables& m_tables;
    std::string m_what;
    std::uint32_t m_maxBodyBytes;
    std::int32_t m_version = 0;
};

} // namespace debugfile
