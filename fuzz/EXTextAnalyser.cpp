// Reads arbitrary bytes as EX text, then asks the reader about what it
// found and writes it out again as text and as the byte form.
#include "fuzz/EXReaderWalk.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* reader = new exfile::CEXReader;
    exfile::CEXErrorLog log;
    if (exfile::CEXTextAnalyser(log).AnalyseText(data, size, reader->GetDefinitions(), nullptr))
        exfuzz::Check(*reader);
    reader->Release();
    return 0;
}
