#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>

namespace fileimage {

void CFileImageMaker::MakeRoom(std::size_t count)
{
    // The room doubles, but stays within what is reserved while that lasts
    // (the vector grows as it would by itself past it).
    constexpr std::size_t kFirstRoom = 256;
    const std::size_t needed = m_size + count;
    std::size_t room = std::max({needed, m_image.size() * 2, kFirstRoom});
    if (needed <= m_image.capacity())
        room = std::min(room, m_image.capacity());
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
