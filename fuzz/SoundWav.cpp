// Reads arbitrary bytes as a WAV image.
#include "fuzz/SoundDataWalk.h"
#include "sound/SoundDataWav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* sound = new zure::CSoundDataWav;
    WalkSoundData(*sound, data, size);
    sound->Release();
    return 0;
}
