/*
 * Turns a linear volume into hundredths of a decibel: 0.5 gives -602.06, then -602.56, cut to
 * -602.
 */
#include "sound/output/SoundBuffer.h"

#include "platform/SoundBuffer.h"

#include <cmath>

namespace zure {

int VolumeToDecibels(float volume)
{
    if (volume <= 0.0f)
        return platform::kVolumeSilent;
    if (volume >= 1.0f)
        return platform::kVolumeMax;
    // Single precision, truncated toward zero.
    return static_cast<int>(2000.0f * std::log10(volume) - 0.5f);
}

} // namespace zure
