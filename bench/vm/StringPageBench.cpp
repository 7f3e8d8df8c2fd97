#include "vm/tarnvm/PageTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kPages = 1000000;
constexpr const char* kText = "message";

// A million strings alive at once, then all of them released: the pattern
// of a script filling and dropping a large string array. Each side first
// runs one round untimed, as a running game's heap is warm: a single cold
// round would otherwise measure the kernel handing out fresh memory, and
// whichever side ran second would find the first one's.
void MillionStrings_merel(benchmark::State& state)
{
    tarnvm::CPageTable table;
    std::vector<std::int32_t> pages(kPages);
    const auto round = [&] {
        for (auto& page : pages)
            page = table.NewStringPage(kText);
        for (auto page : pages)
            table.Release(page);
        benchmark::DoNotOptimize(pages.data());
    };
    round();
    for (auto _ : state)
        round();
}

void MillionStrings_reference(benchmark::State& state)
{
    std::vector<std::string*> strings(kPages);
    const auto round = [&] {
        for (auto& string : strings)
            string = new std::string(kText);
        for (auto* string : strings)
            delete string;
        benchmark::DoNotOptimize(strings.data());
    };
    round();
    for (auto _ : state)
        round();
}

// A temporary made and dropped at once, a million times: the operand
// stack's string temporaries.
void StringChurn_merel(benchmark::State& state)
{
    tarnvm::CPageTable table;
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            const std::int32_t page = table.NewStringPage(kText);
            benchmark::DoNotOptimize(page);
            table.Release(page);
        }
    }
}

void StringChurn_reference(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            auto* string = new std::string(kText);
            benchmark::DoNotOptimize(string);
            delete string;
        }
    }
}

} // namespace

BENCHMARK(MillionStrings_merel)->Name("MillionStrings/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(MillionStrings_reference)->Name("MillionStrings/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(StringChurn_merel)->Name("StringChurn/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(StringChurn_reference)->Name("StringChurn/reference")->Unit(benchmark::kMillisecond);
