// Reads arbitrary bytes as the byte form of EX data, then asks the reader
// about what it found and writes it out again. An input whose first byte is
// odd is taken as the unpacked entries instead (its next byte the entry
// count) and packed properly first, so that the entry reader is reached by
// more than what survives the packing.
#include "data/exfile/EXBinaryAnalyser.h"
#include "fuzz/EXReaderWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (exfile::CEXReader* reader = exfuzz::ReadBinaryInput(data, size)) {
        exfuzz::Check(*reader);
        reader->Release();
    }
    return 0;
}
