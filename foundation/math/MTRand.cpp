/*
 * Fills a 624-word state from a seed, renews it in place by a twist once its words are used up,
 * and scrambles each word as it is drawn without changing the stored copy. Seeding marks the state
 * as used up, so the first draw after it twists.
 */
#include "foundation/math/MTRand.h"

namespace math {

namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperBit = 0x80000000u;
constexpr std::uint32_t kLowerBits = 0x7FFFFFFFu;
constexpr std::uint32_t kDefaultSeed = 5489u;

inline std::uint32_t Mix(std::uint32_t upper, std::uint32_t lower, std::uint32_t far)
{
    const std::uint32_t y = (upper & kUpperBit) | (lower & kLowerBits);
    return far ^ (y >> 1) ^ ((lower & 1u) ? kMatrix : 0u);
}

} // namespace

void CMTRand::Seed(std::uint32_t seed)
{
    m_state[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    m_index = kStateSize;
}

void CMTRand::Twist()
{
    // Split at the wrap-around points so that the hot loops carry no modulo.
    int i = 0;
    for (; i < kStateSize - kShift; ++i)
        m_state[i] = Mix(m_state[i], m_state[i + 1], m_state[i + kShift]);
    // From i = 227 the word 397 ahead wraps round to i - 227, which this pass has already renewed.
    // The sequence depends on reading the new value, so the loops must run upwards.
    for (; i < kStateSize - 1; ++i)
        m_state[i] = Mix(m_state[i], m_state[i + 1], m_state[i + kShift - kStateSize]);
    m_state[kStateSize - 1] = Mix(m_state[kStateSize - 1], m_state[0], m_state[kShift - 1]);
}

std::uint32_t CMTRand::Next()
{
    if (m_index >= kStateSize) {
        // kNeverSeeded is 625, so it also passes the test for a used-up state.
        if (m_index == kNeverSeeded)
            Seed(kDefaultSeed);
        Twist();
        m_index = 0;
    }

    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace math
