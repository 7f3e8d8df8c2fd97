#include "data/exfile/EXStringBlock.h"

#include <algorithm>
#include <cstring>

namespace exfile {

void CEXStringBlock::Grow(std::size_t more)
{
    // Doubling: a table's strings arrive one cell at a time.
    Resize(std::max({m_capacity * 2, m_size + more, std::size_t{64}}));
}

void CEXStringBlock::Resize(std::size_t capacity)
{
    std::unique_ptr<char[]> bytes;
    if (capacity > 0) {
        bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_size);
    }
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

} // namespace exfile
