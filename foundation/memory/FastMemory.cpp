#include "foundation/memory/FastMemory.h"

#include <cstdlib>
#include <utility>

namespace memory {

CFastMemory::~CFastMemory()
{
    std::free(m_data);
}

bool CFastMemory::Grow(unsigned n)
{
    // Summed wide: a wrapped capacity would leave the buffer shorter than
    // its size.
    const std::uint64_t wanted = std::uint64_t{m_capacity} + n;
    const unsigned capacity = static_cast<unsigned>(wanted < UINT32_MAX ? wanted : UINT32_MAX);
    if (capacity > 0) {
        void* grown = std::realloc(m_data, capacity);
        if (!grown)
            return false;
        m_data = static_cast<std::uint8_t*>(grown);
        m_capacity = capacity;
    }
    m_size = n;
    return true;
}

void CFastMemory::Swap(CFastMemory& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

} // namespace memory
