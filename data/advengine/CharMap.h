#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fileimage {
class CFileImageBitAnalyser;
class CFileImageBitMaker;
} // namespace fileimage

namespace advengine {

// Every byte of the texts kept in a table is stored exclusive-or'ed with
// this key, in scenario images and archive headers alike. Files written
// with another key decode to other text.
inline constexpr std::uint8_t kCharMapKey = 0xA7;

// A text kept as indices into a table of scrambled bytes. In a bit stream
// the table and each index list are written as padded lists: a count, then
// each item after one to four filler bits whose widths come from a
// CGFSRRand seeded with the count.
class CCharMap {
public:
    using IndexList = std::vector<int>;

    virtual ~CCharMap() = default;

    // The index of every byte, appending bytes the table lacks.
    IndexList InternIndices(std::string_view text);
    // The index of every byte the table holds; other bytes are left out.
    IndexList FindIndices(std::string_view text) const;
    // Indices outside the table add nothing.
    std::string IndicesToText(const IndexList& indices) const;

    // Replaces the table; on failure what was read before it stays.
    bool ReadTable(fileimage::CFileImageBitAnalyser& reader);
    void WriteTable(fileimage::CFileImageBitMaker& writer) const;

    // Replaces out; a count of 0 or less reads as an empty list. On failure
    // the indices read before it stay.
    static bool ReadIndices(fileimage::CFileImageBitAnalyser& reader, IndexList& out);
    // Each index is written as 16 bits.
    static void WriteIndices(fileimage::CFileImageBitMaker& writer, const IndexList& indices);

    void Clear() { m_table.clear(); }
    // The scrambled bytes.
    const std::vector<std::uint8_t>& GetTable() const { return m_table; }

private:
    // The position of the first entry equal to the scrambled byte, or -1.
    int Find(std::uint8_t scrambled) const;

    std::vector<std::uint8_t> m_table;
};

} // namespace advengine
