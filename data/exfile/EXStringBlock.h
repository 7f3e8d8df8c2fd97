#pragma once

#include "data/exfile/EXFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace exfile {

// Strings held one after the other in one growing buffer, each in scrambled
// form, found by offset and length: the strings of a table's cells, which
// would otherwise be an allocation (or a string object) each.
class CEXStringBlock {
public:
    CEXStringBlock() = default;
    CEXStringBlock(CEXStringBlock&&) noexcept = default;
    CEXStringBlock& operator=(CEXStringBlock&&) noexcept = default;

    // Scrambles plain onto the end; gives the offset it starts at. plain
    // must not point into the block.
    std::size_t Append(std::string_view plain)
    {
        if (plain.size() > m_capacity - m_size)
            Grow(plain.size());
        const std::size_t offset = m_size;
        ScrambleEXBytes(plain.data(), plain.size(), m_bytes.get() + offset);
        m_size += plain.size();
        return offset;
    }
    // The scrambled bytes of a string appended before.
    std::string_view View(std::size_t offset, std::size_t length) const
    {
        return std::string_view(m_bytes.get() + offset, length);
    }
    std::size_t Size() const { return m_size; }

private:
    void Grow(std::size_t more);

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace exfile
