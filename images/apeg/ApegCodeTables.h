#pragma once

#include <cstdint>
#include <span>

namespace apeg {

// One variable-length code: `length` bits of `bits` (right-aligned), read
// from the left, standing for `value`.
struct SVlcCode {
    std::uint32_t bits;
    std::uint8_t length;
    std::int16_t value;
};

// Symbol values of the coefficient table: run << 8 | level, or these two.
inline constexpr std::int16_t kEndOfBlock = -1;
inline constexpr std::int16_t kCoefficientEscape = -2;
// The skip table's escape: 35 more, and another skip code follows.
inline constexpr std::int16_t kSkipEscape = -1;
inline constexpr int kSkipEscapeCount = 35;

inline int CoefficientRun(int value) { return value >> 8; }
inline int CoefficientLevel(int value) { return value & 0xFF; }

// The movie pictures' code tables, shared by the decoder and the writer.
std::span<const SVlcCode> CoefficientCodes();
std::span<const SVlcCode> LumaDcSizeCodes();
std::span<const SVlcCode> ChromaDcSizeCodes();
std::span<const SVlcCode> PMacroBlockTypeCodes();
std::span<const SVlcCode> BMacroBlockTypeCodes();
std::span<const SVlcCode> SkipCodes();
std::span<const SVlcCode> MotionCodes();
std::span<const SVlcCode> BlockPatternCodes();

} // namespace apeg
