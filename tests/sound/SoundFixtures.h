#pragma once

#include "sound/SoundDataWav.h"
#include "tools/audio/AudioWriter.h"

#include <cstdint>
#include <vector>

namespace soundtest {

// 16-bit PCM whose frame f carries f + 1 on every channel, split over two
// samples (low 15 bits left, the rest right), so that a mix read back at
// full volume names the frame it played; silence reads as frame -1.
inline audio::SPcm MakeIndexedPcm(std::uint32_t frames, int rate = 44100)
{
    audio::SPcm pcm;
    pcm.channels = 2;
    pcm.rate = rate;
    pcm.bits = 16;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::uint32_t mark = f + 1;
        for (std::uint32_t sample : {mark & 0x7FFF, mark >> 15}) {
            pcm.bytes.push_back(static_cast<std::uint8_t>(sample));
            pcm.bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    return pcm;
}

// The frame of MakeIndexedPcm each output frame of a mix plays.
inline std::vector<int> PlayedFrames(const std::vector<std::int16_t>& mix)
{
    std::vector<int> frames;
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2)
        frames.push_back((mix[i] | (mix[i + 1] << 15)) - 1);
    return frames;
}

// WAV data over an image, opened from memory; null when it does not open.
inline zure::CSoundDataWav* OpenWav(const std::vector<std::uint8_t>& image)
{
    auto* data = new zure::CSoundDataWav;
    if (!data->OpenMemory(image.data(), static_cast<int>(image.size()))) {
        data->Release();
        return nullptr;
    }
    return data;
}

} // namespace soundtest
