#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fileimage {
class CFileImageAnalyser;
}

namespace exfile {

class CDefineData;
class CDefineDataFactory;
class CDefineDataTable;
class CDefineDataTree;
class CEXErrorLog;
class CFormatData;

// Reads the byte form of EX data: a "HEAD" chunk naming the entry count,
// then a data chunk holding a scrambled zlib stream of the entries. Every
// size and count is checked against the bytes that are there; the first
// problem ends the analysis, leaving what was read in the set.
class CEXBinaryAnalyser {
public:
    CEXBinaryAnalyser(CDefineDataFactory& definitions, CEXErrorLog& log) : m_definitions(definitions), m_log(log) {}

    bool Analyse(const std::uint8_t* bytes, std::size_t size);

private:
    using CCursor = fileimage::CFileImageAnalyser;

    bool ReadHeader(CCursor& image, int& count);
    bool ReadData(CCursor& image);
    bool ReadEntry(CCursor& entries);
    bool ReadValue(CCursor& in, int type, CDefineData& target, int depth);
    bool ReadTable(CCursor& in, CDefineData& target, int depth);
    bool ReadFormats(CCursor& in, CDefineDataTable& table);
    bool ReadDefaultValue(CCursor& in, int type, CFormatData& format);
    bool ReadRows(CCursor& in, CDefineDataTable& table, int depth);
    bool ReadArray(CCursor& in, CDefineData& target, int depth);
    bool ReadTree(CCursor& in, CDefineData& target, int depth);
    bool ReadTreeNode(CCursor& in, CDefineDataTree& node, int depth);

    CDefineDataFactory& m_definitions;
    CEXErrorLog& m_log;
    // The data chunk's entries, unpacked; tables keep their strings in
    // them.
    std::shared_ptr<std::uint8_t[]> m_unpacked;
    std::size_t m_unpackedSize = 0;
};

} // namespace exfile
