#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>

namespace fileimage {

void CFileImageMaker::MakeRoom(std::size_t count)
{
    // The room doubles (the vector grows as it would by itself), but within
    // what is reserved it grows a cache-sized step at a time: the room is
    // cleared as it is made, and room cleared just before the fields go
    // into it is still in the cache, where a large reserve cleared at once
    // would be read back from memory.
    constexpr std::size_t kFirstRoom = 256;
    constexpr std::size_t kReservedStep = std::size_t(16) << 10;
    const std::size_t needed = m_size + count;
    std::size_t room = std::max({needed, m_image.size() * 2, kFirstRoom});
    if (needed <= m_image.capacity())
        room = std::min({room, m_image.capacity(), std::max(needed, m_image.size() + kReservedStep)});
    m_image.resize(room);
}

void CFileImageMaker::WriteString(std::string_view text)
{
    WriteRawString(text);
    const std::uint8_t nul = 0;
    Append(&nul, 1);
}

void CFileImageMaker::WriteRawString(std::string_view text)
{
    if (!text.empty())
        Append(text.data(), text.size());
}

void CFileImageMaker::WriteBytes(const void* data, int count)
{
    if (!data || count < 1)
        return;
    Append(data, static_cast<std::size_t>(count));
}

} // namespace fileimage
