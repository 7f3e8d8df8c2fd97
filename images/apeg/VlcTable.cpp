/*
 * Expands a code list into one flat array of 2^primaryBits first-table slots followed by a second
 * table for each prefix that longer codes share, leaving length 0, which Decode reports as
 * kInvalid, where no code fits.
 */
#include "images/apeg/VlcTable.h"

#include <algorithm>
#include <map>

namespace apeg {

CVlcTable::CVlcTable(std::span<const SVlcCode> codes, int primaryBits) : m_primaryBits(primaryBits)
{
    m_entries.resize(std::size_t{1} << primaryBits);
    // The longest code under each first-table prefix sizes its second table.
    std::map<std::uint32_t, int> longest;
    for (const SVlcCode& code : codes) {
        if (code.length > primaryBits) {
            const std::uint32_t prefix = code.bits >> (code.length - primaryBits);
            longest[prefix] = std::max(longest[prefix], code.length - primaryBits);
        }
    }
    for (const auto& [prefix, bits] : longest) {
        // The size before the resize is where the new table starts; it must fit 16 bits.
        m_entries[prefix].value = static_cast<std::int16_t>(m_entries.size());
        m_entries[prefix].length = static_cast<std::int16_t>(-bits);
        m_entries.resize(m_entries.size() + (std::size_t{1} << bits));
    }
    for (const SVlcCode& code : codes) {
        if (code.length <= primaryBits) {
            const int spare = primaryBits - code.length;
            const std::uint32_t first = code.bits << spare;
            // A short code fills every slot it begins: with primaryBits 5, code 101 of length 3
            // fills slots 20 to 23.
            for (std::uint32_t i = 0; i < (1u << spare); ++i)
                m_entries[first + i] = {code.value, code.length};
        } else {
            const std::uint32_t prefix = code.bits >> (code.length - primaryBits);
            const SEntry table = m_entries[prefix];
            const int subBits = -table.length;
            const int tail = code.length - primaryBits;
            const std::uint32_t low = code.bits & ((1u << tail) - 1);
            // Codes shorter than the longest under their prefix repeat the same way.
            const int spare = subBits - tail;
            for (std::uint32_t i = 0; i < (1u << spare); ++i)
                m_entries[static_cast<std::size_t>(table.value) + (low << spare) + i] = {code.value, code.length};
        }
    }
}

} // namespace apeg
