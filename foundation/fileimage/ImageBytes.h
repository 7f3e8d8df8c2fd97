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

// A fixed text field: the bytes before the first NUL, all of them when none is.
inline std::string TextBeforeNul(const std::uint8_t* p, std::size_t n)
{
    if (n == 0)
        return {};
    const void* nul = std::memchr(p, 0, n);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : n;
    return std::string(reinterpret_cast<const char*>(p), length);
}

} // namespace fileimage::detail
