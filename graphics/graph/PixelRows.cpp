#include "graphics/graph/PixelRows.h"

#include "graphics/graph/PixelBlock.h"
#include "graphics/graph/PixelRowsAvx2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/graph/PixelVectorRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graph::rows {

namespace {

std::uint32_t Load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// One pixel of each blend: the rows' last pixels, and the reference for the
// vector forms.
void AlphaBlendPixel(std::uint8_t* d, const std::uint8_t* s)
{
    const int a = s[3];
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + ((a * (s[k] - d[k])) >> 8));
}

void AlphaBlendHalfAlphaPixel(std::uint8_t* d, const std::uint8_t* s)
{
    const int a = s[3] >> 1;
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + (((s[k] - d[k]) * a) >> 7));
    d[3] = 0;
}

void AlphaBlendKeepMaxPixel(std::uint8_t* d, const std::uint8_t* s)
{
    AlphaBlendPixel(d, s);
    d[3] = std::max(d[3], s[3]);
}

#if defined(__SSE2__)

struct V128 {
    using Reg = __m128i;
    static constexpr int kPixels = 4;

    static Reg Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint8_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Reg Splat(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg AndNot(Reg mask, Reg b) { return _mm_andnot_si128(mask, b); }
    static bool IsZero(Reg v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }
    static Reg MaxBytes(Reg a, Reg b) { return _mm_max_epu8(a, b); }
    static Reg ReversePixels(Reg v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
    static Reg UnpackLowBytes(Reg v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static Reg UnpackHighBytes(Reg v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static Reg PackWords(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
    static Reg BroadcastWord3(Reg v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
    static Reg ColorWords() { return _mm_set1_epi64x(0x0000FFFFFFFFFFFF); }
    static Reg AddWords(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg SubWords(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg MulHighWords(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
    static Reg MulLowWords(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static Reg ShiftLeftWords(Reg v, int n) { return _mm_slli_epi16(v, n); }
    static Reg ShiftRightWords(Reg v, int n) { return _mm_srli_epi16(v, n); }
    static Reg ShiftRightSignedWords(Reg v, int n) { return _mm_srai_epi16(v, n); }
};

#endif

// Runs a row: the widest vector form the processor has, then the 16-byte
// form over what it left, then plain(from, to) over the last pixels. With
// AVX2 the pixels before the destination reaches a 32-byte boundary go to
// plain first, so that no wide store straddles two cache lines. wide takes
// (offset in pixels, pixels left); narrow the register type, the offset and
// the pixels left, and is not called without SSE2. Each answers the number
// of pixels it did.
template <class Plain, class Wide, class Narrow>
void RunRow(const std::uint8_t* d, int n, Plain plain, Wide wide, [[maybe_unused]] Narrow narrow)
{
    int x = 0;
    if (avx2::IsSupported()) {
        const auto misalignment = static_cast<int>(reinterpret_cast<std::uintptr_t>(d) & 31);
        const int head = std::min(n, ((32 - misalignment) & 31) / 4);
        plain(0, head);
        x = head + wide(head, n - head);
    }
#if defined(__SSE2__)
    x += narrow(V128{}, x, n - x);
#endif
    plain(x, n);
}

// The blends: each pixel function in turn over the pixels no vector form
// took.
template <class Pixel>
auto EachPixel(std::uint8_t* d, const std::uint8_t* s, Pixel pixel)
{
    return [=](int from, int to) {
        for (int x = from; x < to; ++x)
            pixel(d + x * 4, s + x * 4);
    };
}

} // namespace

void CopyMasked(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    if (mask == kAllMask) {
        std::memmove(d, s, static_cast<std::size_t>(n) * 4);
        return;
    }
    RunRow(
        d, n,
        [&](int from, int to) {
            for (int x = from; x < to; ++x)
                Store(d + x * 4, (Load(s + x * 4) & mask) | (Load(d + x * 4) & ~mask));
        },
        [&](int at, int left) { return avx2::CopyMasked(d + at * 4, s + at * 4, left, mask); },
        [&](auto v, int at, int left) { return CopyMaskedRegisters<decltype(v)>(d + at * 4, s + at * 4, left, mask); });
}

void CopyMaskedReversed(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    RunRow(
        d, n,
        [&](int from, int to) {
            for (int x = from; x < to; ++x)
                Store(d + x * 4, (Load(s - x * 4) & mask) | (Load(d + x * 4) & ~mask));
        },
        [&](int at, int left) { return avx2::CopyMaskedReversed(d + at * 4, s - at * 4, left, mask); },
        [&](auto v, int at, int left) {
            return CopyMaskedReversedRegisters<decltype(v)>(d + at * 4, s - at * 4, left, mask);
        });
}

void Fill(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask)
{
    value &= mask;
    RunRow(
        d, n,
        [&](int from, int to) {
            for (int x = from; x < to; ++x)
                Store(d + x * 4, (Load(d + x * 4) & ~mask) | value);
        },
        [&](int at, int left) { return avx2::Fill(d + at * 4, left, value, mask); },
        [&](auto v, int at, int left) { return FillRegisters<decltype(v)>(d + at * 4, left, value, mask); });
}

void AlphaBlend(std::uint8_t* d, const std::uint8_t* s, int n)
{
    RunRow(
        d, n, EachPixel(d, s, AlphaBlendPixel),
        [&](int at, int left) { return avx2::AlphaBlend(d + at * 4, s + at * 4, left); },
        [&](auto v, int at, int left) { return AlphaBlendRegisters<decltype(v)>(d + at * 4, s + at * 4, left); });
}

void AlphaBlendHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n)
{
    RunRow(
        d, n, EachPixel(d, s, AlphaBlendHalfAlphaPixel),
        [&](int at, int left) { return avx2::AlphaBlendHalfAlpha(d + at * 4, s + at * 4, left); },
        [&](auto v, int at, int left) {
            return AlphaBlendHalfAlphaRegisters<decltype(v)>(d + at * 4, s + at * 4, left);
        });
}

void AlphaBlendKeepMax(std::uint8_t* d, const std::uint8_t* s, int n)
{
    RunRow(
        d, n, EachPixel(d, s, AlphaBlendKeepMaxPixel),
        [&](int at, int left) { return avx2::AlphaBlendKeepMax(d + at * 4, s + at * 4, left); },
        [&](auto v, int at, int left) {
            return AlphaBlendKeepMaxRegisters<decltype(v)>(d + at * 4, s + at * 4, left);
        });
}

} // namespace graph::rows
