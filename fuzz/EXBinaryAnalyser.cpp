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
    std::vector<std::uint8_t> image;
    if (size >= 2 && (data[0] & 1) != 0) {
        image = ex::PackEXImage(std::vector<std::uint8_t>(data + 2, data + size), data[1]);
        data = image.data();
        size = image.size();
    }
    auto* reader = new exfile::CEXReader;
    exfile::CEXErrorLog log;
    if (exfile::CEXBinaryAnalyser(reader->GetDefinitions(), log).Analyse(data, size))
        exfuzz::Check(*reader);
    reader->Release();
    return 0;
}
