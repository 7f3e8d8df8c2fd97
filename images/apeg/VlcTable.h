#pragma once

#include "images/apeg/ApegCodeTables.h"
#include "images/apeg/BitReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace apeg {

// A variable-length code decoded from a 32-bit peek: a first table indexed
// by the leading bits, and second tables for the codes that are longer.
class CVlcTable {
public:
    // A value that no code stands for: the bits matched no code.
    static constexpr int kInvalid = -32768;

    CVlcTable(std::span<const SVlcCode> codes, int primaryBits);

    // Decodes one code at the reader's position and moves past it; kInvalid
    // (moving nowhere) when the bits match no code.
    int Decode(CBitReader& bits) const
    {
        const std::uint32_t peek = bits.Peek32();
        SEntry entry = m_entries[peek >> (32 - m_primaryBits)];
        if (entry.length < 0)
            entry = m_entries[entry.value + ((peek << m_primaryBits) >> (32 + entry.length))];
        bits.Skip(static_cast<unsigned>(entry.length));
        return entry.length ? entry.value : kInvalid;
    }

private:
    // Four bytes, so that the tables the fields and the coefficients read
    // by turns take few cache lines.
    struct SEntry {
        // A second table: value is its first entry, -length its index bits.
        std::int16_t value = 0;
        std::int16_t length = 0;
    };
    int m_primaryBits;
    std::vector<SEntry> m_entries;
};

} // namespace apeg
