#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnvm {

// The value one S_MOD instruction formats into its format text.
struct SSModArgument {
    enum class EKind { Int, Float, String };

    EKind kind = EKind::Int;
    std::int32_t intValue = 0; // ints and bools
    float floatValue = 0.0f;
    std::string_view text;
};

// Fills the first conversion of the format that can take the argument and
// keeps the rest of the format as it is, so that a chain of S_MOD
// instructions fills the conversions one after another. A '*' in that
// conversion takes an int as its width or precision and leaves the
// conversion for the next S_MOD. 'D' and 'F' give the number in full-width
// characters. A conversion that would not fit the 12,288-byte conversion
// buffer is kept as written.
std::string FormatSMod(std::string_view format, const SSModArgument& argument);

} // namespace tarnvm
