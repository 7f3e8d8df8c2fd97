#pragma once

#include "data/exfile/EXFormat.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace exfile {

// Strings held one after the other in one growing buffer, each in scrambled
// form after its length, found by offset: the strings of a table's cells, which
// would otherwise be an allocation (or a string object) each.
class CEXStringBlock {
public:
    CEXStringBlock() = default;
    CEXStringBlock(CEXStringBlock&&) noexcept = default;
    CEXStringBlock& operator=(CEXStringBlock&&) noexcept = default;

    // Scrambles plain onto the end, after its length; gives the offset the
    // entry starts at. plain must not point into the block. readable is how
    // many bytes may be read from plain.data(): when it reaches plain's
    // size rounded up to eight, the string moves in whole words (a loader's
    // short strings, by the hundred thousand).
    std::size_t Append(std::string_view plain, std::size_t readable = 0)
    {
        const std::size_t size = plain.size();
        // Eight bytes to spare past the end, for the last word's write.
        if (kLengthSize + size + 8 > m_capacity - m_size)
            Grow(kLengthSize + size + 8);
        const std::size_t offset = m_size;
        const auto length = static_cast<std::uint32_t>(size);
        char* out = m_bytes.get() + offset;
        std::memcpy(out, &length, kLengthSize);
        out += kLengthSize;
        Scramble(plain.data(), size, readable, out);
        m_size += kLengthSize + size;
        return offset;
    }
    // ScrambleEXBytes, in whole words when readable bytes at in (and as
    // many at out) reach size rounded up to eight; out may be in.
    static void Scramble(const char* in, std::size_t size, std::size_t readable, char* out)
    {
        if (readable >= ((size + 7) & ~std::size_t{7}))
            ScrambleWords(in, size, out);
        else
            ScrambleEXBytes(in, size, out);
    }
    // The text at text up to its first NUL among its length bytes (eight at
    // most), scrambled where it lies in one word, as Scramble does it; gives
    // the text's size. Eight bytes at text must be readable; only the
    // groups of four that change are written, all within the text, so that
    // a load of the bytes that follow (the next cell of a table) is not
    // held up behind a store that half covers it.
    static std::size_t ScrambleShortInPlace(char* text, std::size_t length)
    {
        static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        constexpr std::uint64_t kKeyWord = kOnes * kEXScrambleKey;
        std::uint64_t word = 0;
        std::memcpy(&word, text, 8);
        // The bytes past the text count as not NUL; the lowest flagged
        // byte is the first zero one.
        const std::uint64_t probe = word | (length < 8 ? ~std::uint64_t{0} << (8 * length) : 0);
        const std::uint64_t zeros = (probe - kOnes) & ~probe & kHighs;
        const std::size_t size = zeros != 0 ? static_cast<std::size_t>(std::countr_zero(zeros) >> 3) : length;
        // The key over no group, the first group of four, or both.
        if (size == 8) {
            word ^= kKeyWord;
            std::memcpy(text, &word, 8);
        } else if (size >= 4) {
            const auto low = static_cast<std::uint32_t>(word ^ kKeyWord);
            std::memcpy(text, &low, 4);
        }
        return size;
    }
    // The scrambled bytes of the string appended at offset.
    std::string_view View(std::size_t offset) const { return ViewAt(m_bytes.get(), offset); }
    // The same of an entry laid out as this block lays them, at offset in
    // bytes.
    static std::string_view ViewAt(const char* bytes, std::size_t offset)
    {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes + offset, kLengthSize);
        return std::string_view(bytes + offset + kLengthSize, length);
    }
    // Whether a string of size bytes can be appended at an offset below
    // 2^32, as its length must be.
    bool Fits(std::size_t size) const
    {
        return m_size <= kMostOffset && size <= kMostOffset - m_size;
    }
    std::size_t Size() const { return m_size; }
    // Room for size bytes of entries in all, so that appending up to them
    // moves nothing.
    void Reserve(std::size_t size)
    {
        if (size + 8 > m_capacity)
            Resize(size + 8);
    }
    // Gives back the room that a reserve made beyond twice what is used.
    void Trim()
    {
        if (m_capacity > 2 * (m_size + 8))
            Resize(m_size == 0 ? 0 : m_size + 8);
    }

private:
    // Whole groups of four XOR-ed with the key, eight bytes a step; the
    // bytes past size that the last step copies are copied unchanged.
    static void ScrambleWords(const char* in, std::size_t size, char* out)
    {
        static_assert(std::endian::native == std::endian::little, "the key's low half covers the first four bytes");
        constexpr std::uint64_t kKeyWord = 0x0101010101010101u * kEXScrambleKey;
        const std::size_t whole = size & ~std::size_t{3};
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, in + i, 8);
            word ^= i + 8 <= whole ? kKeyWord : (i + 4 <= whole ? kKeyWord & 0xFFFFFFFFu : 0);
            std::memcpy(out + i, &word, 8);
        }
    }
    void Grow(std::size_t more);
    void Resize(std::size_t capacity);

    static constexpr std::size_t kLengthSize = 4;
    static constexpr std::size_t kMostOffset = 0xFFFFFFFFu - kLengthSize;

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace exfile
