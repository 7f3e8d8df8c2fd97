#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace apeg {

// Reads a picture payload most significant bit first. Bits past the end of
// the payload read as zero, so a peek never leaves the buffer.
class CBitReader {
public:
    CBitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next 32 bits at the top of the word.
    std::uint32_t Peek32() const
    {
        const std::size_t byte = m_position >> 3;
        std::uint64_t word;
        if (byte + 8 <= m_size) {
            std::memcpy(&word, m_data + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            word = 0;
            for (std::size_t i = 0; i < 8; ++i)
                word = (word << 8) | (byte + i < m_size ? m_data[byte + i] : 0u);
        }
        return static_cast<std::uint32_t>((word << (m_position & 7)) >> 32);
    }
    void Skip(unsigned bits) { m_position += bits; }
    // n from 1 to 24 bits as an unsigned number.
    std::uint32_t Read(unsigned n)
    {
        const std::uint32_t value = Peek32() >> (32 - n);
        m_position += n;
        return value;
    }
    bool ReadBit() { return Read(1) != 0; }
    void AlignToByte() { m_position = (m_position + 7) & ~std::size_t{7}; }
    std::size_t GetPosition() const { return m_position; }
    std::size_t GetSize() const { return m_size; }
    const std::uint8_t* GetData() const { return m_data; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace apeg
