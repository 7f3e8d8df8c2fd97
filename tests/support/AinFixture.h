#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

// The compiled script file for assembler text; fails the current test (and
// returns nothing) when the text does not assemble.
std::vector<std::uint8_t> AssembleAin(std::string_view text);

// The compiled script and its debug information file, as
// "merel-asm --debug=VERSION" writes them for a text named "code.asm".
struct SAssembledScript {
    std::vector<std::uint8_t> ain;
    std::vector<std::uint8_t> debug;
};
SAssembledScript AssembleAinWithDebug(std::string_view text, std::int32_t version = 7);

} // namespace testsupport
