// Arbitrary bytes as the script debugger's breakpoint file: read into
// records, written back and read again, which must give the same records.
#include "debug/dpanalysis/BreakPointFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using dpanalysis::CBreakPointFile;
    const auto points = CBreakPointFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = CBreakPointFile::Parse(CBreakPointFile::Format(points));
    if (again.size() != points.size())
        std::abort();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = again[i];
        if (a.fileName != b.fileName || a.line != b.line || a.enabled != b.enabled || a.condition != b.condition ||
            a.kind != b.kind)
            std::abort();
    }
    return 0;
}
