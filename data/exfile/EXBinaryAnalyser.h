#pragma once

#include "data/exfile/EXErrorLog.h"
#include "foundation/nutria/ZlibInflater.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
}

namespace exfile {

class CDefineData;
class CDefineDataFactory;
class CDefineDataTable;
class CDefineDataTree;
class CFormatData;

// Reads the byte form of EX data: a "HEAD" chunk naming the entry count,
// then a data chunk holding a scrambled zlib stream of the entries. Every
// size and count is checked against the bytes that are there; the first
// problem ends the analysis, leaving what was read in the set. A damaged
// stream leaves the set as it was.
//
// The entries are read as the stream is inflated, a slice ahead of them, so
// that each slice is read while it is still in the cache. Until the stream
// is whole, the analysis notes the entries it makes and holds its messages
// back: when the stream turns out damaged, it takes the entries out again;
// when an entry fails before then, it takes them out and reads them all
// again from the whole stream, so that a damaged entry reads as it would
// have (an entry's value is not bound by the entry's size).
class CEXBinaryAnalyser {
public:
    CEXBinaryAnalyser(CDefineDataFactory& definitions, CEXErrorLog& log) : m_definitions(definitions), m_log(log) {}

    bool Analyse(const std::uint8_t* bytes, std::size_t size);

private:
    using CCursor = fileimage::CFileImageAnalyser;

    bool ReadImage(const std::uint8_t* bytes, std::size_t size);
    bool ReadHeader(CCursor& image, int& count);
    bool ReadData(CCursor& image);
    bool StartStream();
    bool Reach(std::size_t end);
    bool IsWhole() const { return m_inflater.HasEnded(); }
    CCursor Inflated(const CCursor& from) const;
    bool ReadEntries(int count);
    void TakeBackEntries();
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
    // This analysis' messages, held until the stream is whole.
    CEXErrorLog m_messages;
    // The data chunk's stream, unscrambled.
    std::unique_ptr<std::uint8_t[]> m_packed;
    std::size_t m_packedSize = 0;
    // The data chunk's entries, unpacked; tables keep their strings in
    // them. Its first m_reached bytes are there so far (all of them once the
    // stream is whole).
    std::shared_ptr<std::uint8_t[]> m_unpacked;
    std::size_t m_unpackedSize = 0;
    std::size_t m_reached = 0;
    nutria::CZlibInflater m_inflater;
    // The entries this analysis made, in order.
    std::vector<CDefineData*> m_made;
};

} // namespace exfile
