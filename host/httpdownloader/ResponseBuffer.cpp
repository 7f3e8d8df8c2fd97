/*
 * Collects response pieces in one growing block that stays NUL-terminated, with its size never
 * above the limit.
 */
#include "host/httpdownloader/ResponseBuffer.h"

#include <cstring>

namespace httpdownloader {

bool CResponseBuffer::Append(const char* data, std::size_t size)
{
    // Up to the limit, then refuse the rest.
    const bool fits = size <= m_limit - m_size;
    // The size never exceeds the limit, so this subtraction cannot wrap.
    if (!fits)
        size = m_limit - m_size;
    const std::size_t needed = m_size + size;
    if (needed > m_capacity) {
        // Capacity doubles from 4096, so a first piece of 5000 bytes gets 8192.
        std::size_t capacity = m_capacity < 4096 ? 4096 : m_capacity;
        while (capacity < needed)
            capacity = capacity > m_limit / 2 ? m_limit : capacity * 2;
        // One byte more for the NUL after the bytes.
        char* grown = static_cast<char*>(std::realloc(m_block.get(), capacity + 1));
        if (!grown)
            return false;
        // The old pointer is already given up by realloc; resetting without this release would
        // free it twice.
        m_block.release();
        m_block.reset(grown);
        m_capacity = capacity;
    }
    if (size > 0)
        std::memcpy(m_block.get() + m_size, data, size);
    m_size = needed;
    if (m_block)
        m_block.get()[m_size] = '\0';
    return fits;
}

void CResponseBuffer::Clear()
{
    m_block.reset();
    m_size = 0;
    m_capacity = 0;
}

} // namespace httpdownloader
