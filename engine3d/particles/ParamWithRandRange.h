#pragma once

#include "foundation/math/GFSRRand.h"

#include <cstdint>

namespace sealengine {

// An effect parameter with a random spread around its value. Emitters draw
// from it with their own generator, so the words a draw takes are part of
// what an effect looks like: a draw without spread takes no word.
template <class T>
class CParamWithRandRange {
public:
    CParamWithRandRange() = default;
    CParamWithRandRange(T valueIn, T rangeIn) : value(valueIn), range(rangeIn) {}
    virtual ~CParamWithRandRange() = default;
    CParamWithRandRange(const CParamWithRandRange&) = default;
    CParamWithRandRange& operator=(const CParamWithRandRange&) = default;

    T Draw(math::CGFSRRand& random) const;

    bool operator==(const CParamWithRandRange& other) const
    {
        return value == other.value && range == other.range;
    }

    T value{};
    T range{};
};

// value + (w mod range) - range / 2 for a positive range, in wrapping
// 32-bit arithmetic, so that no value and range overflow.
template <>
inline std::int32_t CParamWithRandRange<std::int32_t>::Draw(math::CGFSRRand& random) const
{
    if (range <= 0)
        return value;
    const std::uint32_t word = random.Next();
    const std::uint32_t spread = word % static_cast<std::uint32_t>(range);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + spread -
                                     static_cast<std::uint32_t>(range / 2));
}

// value + (u - 0.5) * range with u = w / (2^32 - 1) in [0, 1].
template <>
inline float CParamWithRandRange<float>::Draw(math::CGFSRRand& random) const
{
    if (range == 0.0f)
        return value;
    return value + (random.NextFloat() - 0.5f) * range;
}

} // namespace sealengine
