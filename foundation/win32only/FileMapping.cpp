#include "foundation/win32only/FileMapping.h"

#include <algorithm>
#include <cstring>

namespace win32only {

bool CFileMapping::Create(std::string_view name, std::uint32_t size)
{
    Close();
    if (m_memory.Create(name, size) != platform::CSharedMemory::EResult::Created)
        return false;
    m_name = name;
    return true;
}

bool CFileMapping::Open(std::string_view name)
{
    Close();
    if (!m_memory.Open(name))
        return false;
    m_name = name;
    return true;
}

void CFileMapping::Unmap()
{
    m_memory.Unmap();
}

void CFileMapping::Close()
{
    m_memory.Close();
    m_name.clear();
}

std::size_t CFileMapping::GetTextLength(std::size_t limit) const
{
    char piece[1 << 16];
    for (std::size_t length = 0; length < limit;) {
        const std::size_t read = m_memory.Read(length, piece, std::min(sizeof piece, limit - length));
        if (const void* nul = std::memchr(piece, 0, read))
            return length + static_cast<std::size_t>(static_cast<const char*>(nul) - piece);
        length += read;
        if (read == 0)
            return length;
    }
    return limit;
}

} // namespace win32only
