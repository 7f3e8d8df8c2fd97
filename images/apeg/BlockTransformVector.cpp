#include "images/apeg/BlockTransform.h"

#include <cstring>

namespace apeg {

namespace {

// Eight values: one row of the block (column pass) or one column (row
// pass), and a row or column of samples.
typedef std::int32_t Lanes __attribute__((vector_size(32)));
typedef std::int16_t SampleLanes __attribute__((vector_size(16)));
typedef std::int32_t SampleLanePairs __attribute__((vector_size(16)));
typedef std::int64_t SampleLaneQuads __attribute__((vector_size(16)));

// Inputs of a pass below this magnitude keep every product within 32 bits:
// the largest is 4 x 2^20 x 362.
constexpr std::int32_t kLaneLimit = 1 << 20;

// Eight 32-bit lanes fill one AVX2 vector, whose calling convention differs
// between a baseline build and an AVX build: lanes go in and out of a
// function only by reference, so the question never arises.
[[gnu::always_inline]] inline void Load(const std::int32_t* p, Lanes& v) { std::memcpy(&v, p, sizeof v); }

// (p + 128) / 256 truncated toward zero, and rounded down.
[[gnu::always_inline]] inline void Round(const Lanes& p, Lanes& r)
{
    const Lanes q = p + 128;
    r = (q + ((q >> 31) & 255)) >> 8;
}
[[gnu::always_inline]] inline void RoundDown(const Lanes& p, Lanes& r) { r = (p + 128) >> 8; }

// The scalar pass's arithmetic on eight lanes at once.
template <bool Columns>
[[gnu::always_inline]] inline void Pass(const Lanes (&x)[8], Lanes (&y)[8])
{
    const Lanes s04 = x[0] + x[4], d04 = x[0] - x[4], s26 = x[2] + x[6];
    Lanes t12;
    Round((x[2] - x[6]) * 362, t12);
    t12 -= s26;
    const Lanes e0 = s04 + s26, e3 = s04 - s26, e1 = d04 + t12, e2 = d04 - t12;
    const Lanes z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
    const Lanes o7 = z11 + z13;
    Lanes o6;
    Round(z12 * 473 - z10 * 196, o6);
    o6 -= o7;
    Lanes o5;
    if constexpr (Columns)
        RoundDown((z11 - z13) * 362, o5);
    else
        Round((z11 - z13) * 362, o5);
    o5 = o6 - o5;
    Lanes o4;
    Round(z12 * 196 + z10 * 473, o4);
    o4 = -o5 - o4;
    y[0] = e0 + o7;
    y[1] = e1 + o6;
    y[2] = e2 - o5;
    y[3] = e3 - o4;
    y[4] = e3 + o4;
    y[5] = e2 + o5;
    y[6] = e1 - o6;
    y[7] = e0 - o7;
}

// Rows become columns: three rounds of interleaving, pairs of values, pairs
// of pairs, then halves.
[[gnu::always_inline]] inline void Transpose(Lanes (&m)[8])
{
    Lanes a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        a[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        for (int j = 0; j < 2; ++j) {
            b[i + 2 * j] = __builtin_shufflevector(a[i + j], a[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            b[i + 2 * j + 1] = __builtin_shufflevector(a[i + j], a[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
    for (int k = 0; k < 4; ++k) {
        m[k] = __builtin_shufflevector(b[k], b[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[k + 4] = __builtin_shufflevector(b[k], b[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The same for 16-bit samples, columns in, rows out.
[[gnu::always_inline]] inline void Transpose(SampleLanes (&m)[8])
{
    SampleLanePairs a[8];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = reinterpret_cast<SampleLanePairs>(
            __builtin_shufflevector(m[2 * i], m[2 * i + 1], 0, 8, 1, 9, 2, 10, 3, 11));
        a[2 * i + 1] = reinterpret_cast<SampleLanePairs>(
            __builtin_shufflevector(m[2 * i], m[2 * i + 1], 4, 12, 5, 13, 6, 14, 7, 15));
    }
    // a[2i]: columns 2i and 2i + 1 of rows 0 to 3; a[2i + 1]: of rows 4 to 7.
    SampleLaneQuads b[8];
    for (int h = 0; h < 2; ++h) {
        for (int i = 0; i < 2; ++i) {
            const SampleLanePairs& low = a[4 * i + h];
            const SampleLanePairs& high = a[4 * i + 2 + h];
            b[4 * h + 2 * i] = reinterpret_cast<SampleLaneQuads>(__builtin_shufflevector(low, high, 0, 4, 1, 5));
            b[4 * h + 2 * i + 1] = reinterpret_cast<SampleLaneQuads>(__builtin_shufflevector(low, high, 2, 6, 3, 7));
        }
    }
    // b[4h + 2i + j]: columns 4i to 4i + 3 of rows 4h + 2j and 4h + 2j + 1.
    for (int h = 0; h < 2; ++h) {
        for (int j = 0; j < 2; ++j) {
            const SampleLaneQuads& left = b[4 * h + j];
            const SampleLaneQuads& right = b[4 * h + 2 + j];
            m[4 * h + 2 * j] = reinterpret_cast<SampleLanes>(__builtin_shufflevector(left, right, 0, 2));
            m[4 * h + 2 * j + 1] = reinterpret_cast<SampleLanes>(__builtin_shufflevector(left, right, 1, 3));
        }
    }
}

[[gnu::always_inline]] inline bool IsZero(const Lanes& v)
{
    std::uint64_t words[4];
    std::memcpy(words, &v, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// Every value of the 8 x 8 block lies in [-kLaneLimit, kLaneLimit).
[[gnu::always_inline]] inline bool FitsLanes(const Lanes (&block)[8])
{
    Lanes magnitudes = {};
    for (const Lanes& v : block)
        magnitudes |= v ^ (v >> 31);
    return IsZero(magnitudes >= kLaneLimit);
}

// Inlined into each entry below, so that each is built for its processor.
[[gnu::always_inline]] inline void TransformInLanes(std::int32_t c[64], std::int16_t samples[64])
{
    // Loaded one by one: filled in a loop, the array went through the stack
    // sixteen bytes at a time.
    Lanes rows[8];
    Load(c, rows[0]);
    Load(c + 8, rows[1]);
    Load(c + 16, rows[2]);
    Load(c + 24, rows[3]);
    Load(c + 32, rows[4]);
    Load(c + 40, rows[5]);
    Load(c + 48, rows[6]);
    Load(c + 56, rows[7]);
    // Blocks with only the first row set, common in predicted pictures,
    // take the scalar passes' shortcut: every column passes its first value
    // down, and all rows come out as the first one.
    Lanes below = {};
    for (int k = 1; k < 8; ++k)
        below |= rows[k];
    if (IsZero(below)) {
        TransformRowScalar(c, samples);
        for (int k = 1; k < 8; ++k)
            std::memcpy(samples + 8 * k, samples, 8 * sizeof(std::int16_t));
        return;
    }
    if (!FitsLanes(rows)) {
        InverseTransformScalar(c, samples);
        return;
    }
    Lanes columns[8];
    Pass<true>(rows, columns);
    // Columns that leave the lanes' range are passed again in scalar code,
    // which gives the same values: kept in registers, they are not stored.
    if (!FitsLanes(columns)) {
        InverseTransformScalar(c, samples);
        return;
    }
    Transpose(columns);
    Lanes y[8];
    Pass<false>(columns, y);
    // y[k]: column k of the samples, one row per lane.
    SampleLanes out[8];
    for (int k = 0; k < 8; ++k) {
        Round(y[k], y[k]);
        out[k] = __builtin_convertvector(y[k], SampleLanes);
    }
    Transpose(out);
    std::memcpy(samples, out, sizeof out);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight 32-bit products in one instruction, where the baseline emulates
// four at a time.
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
