/*
 * Turns one 8 x 8 block of scaled coefficients into 16-bit samples with two integer passes of the
 * same butterfly. The columns are transformed in place and keep their full 32-bit values; the rows
 * then read them, divide by 256 and narrow to 16 bits. InverseTransform chooses between a flat
 * fill for a lone first coefficient and the fastest full transform, while the scalar functions
 * also serve the vector code as its fallback.
 */
#include "images/apeg/BlockTransform.h"

namespace apeg {

const std::uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The factor 32 here and the row pass's division by 256 leave a net 1/8. At row 1, column 1: 32 *
// 1.387 * 1.387 = 61.56, stored as 62.
const std::int32_t kCoefficientScale[64] = {
    32, 44, 42, 38, 32, 25, 17, 9,
    44, 62, 58, 52, 44, 35, 24, 12,
    42, 58, 55, 49, 42, 33, 23, 12,
    38, 52, 49, 44, 38, 30, 20, 10,
    32, 44, 42, 38, 32, 25, 17, 9,
    25, 35, 33, 30, 25, 20, 14, 7,
    17, 24, 23, 20, 17, 14, 9, 5,
    9, 12, 12, 10, 9, 7, 5, 2};

namespace {

// (p + 128) / 256 truncated toward zero.
inline std::int32_t Round(std::int64_t p) { return static_cast<std::int32_t>((p + 128) / 256); }
// (p + 128) / 256 rounded down.
inline std::int32_t RoundDown(std::int64_t p) { return static_cast<std::int32_t>((p + 128) >> 8); }

// One 8-point pass over x[0], x[step], ... x[7 * step]. The column pass
// rounds the z11 - z13 product down, the row pass toward zero; products are
// taken in 64 bits, as the row pass's inputs may be large.
template <bool Columns, class Out>
inline void Pass(const std::int32_t* x, int step, Out* y, int outStep)
{
    // All eight inputs are read before anything is written, so the column pass can use the same
    // array for input and output.
    const std::int32_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
    const std::int32_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
    const std::int32_t s04 = x0 + x4, d04 = x0 - x4, s26 = x2 + x6;
    const std::int32_t t12 = Round(std::int64_t{x2 - x6} * 362) - s26;
    const std::int32_t e0 = s04 + s26, e3 = s04 - s26, e1 = d04 + t12, e2 = d04 - t12;
    const std::int32_t z13 = x5 + x3, z10 = x5 - x3, z11 = x1 + x7, z12 = x1 - x7;
    const std::int32_t o7 = z11 + z13;
    const std::int32_t o6 = Round(std::int64_t{z12} * 473 - std::int64_t{z10} * 196) - o7;
    const std::int64_t product = std::int64_t{z11 - z13} * 362;
    // The two roundings differ for negative products: a difference of -1 gives -362 + 128 = -234,
    // which is -1 rounded down but 0 truncated. The vector pass makes the same choice, and the two
    // must stay equal.
    const std::int32_t o5 = o6 - (Columns ? RoundDown(product) : Round(product));
    const std::int32_t o4 = -o5 - Round(std::int64_t{z12} * 196 + std::int64_t{z10} * 473);
    const std::int32_t out[8] = {e0 + o7, e1 + o6, e2 - o5, e3 - o4, e3 + o4, e2 + o5, e1 - o6, e0 - o7};
    for (int i = 0; i < 8; ++i) {
        if constexpr (Columns)
            y[i * outStep] = out[i];
        else
            y[i * outStep] = static_cast<std::int16_t>(Round(out[i]));
    }
}

} // namespace

void TransformColumnsScalar(std::int32_t c[64])
{
    // A column of zeros stays zero, and one holding only its first value
    // passes it to all eight outputs, so both skip the arithmetic.
    for (int column = 0; column < 8; ++column) {
        std::int32_t* x = c + column;
        // The OR is zero only when all seven values are.
        if ((x[8] | x[16] | x[24] | x[32] | x[40] | x[48] | x[56]) == 0) {
            for (int i = 1; i < 8; ++i)
                x[8 * i] = x[0];
            continue;
        }
        Pass<true>(x, 8, x, 8);
    }
}

void TransformRowScalar(const std::int32_t x[8], std::int16_t samples[8])
{
    if ((x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0) {
        // Unlike the column shortcut, this one must still round, as the row pass does the final
        // division.
        const std::int16_t value = static_cast<std::int16_t>(Round(x[0]));
        for (int i = 0; i < 8; ++i)
            samples[i] = value;
        return;
    }
    Pass<false>(x, 1, samples, 1);
}

void TransformRowsScalar(const std::int32_t c[64], std::int16_t samples[64])
{
    for (int row = 0; row < 8; ++row)
        TransformRowScalar(c + 8 * row, samples + 8 * row);
}

void InverseTransformScalar(std::int32_t c[64], std::int16_t samples[64])
{
    // Rounding makes the order matter: rows before columns could give other samples.
    TransformColumnsScalar(c);
    TransformRowsScalar(c, samples);
}

void InverseTransform(std::int32_t c[64], std::int16_t samples[64], bool dcOnly)
{
    if (dcOnly) {
        // Not the same as the full transform, which rounds: 160 gives 0 here, but (160 + 128) /
        // 256 = 1 there.
        const std::int16_t value = static_cast<std::int16_t>(c[0] / 256);
        for (int i = 0; i < 64; ++i)
            samples[i] = value;
        return;
    }
    FastestInverseTransform()(c, samples);
}

} // namespace apeg
