#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

// The compiled script file for assembler text; fails the current test (and
// returns nothing) when the text does not assemble.
std::vector<std::uint8_t> AssembleAin(std::string_view text);

} // namespace testsupport
