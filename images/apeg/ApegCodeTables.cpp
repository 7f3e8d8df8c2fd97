/*
 * Supplies tables of variable-length codes, each entry holding a code's bits, its length and the
 * value it decodes to. The coefficient codes are computed from symbols grouped by length; the
 * other tables are written as bit strings, some with runs counted up from a first code. Within a
 * table no code is the beginning of another, so bits read from the front match one entry at most.
 * The accessors return spans over static tables, so callers own nothing, and the computed tables
 * are built once, on first use.
 */
#include "images/apeg/ApegCodeTables.h"

#include <vector>

namespace apeg {

namespace {

// The run sits in the high byte and the level in the low one: Pair(1, 2) is 1 * 256 + 2 = 258. A
// level of 256 or more would spill into the run; the largest used here is 40.
constexpr std::int16_t Pair(int run, int level) { return static_cast<std::int16_t>(run << 8 | level); }

// The coefficient symbols grouped by code length, in code order. The codes
// are canonical: each is the previous one plus 1, with zeros appended when
// the length grows.
std::vector<SVlcCode> MakeCoefficientCodes()
{
    // The order of the symbols decides their codes, so moving one within a group or to another
    // changes which bits stand for it.
    struct SGroup {
        std::uint8_t length;
        std::vector<std::int16_t> symbols;
    };
    auto runOfLevels = [](int run, int from, int to) {
        std::vector<std::int16_t> symbols;
        for (int level = from; level <= to; ++level)
            symbols.push_back(Pair(run, level));
        return symbols;
    };
    auto levelOneRuns = [](int from, int to) {
        std::vector<std::int16_t> symbols;
        for (int run = from; run <= to; ++run)
            symbols.push_back(Pair(run, 1));
        return symbols;
    };
    // Grows to 9 + 11 + 1 + 6 + 5 = 32 symbols, appended in the order of their codes.
    std::vector<std::int16_t> length15 = runOfLevels(0, 32, 40);
    for (std::int16_t s : runOfLevels(1, 8, 18))
        length15.push_back(s);
    length15.push_back(Pair(6, 3));
    for (int run = 11; run <= 16; ++run)
        length15.push_back(Pair(run, 2));
    for (std::int16_t s : levelOneRuns(27, 31))
        length15.push_back(s);
    std::vector<std::int16_t> length13 = {Pair(0, 12), Pair(0, 13), Pair(0, 14), Pair(0, 15), Pair(1, 6),
                                          Pair(1, 7),  Pair(2, 5),  Pair(3, 4),  Pair(5, 3),  Pair(9, 2),
                                          Pair(10, 2)};
    for (std::int16_t s : levelOneRuns(22, 26))
        length13.push_back(s);
    std::vector<std::int16_t> length12 = {Pair(0, 8), Pair(0, 9), Pair(0, 10), Pair(0, 11), Pair(1, 5), Pair(2, 4),
                                          Pair(3, 3), Pair(4, 3), Pair(6, 2),  Pair(7, 2),  Pair(8, 2)};
    for (std::int16_t s : levelOneRuns(17, 21))
        length12.push_back(s);
    // Lengths must rise from group to group, as the loop below can only append zeros. The symbols
    // use up the codes exactly: the last one gets 32767, fifteen ones, so one more symbol would
    // not fit in 15 bits.
    const std::vector<SGroup> groups = {
        {2, {kEndOfBlock, Pair(0, 1)}},
        {3, {Pair(1, 1)}},
        {4, {Pair(0, 2), Pair(2, 1)}},
        {5, {Pair(0, 3), Pair(3, 1), Pair(4, 1)}},
        {6, {kCoefficientEscape, Pair(1, 2), Pair(5, 1), Pair(6, 1), Pair(7, 1)}},
        {7, {Pair(0, 4), Pair(2, 2), Pair(8, 1), Pair(9, 1)}},
        {8, {Pair(0, 5), Pair(0, 6), Pair(1, 3), Pair(3, 2), Pair(10, 1), Pair(11, 1), Pair(12, 1), Pair(13, 1)}},
        {10, {Pair(0, 7), Pair(1, 4), Pair(2, 3), Pair(4, 2), Pair(5, 2), Pair(14, 1), Pair(15, 1), Pair(16, 1)}},
        {12, length12},
        {13, length13},
        {14, runOfLevels(0, 16, 31)},
        {15, length15},
    };
    std::vector<SVlcCode> codes;
    std::uint32_t code = 0;
    std::uint8_t length = groups.front().length;
    // Keeps the first symbol's code at 0; only the later ones have a predecessor to count up from.
    bool first = true;
    for (const SGroup& group : groups) {
        for (std::int16_t symbol : group.symbols) {
            // The increment must come before the shift. After 01, the next code is 10 and,
            // lengthened to three bits, 100. Shifting first would give 010 and then 011, which
            // begins with the code 01.
            if (!first)
                ++code;
            first = false;
            // Shifts by 0 inside a group, where length already equals the group's.
            code <<= group.length - length;
            length = group.length;
            codes.push_back({code, length, symbol});
        }
    }
    return codes;
}

// A code written as its bit string, for the tables given that way.
constexpr SVlcCode Code(const char* bits, int value)
{
    // The length is counted separately because leading zeros do not show in the number: "001" and
    // "1" both have the bits 1.
    std::uint32_t code = 0;
    std::uint8_t length = 0;
    for (const char* p = bits; *p; ++p, ++length)
        code = code << 1 | static_cast<std::uint32_t>(*p - '0');
    return {code, length, static_cast<std::int16_t>(value)};
}

// Consecutive codes of one length from `first`, one per value.
void AppendRun(std::vector<SVlcCode>& codes, const char* first, std::initializer_list<int> values)
{
    // Only the bits count up while the length stays, so a run must end before it outgrows that
    // length or runs into another code. Four values from "0010" get 0010, 0011, 0100 and 0101.
    SVlcCode code = Code(first, 0);
    for (int value : values) {
        code.value = static_cast<std::int16_t>(value);
        codes.push_back(code);
        ++code.bits;
    }
}

// Listed in code order, not by value: size 1 has the first code and size 0 the third.
const SVlcCode kLumaDcSize[] = {Code("00", 1),   Code("01", 2),     Code("100", 0),
                                Code("101", 3),  Code("110", 4),    Code("1110", 5),
                                Code("11110", 6), Code("111110", 7), Code("111111", 8)};
const SVlcCode kChromaDcSize[] = {Code("00", 0),       Code("01", 1),       Code("10", 2),
                                  Code("110", 3),      Code("1110", 4),     Code("11110", 5),
                                  Code("111110", 6),   Code("1111110", 7),  Code("1111111", 8)};
const SVlcCode kPType[] = {Code("1", 10),     Code("01", 2),      Code("001", 8),     Code("00000", 1),
                           Code("00001", 26), Code("00010", 18),  Code("000110", 17), Code("000111", 24)};
const SVlcCode kBType[] = {Code("00", 14),      Code("01", 12),      Code("100", 6),       Code("101", 4),
                           Code("1100", 10),    Code("1101", 8),     Code("11100", 1),     Code("11101", 30),
                           Code("111100", 28),  Code("111101", 22),  Code("1111100", 20),  Code("1111101", 26),
                           Code("1111110", 24), Code("1111111", 17)};
// The values are 0 to 16, none negative, and the code length never falls as the value grows.
const SVlcCode kMotion[] = {Code("0", 0),          Code("10", 1),         Code("110", 2),        Code("1110", 3),
                            Code("111100", 4),     Code("1111010", 5),    Code("1111011", 6),    Code("1111100", 7),
                            Code("11111010", 8),   Code("11111011", 9),   Code("11111100", 10),  Code("111111010", 11),
                            Code("111111011", 12), Code("111111100", 13), Code("111111101", 14), Code("111111110", 15),
                            Code("111111111", 16)};

std::vector<SVlcCode> MakeSkipCodes()
{
    std::vector<SVlcCode> codes = {Code("0", 0),        Code("100", 1),      Code("101", 2),      Code("1100", 3),
                                   Code("1101", 4),     Code("11100", 5),    Code("11101", 6),    Code("1111000", 7),
                                   Code("1111001", 8),  Code("11110100", 9), Code("11110101", 10), Code("11110110", 11),
                                   Code("11110111", 12), Code("11111000", 13), Code("11111001", 14),
                                   Code("11111111", kSkipEscape)};
    // These twenty codes, 1000 to 1019 as numbers, fill the gap between 11111001 and the escape.
    // The next one, 1111111100, would begin with the escape's eight ones.
    AppendRun(codes, "1111101000", {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34});
    return codes;
}

std::vector<SVlcCode> MakeBlockPatternCodes()
{
    std::vector<SVlcCode> codes = {Code("000", 60)};
    AppendRun(codes, "0010", {4, 8, 16, 32});
    // Picks up where the run before ended: 0101 plus 1 is 0110, and an appended zero makes it
    // 01100.
    AppendRun(codes, "01100", {1, 2, 12, 20, 28, 40, 44, 48, 52, 56, 61, 62});
    AppendRun(codes, "110000", {3, 24, 36, 63});
    AppendRun(codes, "1101000", {5, 6, 9, 10, 17, 18, 33, 34});
    AppendRun(codes, "11100000", {7,  11, 13, 14, 15, 19, 21, 22, 23, 25, 26, 29, 30, 35,
                                  37, 38, 41, 42, 43, 45, 46, 49, 50, 51, 53, 54, 57, 58});
    codes.push_back(Code("11111111", 63));
    // The six codes end at 111111101; a seventh, 111111110, would begin with the eight ones of the
    // code above.
    AppendRun(codes, "111111000", {27, 31, 39, 47, 55, 59});
    return codes;
}

} // namespace

std::span<const SVlcCode> CoefficientCodes()
{
    // A local static is initialised once, even when several threads make the first call together.
    // The vector is not changed afterwards, so the spans handed out stay valid.
    static const std::vector<SVlcCode> codes = MakeCoefficientCodes();
    return codes;
}
std::span<const SVlcCode> LumaDcSizeCodes() { return kLumaDcSize; }
std::span<const SVlcCode> ChromaDcSizeCodes() { return kChromaDcSize; }
std::span<const SVlcCode> PMacroBlockTypeCodes() { return kPType; }
std::span<const SVlcCode> BMacroBlockTypeCodes() { return kBType; }
std::span<const SVlcCode> SkipCodes()
{
    static const std::vector<SVlcCode> codes = MakeSkipCodes();
    return codes;
}
std::span<const SVlcCode> MotionCodes() { return kMotion; }
std::span<const SVlcCode> BlockPatternCodes()
{
    static const std::vector<SVlcCode> codes = MakeBlockPatternCodes();
    return codes;
}

} // namespace apeg
