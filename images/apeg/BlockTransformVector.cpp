#include "images/apeg/BlockTransform.h"

#include <cstring>

namespace apeg {

namespace {

// Four values of one row (column pass) or of one column (row pass).
typedef std::int32_t Quad __attribute__((vector_size(16)));
typedef std::int16_t QuadSamples __attribute__((vector_size(8)));

// Inputs of a pass below this magnitude keep every product within 32 bits:
// the largest is 4 x 2^20 x 362.
constexpr std::int32_t kLaneLimit = 1 << 20;

[[gnu::always_inline]] inline Quad Load(const std::int32_t* p)
{
    Quad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// (p + 128) / 256 truncated toward zero, and rounded down.
[[gnu::always_inline]] inline Quad Round(Quad p)
{
    const Quad q = p + 128;
    return (q + ((q >> 31) & 255)) >> 8;
}
[[gnu::always_inline]] inline Quad RoundDown(Quad p) { return (p + 128) >> 8; }

// The scalar pass's arithmetic on four lanes at once.
template <bool Columns>
[[gnu::always_inline]] inline void Pass(const Quad (&x)[8], Quad (&y)[8])
{
    const Quad s04 = x[0] + x[4], d04 = x[0] - x[4], s26 = x[2] + x[6];
    const Quad t12 = Round((x[2] - x[6]) * 362) - s26;
    const Quad e0 = s04 + s26, e3 = s04 - s26, e1 = d04 + t12, e2 = d04 - t12;
    const Quad z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
    const Quad o7 = z11 + z13;
    const Quad o6 = Round(z12 * 473 - z10 * 196) - o7;
    const Quad product = (z11 - z13) * 362;
    const Quad o5 = o6 - (Columns ? RoundDown(product) : Round(product));
    const Quad o4 = -o5 - Round(z12 * 196 + z10 * 473);
    y[0] = e0 + o7;
    y[1] = e1 + o6;
    y[2] = e2 - o5;
    y[3] = e3 - o4;
    y[4] = e3 + o4;
    y[5] = e2 + o5;
    y[6] = e1 - o6;
    y[7] = e0 - o7;
}

[[gnu::always_inline]] inline void Transpose(Quad& a, Quad& b, Quad& c, Quad& d)
{
    const Quad ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline bool IsZero(Quad v) { return (v[0] | v[1] | v[2] | v[3]) == 0; }

// Every value of the 8 x 8 block lies in [-kLaneLimit, kLaneLimit).
[[gnu::always_inline]] inline bool FitsLanes(const Quad (&block)[8][2])
{
    Quad magnitudes = {};
    for (const auto& row : block)
        for (const Quad& v : row)
            magnitudes |= v ^ (v >> 31);
    return IsZero(magnitudes >= kLaneLimit);
}

[[gnu::always_inline]] inline void StoreSamples(std::int16_t* out, Quad v)
{
    const QuadSamples narrow = __builtin_convertvector(v, QuadSamples);
    std::memcpy(out, &narrow, sizeof narrow);
}

// Inlined into each entry below, so that each is built for its processor.
[[gnu::always_inline]] inline void TransformInLanes(std::int32_t c[64], std::int16_t samples[64])
{
    // rows[k][h]: row k, columns 4h to 4h + 3.
    Quad rows[8][2];
    for (int k = 0; k < 8; ++k)
        for (int h = 0; h < 2; ++h)
            rows[k][h] = Load(c + 8 * k + 4 * h);
    // Sparse blocks, common in predicted pictures, take the scalar passes'
    // shortcuts. With only the first row set, every column passes its first
    // value down and all rows come out as the first one; with only the
    // first column set, the scalar passes skip seven columns and every row.
    Quad below = {}, right = {};
    for (int k = 0; k < 8; ++k) {
        if (k > 0)
            below |= rows[k][0] | rows[k][1];
        right |= (rows[k][0] & Quad{0, -1, -1, -1}) | rows[k][1];
    }
    if (IsZero(below)) {
        TransformRowScalar(c, samples);
        for (int k = 1; k < 8; ++k)
            std::memcpy(samples + 8 * k, samples, 8 * sizeof(std::int16_t));
        return;
    }
    if (IsZero(right) || !FitsLanes(rows)) {
        InverseTransformScalar(c, samples);
        return;
    }
    Quad columns[8][2];
    for (int h = 0; h < 2; ++h) {
        Quad x[8], y[8];
        for (int k = 0; k < 8; ++k)
            x[k] = rows[k][h];
        Pass<true>(x, y);
        for (int k = 0; k < 8; ++k)
            columns[k][h] = y[k];
    }
    if (!FitsLanes(columns)) {
        std::memcpy(c, columns, sizeof columns);
        TransformRowsScalar(c, samples);
        return;
    }
    for (int g = 0; g < 2; ++g) {
        // x[k]: column k of rows 4g to 4g + 3.
        Quad x[8], y[8];
        for (int h = 0; h < 2; ++h) {
            for (int l = 0; l < 4; ++l)
                x[4 * h + l] = columns[4 * g + l][h];
            Transpose(x[4 * h], x[4 * h + 1], x[4 * h + 2], x[4 * h + 3]);
        }
        Pass<false>(x, y);
        for (Quad& v : y)
            v = Round(v);
        Transpose(y[0], y[1], y[2], y[3]);
        Transpose(y[4], y[5], y[6], y[7]);
        for (int l = 0; l < 4; ++l) {
            std::int16_t* out = samples + 8 * (4 * g + l);
            StoreSamples(out, y[l]);
            StoreSamples(out + 4, y[4 + l]);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four 32-bit products in one instruction, where the baseline emulates them.
[[gnu::target("avx2")]] void TransformInLanesAvx2(std::int32_t c[64], std::int16_t samples[64])
{
    TransformInLanes(c, samples);
}
#endif

} // namespace

void InverseTransformVector(std::int32_t c[64], std::int16_t samples[64]) { TransformInLanes(c, samples); }

TransformFunction Avx2InverseTransform()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return TransformInLanesAvx2;
#endif
    return nullptr;
}

TransformFunction FastestInverseTransform()
{
    static const TransformFunction fastest = Avx2InverseTransform() ? Avx2InverseTransform() : InverseTransformVector;
    return fastest;
}

} // namespace apeg
