// Finding the source line of code offsets, as the script debugger does for
// every instruction while it steps by lines, against a plain binary search
// over the same sorted offsets: the index made at load should keep the
// lookup near that bound.
#include "debug/debugfile/DebugFile.h"
#include "tools/ainasm/DebugWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kFiles = 50;
constexpr int kLinesPerFile = 4000; // 200,000 lines
constexpr int kLookups = 1000000;

struct SFixture {
    debugfile::CDebugFile file;
    std::vector<std::uint32_t> sortedOffsets; // of the lines with code
    std::vector<int> offsets;                 // the offsets looked up

    SFixture()
    {
        std::mt19937 random(17122);
        ainasm::SDebugImage image;
        std::int32_t offset = 0;
        for (int f = 0; f < kFiles; ++f) {
            auto& source = image.files.emplace_back();
            source.name = "file" + std::to_string(f);
            for (int line = 0; line < kLinesPerFile; ++line) {
                // A quarter of the lines (comments, blank lines, braces) have no code.
                if (random() % 4 == 0) {
                    source.lines.push_back(-1);
                    continue;
                }
                source.lines.push_back(offset);
                sortedOffsets.push_back(static_cast<std::uint32_t>(offset));
                offset += 2 + 6 * static_cast<std::int32_t>(random() % 4);
            }
        }
        const auto bytes = ainasm::CDebugWriter::WriteFile(image);
        file.Read(bytes.data(), bytes.size());
        std::uniform_int_distribution<int> pick(0, offset);
        for (int i = 0; i < kLookups; ++i)
            offsets.push_back(pick(random));
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void FindLine_merel(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    for (auto _ : state) {
        int sum = 0;
        for (const int offset : fixture.offsets) {
            int file = 0, line = 0;
            fixture.file.FindLine(file, line, offset);
            sum += line;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void FindLine_reference(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    const std::vector<std::uint32_t>& sorted = fixture.sortedOffsets;
    for (auto _ : state) {
        int sum = 0;
        for (const int offset : fixture.offsets)
            sum += static_cast<int>(std::upper_bound(sorted.begin(), sorted.end(), static_cast<std::uint32_t>(offset)) -
                                    sorted.begin());
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(FindLine_merel)->Name("FindLine/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(FindLine_reference)->Name("FindLine/reference")->Unit(benchmark::kMillisecond);

} // namespace
