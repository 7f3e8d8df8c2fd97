// Arbitrary bytes as the script debugger's breakpoint file: read into
// records, which must be those the file's rule gives, read the plain way
// (each line joined to a number field that did not scan, and the joined
// text scanned again by strtoll); then written back and read again, which
// must give the same records.
#include "debug/dpanalysis/BreakPointFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dpanalysis::CBreakPointFile;
using SPoint = CBreakPointFile::SPoint;

// As the C library reads it: up to a NUL, if the text holds one.
bool ScanPlainly(const std::string& text, int& value)
{
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    value = static_cast<int>(static_cast<std::uint32_t>(number));
    return end != text.c_str();
}

// Quadratic where a number does not scan: only for the fuzzer's short
// inputs.
std::vector<SPoint> ParsePlainly(std::string_view bytes)
{
    std::vector<SPoint> points;
    std::string line;
    int field = 0;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        std::string_view text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        line += text;
        int number = 0;
        if (field == 0) {
            points.push_back({line, 0, true, "", 0});
        } else if (field == 1 || field == 4) {
            if (!ScanPlainly(line, number))
                continue;
            if (field == 1)
                points.back().line = static_cast<int>(static_cast<std::uint32_t>(number) - 1u);
            else
                points.back().kind = number;
        } else if (field == 2) {
            points.back().enabled = line != "0";
        } else {
            points.back().condition = line;
        }
        field = (field + 1) % 5;
        line.clear();
    }
    return points;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto points = CBreakPointFile::Parse(bytes);
    if (points != ParsePlainly(bytes))
        std::abort();
    if (CBreakPointFile::Parse(CBreakPointFile::Format(points)) != points)
        std::abort();
    return 0;
}
