#pragma once

#include <cstdint>
#include <string_view>

// The words the assembler and the disassembler use for type codes, kept in
// one table so that what one prints the other reads.
namespace ainasm::typesyntax {

struct SWord {
    std::string_view word; // after "ref " for reference codes
    std::int32_t code;
    std::int32_t refCode; // the reference form, or -1 when there is none
    bool named;           // a full type names a struct, delegate type or enum
};

inline constexpr SWord kWords[] = {
    {"void", 0, -1, false},        {"int", 10, 18, false},      {"float", 11, 19, false},
    {"string", 12, 20, false},     {"bool", 47, 51, false},     {"struct", 13, 21, true},
    {"delegate", 63, 67, true},    {"enum", 92, 93, true},      {"array", 79, 80, false},
    {"param", 74, 75, false},      {"method", 95, -1, false},
};

inline const SWord* FindWord(std::string_view word)
{
    for (const auto& entry : kWords) {
        if (entry.word == word)
            return &entry;
    }
    return nullptr;
}

// The word for a code, with isRef set when the code is a reference form.
inline const SWord* FindCode(std::int32_t code, bool& isRef)
{
    for (const auto& entry : kWords) {
        if (entry.code == code || entry.refCode == code) {
            isRef = entry.refCode == code;
            return &entry;
        }
    }
    return nullptr;
}

// Switch case types: 4 compares strings, anything else integers.
inline constexpr std::int32_t kIntCases = 2;
inline constexpr std::int32_t kStringCases = 4;

} // namespace ainasm::typesyntax
