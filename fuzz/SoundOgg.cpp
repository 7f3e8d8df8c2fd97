// Reads arbitrary bytes as an Ogg Vorbis image.
#include "fuzz/SoundDataWalk.h"
#include "sound/SoundDataOgg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* sound = new zure::CSoundDataOgg;
    WalkSoundData(*sound, data, size);
    sound->Release();
    return 0;
}
