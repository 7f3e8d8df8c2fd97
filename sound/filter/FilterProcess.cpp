/*
 * Supplies the arithmetic shared by the filter stages: growing a block for a tail, estimating how
 * long a feedback line rings, and bringing floats back to integer samples.
 */
#include "sound/filter/FilterProcess.h"

#include "sound/output/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zure {

void AppendTail(std::vector<float>& block, unsigned tail, int frames)
{
    if (frames <= 0 || block.size() >= static_cast<std::size_t>(frames))
        return;
    // With 100 frames in the block, a tail of 50 and 120 asked for, 20 zeros are added.
    const std::size_t missing = static_cast<std::size_t>(frames) - block.size();
    block.resize(block.size() + std::min<std::size_t>(tail, missing), 0.0f);
}

unsigned DecayTail(float gain, unsigned delay)
{
    // The gain mapped like a volume to hundredths of a decibel.
    const int v = std::isnan(gain) ? VolumeToDecibels(0.0f) : VolumeToDecibels(gain);
    if (v >= 0)
        return 0;
    // Rounds 4000 / -v up: v = -600 gives -4599 / -600 = 7 periods, a fall of 42 dB.
    const std::int64_t periods = (static_cast<std::int64_t>(v) - 3999) / v;
    return static_cast<unsigned>(std::min<std::int64_t>(periods * delay, 0xFFFFFFFFu));
}

int SaturateSample(float value, int low, int high)
{
    // Tested first, because NaN fails both comparisons below and its conversion to int would be
    // undefined.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(low))
        return low;
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value); // toward zero
}

} // namespace zure
