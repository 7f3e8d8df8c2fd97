/*
 * Packs bit fields and bytes into a growing image. Fields under eight bits move the bit position,
 * while a whole byte is split across two image bytes and leaves it where it was.
 */
#include "foundation/fileimage/FileImageBitMaker.h"

namespace fileimage {

void CFileImageBitMaker::WriteBits(int value, int count)
{
    if (count < 1 || count > 8)
        return;
    if (count == 8) {
        WriteByte(static_cast<std::uint8_t>(value));
        return;
    }
    // Moves the field's first bit to bit 7 and drops higher bits of `value`: 5 in 3 bits becomes
    // 0xA0.
    const auto aligned = static_cast<std::uint8_t>(static_cast<unsigned>(value) << (8 - count));
    if (m_usedBits == 0) {
        m_image.push_back(aligned);
        m_usedBits = count;
        return;
    }
    const int used = m_usedBits;
    m_image.back() |= static_cast<std::uint8_t>(aligned >> used);
    m_usedBits = (used + count) % 8;
    // With 6 bits used, a 5-bit field puts 2 bits in the last byte and 3 in a new one. A field
    // ending exactly at bit 8 adds no byte; the next write does.
    if (used + count > 8)
        m_image.push_back(static_cast<std::uint8_t>(aligned << (8 - used)));
}

void CFileImageBitMaker::WriteByte(std::uint8_t value)
{
    if (m_usedBits == 0) {
        m_image.push_back(value);
        return;
    }
    m_image.back() |= static_cast<std::uint8_t>(value >> m_usedBits);
    m_image.push_back(static_cast<std::uint8_t>(value << (8 - m_usedBits)));
}

void CFileImageBitMaker::WriteBool(bool value)
{
    WriteBits(value ? 1 : 0, 1);
}

void CFileImageBitMaker::WriteInt16(int value)
{
    WriteByte(static_cast<std::uint8_t>(value));
    WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void CFileImageBitMaker::WriteInt32(int value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(static_cast<std::uint8_t>(bits >> shift));
}

} // namespace fileimage
