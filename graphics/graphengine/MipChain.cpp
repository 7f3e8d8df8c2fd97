/*
 * Works out how many mip levels a texture gets and produces the levels below level 0.
 * CountMipLevels gives the count that BuildMipChain expects; BuildMipChain then calls HalveLevel
 * once per level, each time reading the level it has just made. HalveLevel takes whole 2 x 2
 * blocks, so the count stops at the first odd side and no row or column is dropped. Level 0 stays
 * with the caller and is only read.
 */
#include "graphics/graphengine/MipChain.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphengine {

int CountMipLevels(int width, int height, bool mipmaps)
{
    int levels = 1;
    if (!mipmaps)
        return levels;
    // Both sides must still be halvable. 64 x 16 goes 32 x 8, 16 x 4, 8 x 2, 4 x 1 and stops there
    // with 5 levels; 100 x 50 stops at 50 x 25 with 2.
    while (width > 1 && height > 1 && width % 2 == 0 && height % 2 == 0) {
        width /= 2;
        height /= 2;
        ++levels;
    }
    return levels;
}

void HalveLevel(const std::uint8_t* source, int sourcePitch, int width, int height, std::uint8_t* dest,
                int destPitch)
{
    const int outWidth = width / 2;
    const int outHeight = height / 2;
    for (int y = 0; y < outHeight; ++y) {
        const std::uint8_t* top = source + std::size_t(2 * y) * sourcePitch;
        const std::uint8_t* bottom = top + sourcePitch;
        std::uint8_t* out = dest + std::size_t(y) * destPitch;
        int x = 0;
#if defined(__SSE2__)
        // Four output pixels from eight input pixels of each row.
        const __m128i zero = _mm_setzero_si128();
        // Each output pixel takes 8 input bytes per row, so four of them read exactly the 32 bytes
        // loaded below and never pass the row's end. The bytes are widened to 16 bits because four
        // of them can add up to 1020.
        for (; x + 4 <= outWidth; x += 4) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 8 * x));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 8 * x + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 8 * x));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 8 * x + 16));
            // Vertical sums, two input pixels per register.
            const __m128i s0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
            const __m128i s1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
            const __m128i s2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
            const __m128i s3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
            // Horizontal pairs: the low half plus the high half of each.
            const __m128i h0 = _mm_add_epi16(s0, _mm_srli_si128(s0, 8));
            const __m128i h1 = _mm_add_epi16(s1, _mm_srli_si128(s1, 8));
            const __m128i h2 = _mm_add_epi16(s2, _mm_srli_si128(s2, 8));
            const __m128i h3 = _mm_add_epi16(s3, _mm_srli_si128(s3, 8));
            const __m128i lo = _mm_srli_epi16(_mm_unpacklo_epi64(h0, h1), 2);
            const __m128i hi = _mm_srli_epi16(_mm_unpacklo_epi64(h2, h3), 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(lo, hi));
        }
#endif
        // Finishes the last 0 to 3 pixels of a row, or the whole row without SSE2. It must round
        // down exactly as the vector path does: 1 + 1 + 1 + 0 gives 0.
        for (; x < outWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int i = 8 * x + c;
                out[4 * x + c] = static_cast<std::uint8_t>((top[i] + top[i + 4] + bottom[i] + bottom[i + 4]) >> 2);
            }
        }
    }
}

std::vector<SMipLevel> BuildMipChain(const std::uint8_t* pixels, int pitch, int width, int height, int levels)
{
    std::vector<SMipLevel> chain;
    chain.reserve(levels > 1 ? std::size_t(levels - 1) : 0);
    const std::uint8_t* source = pixels;
    int sourcePitch = pitch;
    for (int level = 1; level < levels; ++level) {
        SMipLevel next;
        next.width = width >> level;
        next.height = height >> level;
        next.pixels.resize(std::size_t(next.width) * next.height * 4);
        // Doubling the new size gives back the size of the level above, provided levels came from
        // CountMipLevels.
        HalveLevel(source, sourcePitch, next.width * 2, next.height * 2, next.pixels.data(), next.width * 4);
        chain.push_back(std::move(next));
        // The pixels now belong to the chain's element, so the next round has to read them from
        // there and not from next.
        source = chain.back().pixels.data();
        sourcePitch = chain.back().width * 4;
    }
    return chain;
}

} // namespace graphengine
