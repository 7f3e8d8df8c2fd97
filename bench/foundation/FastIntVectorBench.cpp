/*
 * Times memory::CFastIntVector against std::vector<int> in two pairs of benchmarks that run the
 * same steps on either container. The first pair keeps one reserved vector for the whole run, so
 * it measures pushes, reads of the top and pops alone; the second makes a new vector in each
 * iteration, so its time also holds the growth and the release.
 */
#include "foundation/memory/FastIntVector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The operand stack's pattern: bursts of pushes, reads of the top and pops.
constexpr int kDepth = 64;

void StackTraffic_merel(benchmark::State& state)
{
    memory::CFastIntVector stack;
    stack.Reserve(0x4000);
    for (auto _ : state) {
        for (int i = 0; i < kDepth; ++i)
            stack.PushBack(i);
        int sum = 0;
        while (stack.Count() > 0) {
            sum += stack.Back();
            stack.PopBack();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void StackTraffic_reference(benchmark::State& state)
{
    std::vector<int> stack;
    // Room for 16384 ints is made before the timed loop and the depth never passes 64, so no push
    // reallocates.
    stack.reserve(0x4000);
    for (auto _ : state) {
        for (int i = 0; i < kDepth; ++i)
            stack.push_back(i);
        int sum = 0;
        // Popping until empty lets the next burst start from depth 0; the sum here is 63 + 62 +
        // ... + 0 = 2016.
        while (!stack.empty()) {
            sum += stack.back();
            stack.pop_back();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Growth from empty, as page bodies and fresh vectors see it.
void GrowFromEmpty_merel(benchmark::State& state)
{
    for (auto _ : state) {
        memory::CFastIntVector v;
        for (int i = 0; i < 4096; ++i)
            v.PushBack(i);
        benchmark::DoNotOptimize(v.Data());
    }
}

void GrowFromEmpty_reference(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < 4096; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}

} // namespace

BENCHMARK(StackTraffic_merel)->Name("StackTraffic/merel");
BENCHMARK(StackTraffic_reference)->Name("StackTraffic/reference");
BENCHMARK(GrowFromEmpty_merel)->Name("GrowFromEmpty/merel");
BENCHMARK(GrowFromEmpty_reference)->Name("GrowFromEmpty/reference");
