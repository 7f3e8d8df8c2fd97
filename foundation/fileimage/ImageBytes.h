#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Byte-level helpers shared by the save-image readers and writers.
namespace fileimage::detail {

// Images are little-endian; on this host that is the in-memory order, so
// values are moved with memcpy.
static_assert(std::endian::native == std::endian::little, "save images assume a little-endian host");

// The end of a range handed to a reader; a null or reversed range is read
// as empty rather than as whatever memory lies around it.
inline const std::uint8_t* CheckedEnd(const void* start, const void* end)
{
    const auto* first = static_cast<const std::uint8_t*>(start);
    const auto* last = static_cast<const std::uint8_t*>(end);
    return first && last && first <= last ? last : first;
}

inline std::int32_t LoadInt32(const std::uint8_t* p)
{
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The offset of the first NUL among the n bytes at p; n when there is none.
// Most texts of an image are names, a few words long: their NUL is found a
// word at a time without a call, and only a longer text goes to memchr.
inline std::size_t NulOffset(const std::uint8_t* p, std::size_t n)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    constexpr std::size_t kWordScanned = 32;
    std::size_t i = 0;
    for (; i < kWordScanned && n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        // The lowest flagged byte is the first zero one.
        const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
        if (zeros != 0)
            return i + static_cast<std::size_t>(std::countr_zero(zeros) >> 3);
    }
    if (i == n)
        return n;
    const void* nul = std::memchr(p + i, 0, n - i);
    return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : n;
}

// A fixed text field: the bytes before the first NUL, all of them when none is.
inline std::string TextBeforeNul(const std::uint8_t* p, std::size_t n)
{
    if (n == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(p), NulOffset(p, n));
}

} // namespace fileimage::detail
