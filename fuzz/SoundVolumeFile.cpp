// Reads arbitrary bytes as the player's group volume file, then writes it
// back: what was read must survive the round trip.
#include "sound/SoundVolumeManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zure::CSoundVolumeManager volumes;
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (!volumes.ParseVolumeFile(bytes) || size < 2)
        return 0;
    const int count = std::min<int>(bytes[1], zure::CSoundVolumeManager::kGroups);
    volumes.SetCount(count);
    zure::CSoundVolumeManager again;
    if (!again.ParseVolumeFile(volumes.MakeVolumeFile()))
        std::abort();
    for (int group = 0; group < count; ++group) {
        if (again.GetVolume(group) != volumes.GetVolume(group) || again.GetMute(group) != volumes.GetMute(group) ||
            volumes.GetVolume(group) < 0 || volumes.GetVolume(group) > 100)
            std::abort();
    }
    return 0;
}
