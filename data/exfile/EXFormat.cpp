#include "data/exfile/EXFormat.h"

#include <bit>

namespace exfile {

namespace {

using ByteTable = std::array<std::uint8_t, 256>;

template <bool kLeft>
constexpr ByteTable MakeRotationTable()
{
    ByteTable table{};
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        const int amount = kEXRotationByBitCount[std::popcount(byte)];
        table[i] = kLeft ? std::rotl(byte, amount) : std::rotr(byte, amount);
    }
    return table;
}

constexpr ByteTable kRotateLeft = MakeRotationTable<true>();
constexpr ByteTable kRotateRight = MakeRotationTable<false>();

void Apply(const ByteTable& table, std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = table[bytes[i]];
}

} // namespace

std::string ScrambleEXString(std::string_view text)
{
    std::string out(text);
    const std::size_t whole = out.size() & ~std::size_t{3};
    for (std::size_t i = 0; i < whole; ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ kEXScrambleKey);
    return out;
}

void UnscrambleEXData(std::uint8_t* bytes, std::size_t count)
{
    Apply(kRotateRight, bytes, count);
}

void ScrambleEXData(std::uint8_t* bytes, std::size_t count)
{
    Apply(kRotateLeft, bytes, count);
}

} // namespace exfile
