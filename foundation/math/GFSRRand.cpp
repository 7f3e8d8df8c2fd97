#include "foundation/math/GFSRRand.h"

namespace math {

namespace {

constexpr int kLag = 32;
constexpr int kSeedWords = 17;
constexpr int kWarmUpRefills = 4;

} // namespace

void CGFSRRand::Seed(std::uint32_t seed)
{
    m_seed = seed;

    // The first 17 words take their bits, low bit first, from the top bit of
    // a linear congruential sequence.
    std::uint32_t x = seed;
    for (int i = 0; i < kSeedWords; ++i) {
        std::uint32_t word = 0;
        for (int bit = 0; bit < 32; ++bit) {
            x = x * 1566083941u + 1u;
            word = (word >> 1) | (x & 0x80000000u);
        }
        m_words[i] = word;
    }
    m_words[16] = (m_words[16] << 23) ^ (m_words[0] >> 9) ^ m_words[15];
    for (int i = kSeedWords; i < kWordCount; ++i)
        m_words[i] = (m_words[i - 17] << 23) ^ (m_words[i - 16] >> 9) ^ m_words[i - 1];

    for (int i = 0; i < kWarmUpRefills; ++i)
        Refill();
    m_refillCount = 0;
    m_index = -1;
}

void CGFSRRand::Refill()
{
    // In place: each word already renewed feeds the words 32 further on.
    for (int i = 0; i < kLag; ++i)
        m_words[i] ^= m_words[i + kWordCount - kLag];
    for (int i = kLag; i < kWordCount; ++i)
        m_words[i] ^= m_words[i - kLag];
    ++m_refillCount;
}

std::uint32_t CGFSRRand::Next()
{
    if (++m_index >= kWordCount) {
        Refill();
        m_index = 0;
    }
    return m_words[m_index];
}

float CGFSRRand::NextFloat()
{
    // 2^-32 (1 + 2^-32): very nearly 1 / (2^32 - 1).
    return static_cast<float>(static_cast<double>(Next()) * 0x1.00000001p-32);
}

void CGFSRRand::Rewind()
{
    // Each refill is undone in the reverse order of its steps.
    for (; m_refillCount > 0; --m_refillCount) {
        for (int i = kWordCount - 1; i >= kLag; --i)
            m_words[i] ^= m_words[i - kLag];
        for (int i = kLag - 1; i >= 0; --i)
            m_words[i] ^= m_words[i + kWordCount - kLag];
    }
    m_refillCount = 0;
    m_index = -1;
}

} // namespace math
