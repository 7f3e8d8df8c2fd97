#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileimage {

// Reads fields that may start at any bit, taking the bits of each byte from
// the most significant end. Every read checks its room first; a read that
// fails leaves the cursor and the bit offset unchanged. The bytes belong to
// the caller and must outlive the analyser.
class CFileImageBitAnalyser {
public:
    // A null or reversed range is read as an empty image.
    CFileImageBitAnalyser(const void* start, const void* end);
    virtual ~CFileImageBitAnalyser() = default;

    bool SkipBits(int count);
    // The next 1 to 8 bits in the low bits of `value`, first bit highest.
    bool ReadBits(std::uint8_t& value, int count);
    // Eight bits across the byte boundary; the bit offset stays the same.
    bool ReadByte(std::uint8_t& value);
    bool ReadBool(bool& value);
    // Four bytes, least significant first.
    bool ReadInt32(std::int32_t& value);
    bool ReadInt32(std::uint32_t& value);
    // Four bytes; the text before the first NUL among them.
    bool ReadTag(std::string& tag);
    // Nothing for a count below 1.
    bool ReadBytes(void* destination, int count);

    const std::uint8_t* GetCursor() const { return m_cursor; }
    // Bits of the cursor byte already consumed (0..7).
    int GetBitOffset() const { return m_bitOffset; }

private:
    // Whether `bits` more bits lie before the end.
    bool HasRoomForBits(std::int64_t bits) const;

    const std::uint8_t* m_cursor;
    const std::uint8_t* m_end;
    int m_bitOffset = 0;
};

} // namespace fileimage
