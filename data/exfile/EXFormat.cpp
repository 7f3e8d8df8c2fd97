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

void Apply(const ByteTable& table, const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        to[i] = table[from[i]];
}

} // namespace

std::string ScrambleEXString(std::string_view text)
{
    std::string out;
    AssignScrambledEXString(out, text);
    return out;
}

void AssignScrambledEXString(std::string& text, std::string_view plain)
{
    text.assign(plain);
    const std::size_t whole = text.size() & ~std::size_t{3};
    for (std::size_t i = 0; i < whole; ++i)
        text[i] = static_cast<char>(static_cast<std::uint8_t>(text[i]) ^ kEXScrambleKey);
}

void UnscrambleEXData(std::uint8_t* bytes, std::size_t count)
{
    Apply(kRotateRight, bytes, bytes, count);
}

void UnscrambleEXData(const std::uint8_t* from, std::uint8_t* to, std::size_t count)
{
    Apply(kRotateRight, from, to, count);
}

void ScrambleEXData(std::uint8_t* bytes, std::size_t count)
{
    Apply(kRotateLeft, bytes, bytes, count);
}

} // namespace exfile
