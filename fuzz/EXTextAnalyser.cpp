// Reads arbitrary bytes as EX text, then asks the reader about what it
// found and writes it out again as text and as the byte form. The text is
// also made into a whole list first, which must end the same: the same log,
// the same definitions.
#include "data/exfile/TokenList.h"
#include "fuzz/EXReaderWalk.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* reader = new exfile::CEXReader;
    exfile::CEXErrorLog log;
    const bool read = exfile::CEXTextAnalyser(log).AnalyseText(data, size, reader->GetDefinitions(), nullptr);

    exfile::CDefineDataFactory whole;
    exfile::CEXErrorLog wholeLog;
    exfile::CTokenList list(wholeLog);
    list.LoadText(data, size);
    const bool wholeRead =
        list.PrepareWholeList(nullptr) && exfile::CEXTextAnalyser(wholeLog).ParseDefinitions(list, whole);
    if (wholeRead != read || wholeLog.GetText() != log.GetText() ||
        (read && exfile::SerializeEXText(whole) != exfile::SerializeEXText(reader->GetDefinitions())))
        std::abort();

    if (read)
        exfuzz::Check(*reader);
    reader->Release();
    return 0;
}
