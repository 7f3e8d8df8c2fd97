#pragma once

#include <cstdint>

namespace math {

// 521-word lagged-XOR generator (generalised feedback shift register over
// x^521 + x^32 + 1). Archive decoding and particle effects replay its words,
// so every bit of the sequence for a seed is fixed. A generator that was
// never seeded returns 0 for every draw.
class CGFSRRand {
public:
    static constexpr int kWordCount = 521;

    void Seed(std::uint32_t seed);
    // Renews all words; Next calls it when the words run out.
    void Refill();
    // The next word whole; callers mask or scale it themselves.
    std::uint32_t Next();
    // The next word divided by about 2^32 - 1, in [0, 1]: the largest words
    // give exactly 1.0, so callers that scale it to an index must clamp.
    float NextFloat();
    // Back to the state right after the last seeding: the same words follow.
    void Rewind();

private:
    std::int32_t m_index = -1; // the word returned last
    std::uint32_t m_words[kWordCount] = {};
    std::uint32_t m_seed = 0;
    // Refills since the last seeding; 64 bits so that a generator drawn from
    // for the life of the process cannot wrap it and then rewind wrongly.
    std::int64_t m_refillCount = 0;
};

} // namespace math
