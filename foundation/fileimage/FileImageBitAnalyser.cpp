/*
 * Reads fields of any bit width from a byte block, taking the highest bit of each byte first. The
 * position is a byte cursor plus a bit offset, which stays in 0 to 7 between calls. Every read
 * goes through the same room check before it moves, so a refused one leaves the position
 * unchanged. Whole-byte fields work at any offset, since ReadBytes joins neighbouring bytes when
 * the position is not aligned.
 */
#include "foundation/fileimage/FileImageBitAnalyser.h"

#include "foundation/fileimage/ImageBytes.h"

#include <cstring>

namespace fileimage {

CFileImageBitAnalyser::CFileImageBitAnalyser(const void* start, const void* end)
    : m_cursor(static_cast<const std::uint8_t*>(start))
    , m_end(detail::CheckedEnd(start, end))
{
}

bool CFileImageBitAnalyser::HasRoomForBits(std::int64_t bits) const
{
    // Every byte that the span from the bit offset touches, a partly used
    // last byte included, must be present.
    const std::int64_t span = m_bitOffset + bits;
    // Rounds up to whole bytes: offset 6 with 3 bits spans 9 bits and so needs 2 bytes.
    const std::int64_t bytes = span / 8 + (span % 8 != 0 ? 1 : 0);
    return bytes <= m_end - m_cursor;
}

bool CFileImageBitAnalyser::SkipBits(int count)
{
    if (count < 0 || !HasRoomForBits(count))
        return false;
    // Counted from the start of the current byte: offset 6 and a skip of 13 make 19, so the cursor
    // moves 2 bytes and the offset becomes 3.
    const int span = m_bitOffset + count;
    m_cursor += span / 8;
    m_bitOffset = span % 8;
    return true;
}

bool CFileImageBitAnalyser::ReadBits(std::uint8_t& value, int count)
{
    if (count < 1 || count > 8 || !HasRoomForBits(count))
        return false;
    const int offset = m_bitOffset;
    // The shift lines the next unread bit up with bit 7, and the cast to 8 bits drops those
    // already read.
    const auto top = static_cast<std::uint8_t>(m_cursor[0] << offset);
    if (offset + count <= 8) {
        value = static_cast<std::uint8_t>(top >> (8 - count));
        m_bitOffset = offset + count;
        // An offset of 8 is the start of the next byte; it is stored that way to keep the offset
        // below 8.
        if (m_bitOffset == 8) {
            ++m_cursor;
            m_bitOffset = 0;
        }
        return true;
    }
    ++m_cursor;
    // The field straddles two bytes. With offset 6 and count 5, top holds the last 2 bits of the
    // first byte, the second byte shifted right by 2 fills in below them, and the final shift by 3
    // leaves 5 bits: 2 from the first byte and 3 from the second. The new offset is 3.
    value = static_cast<std::uint8_t>(((m_cursor[0] >> (8 - offset)) | top) >> (8 - count));
    m_bitOffset = offset + count - 8;
    return true;
}

bool CFileImageBitAnalyser::ReadByte(std::uint8_t& value)
{
    return ReadBytes(&value, 1);
}

bool CFileImageBitAnalyser::ReadBool(bool& value)
{
    std::uint8_t bit;
    if (!ReadBits(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool CFileImageBitAnalyser::ReadInt32(std::int32_t& value)
{
    std::uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = detail::LoadInt32(bytes);
    return true;
}

bool CFileImageBitAnalyser::ReadInt32(std::uint32_t& value)
{
    std::int32_t signedValue;
    if (!ReadInt32(signedValue))
        return false;
    value = static_cast<std::uint32_t>(signedValue);
    return true;
}

bool CFileImageBitAnalyser::ReadTag(std::string& tag)
{
    std::uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    tag = detail::TextBeforeNul(bytes, 4);
    return true;
}

bool CFileImageBitAnalyser::ReadBytes(void* destination, int count)
{
    // A count below 1 is a successful read of nothing, even with a null destination.
    if (count < 1)
        return true;
    // Multiplied in 64 bits, because a large count times 8 would not fit an int.
    if (!destination || !HasRoomForBits(count * std::int64_t{8}))
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    if (m_bitOffset == 0) {
        std::memcpy(out, m_cursor, static_cast<std::size_t>(count));
        m_cursor += count;
        return true;
    }
    // Each byte straddles two: the offset stays, the cursor moves one.
    const int offset = m_bitOffset;
    // Reading m_cursor[1] stays within the image even for the last byte, as the room check counted
    // the partly used byte: offset 3 and 2 bytes span 19 bits, which needs 3 bytes.
    for (int i = 0; i < count; ++i, ++m_cursor)
        out[i] = static_cast<std::uint8_t>((m_cursor[0] << offset) | (m_cursor[1] >> (8 - offset)));
    return true;
}

} // namespace fileimage
