#pragma once

#include <cstdint>

// Row loops of the pixel operations that run over whole screens. Each has a
// vector form on processors with SSE2 and a plain one elsewhere, giving the
// same bytes. Rows hold n pixels of 4 bytes; d and s may be unaligned.
namespace graph::rows {

// The bytes of mask taken from s, the others kept in d.
void CopyMasked(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask);
// The same with s the last pixel of the source row, read leftwards.
void CopyMaskedReversed(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask);
// The bytes of mask set to those of value.
void Fill(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask);
// Bytes 0-2: d + ((a * (s - d)) >> 8), a the source alpha; byte 3 kept.
void AlphaBlend(std::uint8_t* d, const std::uint8_t* s, int n);
// Bytes 0-2: d + (((s - d) * (a >> 1)) >> 7); byte 3 := 0.
void AlphaBlendHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n);
// Bytes 0-2 as AlphaBlend; byte 3 := max(a, d3).
void AlphaBlendKeepMax(std::uint8_t* d, const std::uint8_t* s, int n);

} // namespace graph::rows
