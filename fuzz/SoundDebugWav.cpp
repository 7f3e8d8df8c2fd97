// Scans arbitrary bytes for the loop points of a loose WAV file: the scan
// must stay inside the bytes whatever the chunk sizes say.
#include "sound/SoundFileType.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int start = 0;
    int end = 0;
    zure::ReadWavLoopPoints({data, size}, start, end);
    return 0;
}
