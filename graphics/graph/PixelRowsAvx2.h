#pragma once

#include <cstdint>

// The 32-byte forms of the pixel rows, for processors with AVX2. Each does
// the first pixels of its row in groups of 8 and returns how many it did;
// the caller finishes the row.
namespace graph::rows::avx2 {

// Whether the processor runs them.
bool IsSupported();

int CopyMasked(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask);
int CopyMaskedReversed(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask);
int Fill(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask);
int AlphaBlend(std::uint8_t* d, const std::uint8_t* s, int n);
int AlphaBlendHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n);
int AlphaBlendKeepMax(std::uint8_t* d, const std::uint8_t* s, int n);

} // namespace graph::rows::avx2
