#include "foundation/memory/FastMemory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace memory {

CFastMemory::~CFastMemory()
{
    if (!m_borrowed)
        std::free(m_data);
}

bool CFastMemory::Grow(unsigned n)
{
    // Summed wide: a wrapped capacity would leave the buffer shorter than
    // its size.
    const std::uint64_t wanted = std::uint64_t{m_capacity} + n;
    const unsigned capacity = static_cast<unsigned>(wanted < UINT32_MAX ? wanted : UINT32_MAX);
    if (capacity > 0) {
        void* grown = m_borrowed ? std::malloc(capacity) : std::realloc(m_data, capacity);
        if (!grown)
            return false;
        // Borrowed storage is copied whole, as realloc would keep it.
        if (m_borrowed && m_capacity > 0)
            std::memcpy(grown, m_data, m_capacity);
        m_borrowed = false;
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
    std::swap(m_borrowed, other.m_borrowed);
}

void CFastMemory::Borrow(std::uint8_t* storage, unsigned size)
{
    if (!m_borrowed)
        std::free(m_data);
    m_data = storage;
    m_size = size;
    m_capacity = size;
    m_borrowed = true;
}

} // namespace memory
