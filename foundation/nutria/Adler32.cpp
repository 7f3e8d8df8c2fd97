#include "foundation/nutria/Adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace nutria {

namespace {

constexpr std::uint32_t kBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulo, as
// zlib's own loop takes them.
constexpr std::size_t kMostPlainBytes = 5552;

void AddPlain(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const std::size_t run = std::min(size, kMostPlainBytes);
        for (std::size_t i = 0; i < run; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kBase;
        b %= kBase;
        bytes += run;
        size -= run;
    }
}

#if defined(__SSE2__)

std::uint32_t SumLanes(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// Over n blocks of w bytes, a grows by the sum of the bytes and b by w n
// times the a it started with, plus w times the sum of the partial a's
// before each block, plus each byte weighted by its distance from its
// block's end (w down to 1).
void Fold(std::uint32_t& a, std::uint32_t& b, unsigned width, std::size_t blocks, std::uint32_t byteSum,
          std::uint32_t partialSums, std::uint32_t weighted)
{
    const std::uint64_t wideB = b + std::uint64_t{width} * blocks * a + std::uint64_t{width} * partialSums + weighted;
    a = static_cast<std::uint32_t>((a + std::uint64_t{byteSum}) % kBase);
    b = static_cast<std::uint32_t>(wideB % kBase);
}

// Whole 16-byte blocks. The lanes hold the sums for at most kBlocks blocks,
// which keeps even the partial sums' two lanes added together below 2^32.
void AddBlocks(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes, std::size_t blocks)
{
    constexpr std::size_t kBlocks = 1024;
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (blocks > 0) {
        const std::size_t run = std::min(blocks, kBlocks);
        __m128i byteSums = zero;
        __m128i partialSums = zero;
        __m128i weighted = zero;
        for (std::size_t i = 0; i < run; ++i) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
            partialSums = _mm_add_epi32(partialSums, byteSums);
            byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(block, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(block, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(block, zero), weightsHigh));
        }
        Fold(a, b, 16, run, SumLanes(byteSums), SumLanes(partialSums), SumLanes(weighted));
        bytes += 16 * run;
        blocks -= run;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MEREL_ADLER32_AVX2 1

[[gnu::target("avx2")]] std::uint32_t SumWideLanes(__m256i v)
{
    return SumLanes(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

// The same over 32-byte blocks, for processors with AVX2: the weights (32
// down to 1) multiply the bytes in pairs, and the lanes hold the sums of at
// most kBlocks blocks, which keeps the partial sums' four lanes added
// together below 2^32.
[[gnu::target("avx2")]] void AddWideBlocks(std::uint32_t& a, std::uint32_t& b, const std::uint8_t* bytes,
                                           std::size_t blocks)
{
    constexpr std::size_t kBlocks = 512;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                             15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    while (blocks > 0) {
        const std::size_t run = std::min(blocks, kBlocks);
        __m256i byteSums = zero;
        __m256i partialSums = zero;
        __m256i weighted = zero;
        for (std::size_t i = 0; i < run; ++i) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * i));
            partialSums = _mm256_add_epi32(partialSums, byteSums);
            byteSums = _mm256_add_epi32(byteSums, _mm256_sad_epu8(block, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(block, weights), ones));
        }
        Fold(a, b, 32, run, SumWideLanes(byteSums), SumWideLanes(partialSums), SumWideLanes(weighted));
        bytes += 32 * run;
        blocks -= run;
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#endif

} // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
#if defined(MEREL_ADLER32_AVX2)
    if (HasAvx2()) {
        const std::size_t blocks = size / 32;
        AddWideBlocks(a, b, bytes, blocks);
        bytes += 32 * blocks;
        size -= 32 * blocks;
    }
#endif
#if defined(__SSE2__)
    const std::size_t blocks = size / 16;
    AddBlocks(a, b, bytes, blocks);
    bytes += 16 * blocks;
    size -= 16 * blocks;
#endif
    AddPlain(a, b, bytes, size);
    return (b << 16) | a;
}

} // namespace nutria
