#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {

// Writes fields that may start at any bit, filling each byte from its most
// significant end: the mirror of CFileImageBitAnalyser. Unused low bits of
// the last byte stay 0.
class CFileImageBitMaker {
public:
    CFileImageBitMaker() = default;
    virtual ~CFileImageBitMaker() = default;

    // The low `count` bits of `value`, first bit highest; nothing for a
    // count outside 1..8.
    void WriteBits(int value, int count);
    // Eight bits at the current bit position, which stays the same.
    void WriteByte(std::uint8_t value);
    void WriteBool(bool value);
    // The low 16 bits, least significant byte first.
    void WriteInt16(int value);
    void WriteInt32(int value);

    const std::vector<std::uint8_t>& GetImage() const { return m_image; }
    // Bits used in the last byte (0..7); 0 when it is complete or there is none.
    int GetUsedBits() const { return m_usedBits; }

private:
    std::vector<std::uint8_t> m_image;
    int m_usedBits = 0;
};

} // namespace fileimage
