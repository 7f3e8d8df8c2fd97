#pragma once

#include <algorithm>
#include <cstdint>

namespace apeg {

// Natural (row-major) position of scan position k: the standard 8 x 8
// zigzag.
extern const std::uint8_t kZigzag[64];
// The inverse transform's input scale per natural position:
// round(32 * a(u) * a(v)), a(0) = 1, a(k) = sqrt(2) * cos(k * pi / 16).
extern const std::int32_t kCoefficientScale[64];

// Dequantised values are kept in [-2048, 2047] and made odd when they were
// inside the range (zero becomes -1), which keeps the inverse transform's
// mismatch from building up.
inline int ClampAndMakeOdd(int value)
{
    // Without a branch on the low bit, which no predictor can guess: an
    // even value moves away from zero by setting it, after one step down
    // when it is not above zero; an odd one keeps it.
    const int odd = (value - (value <= 0)) | 1;
    return value < -2048 ? -2048 : std::min(odd, 2047);
}

// The integer inverse transform of one block of scaled coefficients in
// natural order into 16-bit samples. dcOnly: only coefficient 0 was set,
// and every sample is coefficient 0 / 256 truncated toward zero.
// coefficients is used as the work area.
void InverseTransform(std::int32_t coefficients[64], std::int16_t samples[64], bool dcOnly);

// The full transform (no dcOnly shortcut), one pass at a time in int and
// int64 arithmetic.
void InverseTransformScalar(std::int32_t coefficients[64], std::int16_t samples[64]);
// The same results, eight columns or rows at once in 32-bit lanes; a block
// whose values could leave 32 bits in a product is handed to the scalar
// passes.
void InverseTransformVector(std::int32_t coefficients[64], std::int16_t samples[64]);

using TransformFunction = void (*)(std::int32_t coefficients[64], std::int16_t samples[64]);

// The vector transform built for AVX2, where the processor has it; null
// elsewhere.
TransformFunction Avx2InverseTransform();
// The AVX2 transform where there is one, else the vector one.
TransformFunction FastestInverseTransform();

// The scalar passes on their own: the columns in place, then the rows into
// the samples.
void TransformColumnsScalar(std::int32_t coefficients[64]);
void TransformRowsScalar(const std::int32_t coefficients[64], std::int16_t samples[64]);
// One row of the row pass.
void TransformRowScalar(const std::int32_t row[8], std::int16_t samples[8]);

} // namespace apeg
