/*
 * Copies, fills and blends rows of 4-byte pixels, four at a time where SSE2 is available. In each
 * row function the plain loop takes over at the x where the vector loop stopped, so it does the
 * last pixels of the row, or the whole row without SSE2. The two loops must agree to the byte, or
 * a pixel's result would depend on its place in the row. The blends widen bytes to words, compute
 * there and pack back.
 */
#include "graphics/graph/PixelRows.h"

#include "graphics/graph/PixelBlock.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graph::rows {

namespace {

std::uint32_t Load(const std::uint8_t* p)
{
    // memcpy allows any alignment and avoids reading bytes through a pointer of another type.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// One pixel of each blend, the reference for the vector forms.
void AlphaBlendPixel(std::uint8_t* d, const std::uint8_t* s)
{
    // The shift rounds down, also for negative products. With a = 255, going from 100 to 200 gives
    // 100 + (25500 >> 8) = 199, while going from 200 to 100 gives 200 - 100 = 100. The vector
    // forms must keep this rounding.
    const int a = s[3];
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + ((a * (s[k] - d[k])) >> 8));
}

void AlphaBlendHalfAlphaPixel(std::uint8_t* d, const std::uint8_t* s)
{
    // Halving the alpha drops its lowest bit, so 254 and 255 blend alike.
    const int a = s[3] >> 1;
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(d[k] + (((s[k] - d[k]) * a) >> 7));
    d[3] = 0;
}

void AlphaBlendKeepMaxPixel(std::uint8_t* d, const std::uint8_t* s)
{
    // The blend leaves d[3] alone, so the maximum below still sees the old destination alpha.
    AlphaBlendPixel(d, s);
    d[3] = std::max(d[3], s[3]);
}

#if defined(__SSE2__)

__m128i Load16(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store16(std::uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__m128i Select(__m128i d, __m128i s, __m128i mask)
{
    return _mm_or_si128(_mm_and_si128(s, mask), _mm_andnot_si128(mask, d));
}

// Each pixel's alpha (word 3 of each half, the pixels widened to words) in
// its three colour words; 0 in its alpha word.
__m128i SpreadAlpha(__m128i pixels16)
{
    // _mm_set_epi16 lists the highest word first, so the zeros are words 7 and 3, the alpha words.
    const __m128i colorWords = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
    // A zero factor in the alpha word makes its product zero, so the blends hand back the
    // destination's alpha unchanged.
    return _mm_and_si128(alpha, colorWords);
}

// d + ((a * (s - d)) >> 8) on two widened pixels: the 32-bit product is
// put together from its high and low halves, whose shift fits a word.
__m128i BlendWords(__m128i d16, __m128i s16)
{
    const __m128i a = SpreadAlpha(s16);
    const __m128i diff = _mm_sub_epi16(s16, d16);
    // The product reaches 65025 and overflows a signed word, hence two halves. For diff = -100 and
    // a = 255 it is 0xFFFF9C64: hi << 8 gives 0xFF00, lo >> 8 gives 0x009C, together 0xFF9C, which
    // is -100 as in the plain form.
    const __m128i lo = _mm_mullo_epi16(diff, a);
    const __m128i hi = _mm_mulhi_epi16(diff, a);
    return _mm_add_epi16(d16, _mm_or_si128(_mm_slli_epi16(hi, 8), _mm_srli_epi16(lo, 8)));
}

__m128i BlendHalfAlphaWords(__m128i d16, __m128i s16)
{
    const __m128i a = _mm_srli_epi16(SpreadAlpha(s16), 1);
    const __m128i diff = _mm_sub_epi16(s16, d16);
    // The product stays within 255 * 127 = 32385, so its low word is all of it. The shift must be
    // the signed one, as diff may be negative.
    return _mm_add_epi16(d16, _mm_srai_epi16(_mm_mullo_epi16(diff, a), 7));
}

template <class Words>
__m128i BlendFour(__m128i d, __m128i s, Words words)
{
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero widens bytes to words, two pixels in each half. Blended values stay
    // between d and s, so the saturating pack below alters nothing.
    const __m128i lo = words(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i hi = words(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    return _mm_packus_epi16(lo, hi);
}

__m128i AlphaBytes(__m128i pixels)
{
    return _mm_and_si128(pixels, _mm_set1_epi32(static_cast<int>(kAlphaMask)));
}

#endif

} // namespace

void CopyMasked(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    if (mask == kAllMask) {
        // memmove stays correct when the two rows overlap. n must not be negative, as it would
        // turn into a huge size.
        std::memmove(d, s, static_cast<std::size_t>(n) * 4);
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const __m128i mask16 = _mm_set1_epi32(static_cast<int>(mask));
    for (; x + 4 <= n; x += 4)
        Store16(d + x * 4, Select(Load16(d + x * 4), Load16(s + x * 4), mask16));
#endif
    // With n = 10 the vector loop does pixels 0 to 7 and this one 8 and 9.
    for (; x < n; ++x)
        Store(d + x * 4, (Load(s + x * 4) & mask) | (Load(d + x * 4) & ~mask));
}

void CopyMaskedReversed(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t mask)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i mask16 = _mm_set1_epi32(static_cast<int>(mask));
    // With n = 10 and s at source pixel 9, the passes load pixels 6-9 and 2-5, and the plain loop
    // reads 1 and 0. No load reaches left of the row's first pixel.
    for (; x + 4 <= n; x += 4) {
        // The four source pixels ending at s - x, turned round.
        const __m128i src = _mm_shuffle_epi32(Load16(s - (x + 3) * 4), _MM_SHUFFLE(0, 1, 2, 3));
        Store16(d + x * 4, Select(Load16(d + x * 4), src, mask16));
    }
#endif
    for (; x < n; ++x)
        Store(d + x * 4, (Load(s - x * 4) & mask) | (Load(d + x * 4) & ~mask));
}

void Fill(std::uint8_t* d, int n, std::uint32_t value, std::uint32_t mask)
{
    // Cleared once here, so that OR-ing value in cannot disturb the bytes to be kept.
    value &= mask;
    int x = 0;
#if defined(__SSE2__)
    const __m128i value16 = _mm_set1_epi32(static_cast<int>(value));
    if (mask == kAllMask) {
        for (; x + 4 <= n; x += 4)
            Store16(d + x * 4, value16);
    } else {
        const __m128i keep16 = _mm_set1_epi32(static_cast<int>(~mask));
        for (; x + 4 <= n; x += 4)
            Store16(d + x * 4, _mm_or_si128(_mm_and_si128(Load16(d + x * 4), keep16), value16));
    }
#endif
    for (; x < n; ++x)
        Store(d + x * 4, (Load(d + x * 4) & ~mask) | value);
}

void AlphaBlend(std::uint8_t* d, const std::uint8_t* s, int n)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i src = Load16(s + x * 4);
        // Four transparent pixels leave the destination as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(AlphaBytes(src), _mm_setzero_si128())) == 0xFFFF)
            continue;
        // Pixels of alpha 0 in a mixed group come back unchanged, and so does byte 3 of all four.
        Store16(d + x * 4, BlendFour(Load16(d + x * 4), src, BlendWords));
    }
#endif
    for (; x < n; ++x)
        AlphaBlendPixel(d + x * 4, s + x * 4);
}

void AlphaBlendHalfAlpha(std::uint8_t* d, const std::uint8_t* s, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i color = _mm_set1_epi32(static_cast<int>(kColorMask));
    // Transparent groups cannot be skipped here, because byte 3 must become 0 even where the
    // colour stays.
    for (; x + 4 <= n; x += 4) {
        const __m128i blended = BlendFour(Load16(d + x * 4), Load16(s + x * 4), BlendHalfAlphaWords);
        Store16(d + x * 4, _mm_and_si128(blended, color));
    }
#endif
    for (; x < n; ++x)
        AlphaBlendHalfAlphaPixel(d + x * 4, s + x * 4);
}

void AlphaBlendKeepMax(std::uint8_t* d, const std::uint8_t* s, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i color = _mm_set1_epi32(static_cast<int>(kColorMask));
    for (; x + 4 <= n; x += 4) {
        const __m128i src = Load16(s + x * 4);
        const __m128i dst = Load16(d + x * 4);
        // The larger alpha byte: the bytes compare unsigned through max_epu8.
        const __m128i alpha = AlphaBytes(_mm_max_epu8(src, dst));
        const __m128i blended = BlendFour(dst, src, BlendWords);
        // blended still carries the old destination alpha. Without the colour mask, 0x40 there
        // OR-ed with a maximum of 0x80 would give 0xC0.
        Store16(d + x * 4, _mm_or_si128(_mm_and_si128(blended, color), alpha));
    }
#endif
    for (; x < n; ++x)
        AlphaBlendKeepMaxPixel(d + x * 4, s + x * 4);
}

} // namespace graph::rows
