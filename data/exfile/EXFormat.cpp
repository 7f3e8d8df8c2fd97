#include "data/exfile/EXFormat.h"

#include <bit>
#include <cstring>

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
    // Copied, then scrambled where it lies: resizing first would clear the
    // bytes only to write over them.
    std::string out(text);
    ScrambleEXBytes(out.data(), out.size(), out.data());
    return out;
}

void AssignScrambledEXString(std::string& text, std::string_view plain)
{
    // assign copes with a view into text itself.
    text.assign(plain.data(), plain.size());
    ScrambleEXBytes(text.data(), text.size(), text.data());
}

void ScrambleEXBytes(const char* in, std::size_t size, char* out)
{
    // Copied and scrambled in one pass, eight bytes at a time: every string
    // cell of a table passes through here.
    const std::size_t whole = size & ~std::size_t{3};
    constexpr std::uint64_t kKeyWord = 0x0101010101010101u * kEXScrambleKey;
    std::size_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, in + i, 8);
        word ^= kKeyWord;
        std::memcpy(out + i, &word, 8);
    }
    if (i < whole) {
        std::uint32_t word = 0;
        std::memcpy(&word, in + i, 4);
        word ^= static_cast<std::uint32_t>(kKeyWord);
        std::memcpy(out + i, &word, 4);
    }
    // The plain tail of one to three bytes, without a call.
    switch (size - whole) {
    case 3:
        out[whole + 2] = in[whole + 2];
        [[fallthrough]];
    case 2:
        out[whole + 1] = in[whole + 1];
        [[fallthrough]];
    case 1:
        out[whole] = in[whole];
        break;
    default:
        break;
    }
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
