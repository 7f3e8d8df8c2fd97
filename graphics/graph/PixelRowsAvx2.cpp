/*
 * Runs the shared row loops on 32-byte registers by handing them V256 as their register type. A
 * caller asks IsSupported first, then calls a row function and finishes the pixels beyond the
 * returned count itself. On processors of another family the same functions exist as stubs that do
 * no pixels, so callers need no conditional code.
 */
#include "graphics/graph/PixelRowsAvx2.h"

#if defined(__x86_64__) || defined(__i386__)

// Headers with code of their own come first, built for any processor.
#include "graphics/graph/PixelBlock.h"

#include <cstdint>

namespace graph::rows::avx2 {

// Has to stay above the switch to AVX2 code below, since it must run on processors that lack it.
bool IsSupported()
{
    // The processor is asked on the first call and the answer kept.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

} // namespace graph::rows::avx2

// Everything from here on, the shared loops included, is built for AVX2; it
// runs only where IsSupported says so.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "graphics/graph/PixelVectorRows.h"

#include <immintrin.h>

namespace graph::rows::avx2 {

namespace {

// The operations the shared loops expect of V, each a thin wrapper over one or two intrinsics.
struct V256 {
    using Reg = __m256i;
    static constexpr int kPixels = 8;

    static Reg Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint8_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Reg Splat(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    // The intrinsic inverts its first operand, so mask must come first.
    static Reg AndNot(Reg mask, Reg b) { return _mm256_andnot_si256(mask, b); }
    static bool IsZero(Reg v) { return _mm256_testz_si256(v, v) != 0; }
    static Reg MaxBytes(Reg a, Reg b) { return _mm256_max_epu8(a, b); }
    // Works across both 16-byte lanes: the indices are listed highest first, so pixel 0 of the
    // result takes pixel 7. A shuffle within lanes would only turn each half round.
    static Reg ReversePixels(Reg v) { return _mm256_permutevar8x32_epi32(v, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7)); }
    // Unpacking goes lane by lane: the low form yields pixels 0, 1, 4, 5 and the high form 2, 3,
    // 6, 7. PackWords joins them by lane as well, which restores the order 0 to 7.
    static Reg UnpackLowBytes(Reg v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static Reg UnpackHighBytes(Reg v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static Reg PackWords(Reg lo, Reg hi) { return _mm256_packus_epi16(lo, hi); }
    static Reg BroadcastWord3(Reg v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
    // In each 64-bit pixel the top word, its alpha, is zero.
    static Reg ColorWords() { return _mm256_set1_epi64x(0x0000FFFFFFFFFFFF); }
    static Reg AddWords(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg SubWords(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    // With a = 255 and a difference of -100, BlendWords multiplies 32640 by -200. The high word of
    // -6528000 is -100, the same as the 16-byte form gives.
    static Reg MulHighWords(Reg a, Reg b) { return _mm256_mulhi_epi16(a, b); }
    static Reg MulLowWords(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static Reg ShiftLeftWords(Reg v, int n) { return _mm256_slli_epi16(v, n); }
    static Reg ShiftRightWords(Reg v, int n) { return _mm256_srli_epi16(v, n); }
    static Reg ShiftRightSignedWords(Reg v, int n) { return _mm256_srai_epi16(v, n); }
};

} // namespace

int CopyMasked(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    // The count is a multiple of 8: n = 21 returns 16 and leaves 5 pixels.
    return CopyMaskedRegisters<V256>(d, s, n, mask);
}

int CopyMaskedReversed(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    // After r pixels the remainder starts at d + r * 4 but at s - r * 4, as the source runs
    // leftwards.
    return CopyMaskedReversedRegisters<V256>(d, s, n, mask);
}

int Fill(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask)
{
    return FillRegisters<V256>(d, n, value, mask);
}

int AlphaBlend(std::uint8_t* d, const std::uint8_t* s, int n)
{
    // Groups skipped as fully transparent still count as done.
    return AlphaBlendRegisters<V256>(d, s, n);
}

int AlphaBlendHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n)
{
    return AlphaBlendHalfAlphaRegisters<V256>(d, s, n);
}

int AlphaBlendKeepMax(std::uint8_t* d, const std::uint8_t* s, int n)
{
    return AlphaBlendKeepMaxRegisters<V256>(d, s, n);
}

} // namespace graph::rows::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace graph::rows::avx2 {

// False here, and the row functions below return 0, which leaves the whole row to the caller.
bool IsSupported()
{
    return false;
}

int CopyMasked(std::uint8_t*, const std::uint8_t*, int, std::uint32_t)
{
    return 0;
}

int CopyMaskedReversed(std::uint8_t*, const std::uint8_t*, int, std::uint32_t)
{
    return 0;
}

int Fill(std::uint8_t*, int, std::uint32_t, std::uint32_t)
{
    return 0;
}

int AlphaBlend(std::uint8_t*, const std::uint8_t*, int)
{
    return 0;
}

int AlphaBlendHalfAlpha(std::uint8_t*, const std::uint8_t*, int)
{
    return 0;
}

int AlphaBlendKeepMax(std::uint8_t*, const std::uint8_t*, int)
{
    return 0;
}

} // namespace graph::rows::avx2

#endif
