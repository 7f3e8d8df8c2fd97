#pragma once

#include <cstddef>
#include <cstdint>

namespace nutria {

// The Adler-32 checksum that ends a zlib stream, continued from adler over
// size bytes (start a new one from 1). Thirty-two bytes a step where the
// processor has AVX2, sixteen where it has SSE2 (every x86-64 one does), a
// plain loop elsewhere.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size);

} // namespace nutria
