#pragma once

#include <cstdint>
#include <vector>

namespace ainasm {

// One zlib stream of the bytes at the default level; false when the
// compressor fails.
bool Deflate(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& stream);

} // namespace ainasm
