#pragma once

#include <cstdint>

namespace math {

// Mersenne Twister MT19937, word for word the published reference generator.
// A generator that was never seeded seeds itself with 5489 on its first draw.
class CMTRand {
public:
    CMTRand() = default;
    virtual ~CMTRand() = default;
    CMTRand(const CMTRand&) = default;
    CMTRand& operator=(const CMTRand&) = default;

    void Seed(std::uint32_t seed);
    std::uint32_t Next();

private:
    static constexpr int kStateSize = 624;
    static constexpr int kNeverSeeded = kStateSize + 1;

    void Twist();

    std::uint32_t m_state[kStateSize] = {};
    std::int32_t m_index = kNeverSeeded;
};

} // namespace math
