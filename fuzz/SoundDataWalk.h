#pragma once

#include "sound/SoundData.h"

#include <climits>
#include <cstdint>
#include <vector>

// Opens sound data over arbitrary bytes from memory, reads it to the end,
// seeks into the middle and back to the start, and reads again.
inline void WalkSoundData(ISoundData& sound, const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX || !sound.OpenMemory(data, static_cast<int>(size)))
        return;
    zure::CWaveFormat format;
    sound.GetWaveFormat(&format);
    std::vector<std::uint8_t> buffer(4096);
    int read = 0;
    while (sound.Read(buffer.data(), static_cast<int>(buffer.size()), &read)) {
    }
    for (int position : {sound.GetSize() / 2, 0, sound.GetSize() - 1, -1}) {
        sound.Seek(position);
        sound.Read(buffer.data(), static_cast<int>(buffer.size()), &read);
    }
    sound.Close();
}
