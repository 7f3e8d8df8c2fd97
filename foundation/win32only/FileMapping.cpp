/*
 * Holds one named block of shared memory and reads a text from its start. Create and Open first
 * close what was held and record the name only on success. ReadText decides whether the text fits
 * the limit before it allocates room for it.
 */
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

void CFileMapping::Close()
{
    m_memory.Close();
    m_name.clear();
}

bool CFileMapping::ReadText(std::size_t limit, std::string& text) const
{
    // A text within the limit ends by it: a NUL there (a program's mapping
    // sized to its text) needs no look for an earlier one.
    char atLimit = 1;
    if (GetSize() > limit && (m_memory.Read(limit, &atLimit, 1) == 0 || atLimit != 0)) {
        char piece[1 << 16];
        std::size_t length = 0;
        while (length <= limit) {
            // Looks at limit + 1 bytes at most. With a limit of 100000 the pieces are 65536 and
            // 34465 bytes; without a NUL, length reaches 100001 and the text is refused.
            const std::size_t read = m_memory.Read(length, piece, std::min(sizeof piece, limit + 1 - length));
            if (const void* nul = std::memchr(piece, 0, read)) {
                length += static_cast<std::size_t>(static_cast<const char*>(nul) - piece);
                break;
            }
            length += read;
            if (read == 0)
                break;
        }
        if (length > limit)
            return false;
        limit = length;
    }
    text.resize(std::min(GetSize(), limit));
    // The block may have shrunk since GetSize, so the text is cut to the bytes really read, then
    // to its first NUL.
    text.resize(m_memory.Read(0, text.data(), text.size()));
    text.resize(std::strlen(text.c_str()));
    return true;
}

} // namespace win32only
