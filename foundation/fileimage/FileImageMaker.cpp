#include "foundation/fileimage/FileImageMaker.h"

#include "foundation/fileimage/ImageBytes.h"

#include <bit>

namespace fileimage {

void CFileImageMaker::WriteBool(bool value)
{
    m_image.push_back(value ? 1 : 0);
}

void CFileImageMaker::WriteInt16(int value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    WriteBytes(&bits, sizeof bits);
}

void CFileImageMaker::WriteInt32(int value)
{
    const auto bits = static_cast<std::int32_t>(value);
    WriteBytes(&bits, sizeof bits);
}

void CFileImageMaker::WriteFloat(float value)
{
    WriteInt32(std::bit_cast<std::int32_t>(value));
}

void CFileImageMaker::WriteString(std::string_view text)
{
    WriteRawString(text);
    m_image.push_back(0);
}

void CFileImageMaker::WriteRawString(std::string_view text)
{
    m_image.insert(m_image.end(), text.begin(), text.end());
}

void CFileImageMaker::WriteBytes(const void* data, int count)
{
    if (!data || count < 1)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_image.insert(m_image.end(), bytes, bytes + count);
}

} // namespace fileimage
