#include "foundation/common/Memory.h"

#include "foundation/common/HugePages.h"

#include <cstring>

namespace common {

CIMemory::CIMemory(const void* data, int size)
{
    if (data && size > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_bytes.assign(bytes, bytes + size);
    }
}

bool CIMemory::Alloc(int size)
{
    if (size < 0)
        return false;
    // Most big buffers are file images about to be written whole. The old
    // bytes go first, so that new room is not filled with them.
    m_bytes.clear();
    ReserveInHugePages(m_bytes, static_cast<std::size_t>(size));
    m_bytes.assign(static_cast<std::size_t>(size), 0);
    return true;
}

bool CIMemory::Resize(int size)
{
    if (size < 0)
        return false;
    m_bytes.resize(static_cast<std::size_t>(size), 0);
    return true;
}

void CIMemory::Clear()
{
    m_bytes.clear();
}

int CIMemory::GetSize()
{
    return static_cast<int>(m_bytes.size());
}

std::uint8_t* CIMemory::GetBuffer()
{
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

} // namespace common
