// Scans arbitrary bytes for the loop points of a loose WAV file.
#include "sound/SoundFileType.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int start = 0;
    int end = 0;
    zure::ReadWavLoopPoints({data, size}, start, end);
    // Without a frame size there are no loop points at all.
    if ((start == -1) != (end == -1))
        std::abort();
    return 0;
}
