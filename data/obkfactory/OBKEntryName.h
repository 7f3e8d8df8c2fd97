#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// How archive entry names become the keys of an archive's entry table.
// Readers and writers of archives must agree on all of it.
namespace obkfactory {

namespace detail {

constexpr std::uint8_t ReverseBits(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

// Bit reversal conjugated by a multiplication modulo 256: an involution
// (reversal is one, and m * x and m' * x undo each other) that keeps 0 and
// therefore sends no other byte to 0.
constexpr std::array<std::uint8_t, 256> MakeEntryKeyTable()
{
    constexpr unsigned kFactor = 167;
    unsigned inverse = 1;
    while ((kFactor * inverse) % 256 != 1)
        ++inverse;
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<std::uint8_t>((inverse * ReverseBits(static_cast<std::uint8_t>((kFactor * b) % 256))) % 256);
    return table;
}

} // namespace detail

// The byte substitution between an entry's normalised name and its key.
inline constexpr std::array<std::uint8_t, 256> kEntryKeyTable = detail::MakeEntryKeyTable();

constexpr bool IsValidEntryKeyTable()
{
    for (unsigned b = 0; b < 256; ++b)
        if (kEntryKeyTable[kEntryKeyTable[b]] != b || (b != 0 && kEntryKeyTable[b] == 0))
            return false;
    return true;
}
static_assert(IsValidEntryKeyTable(), "the entry key substitution must undo itself and keep 0 alone");

// The name as entries are looked up by: '/' taken as '\', the last
// extension removed, ASCII letters lower-cased. The second byte of a
// double-byte character is never touched.
std::string NormalizeEntryName(std::string_view name);

// Key form to normalised name and back: the substitution undoes itself.
std::string ConvertEntryKey(std::string_view text);

// ConvertEntryKey(NormalizeEntryName(name)).
std::string MakeEntryKey(std::string_view name);

} // namespace obkfactory
