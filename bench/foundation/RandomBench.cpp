// Word generation of both program-wide generators against the standard
// library's MT19937.
#include "foundation/math/GFSRRand.h"
#include "foundation/math/MTRand.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

// Draws 32-bit words from the two project generators and from std::mt19937 through one shared
// loop, so that loop overhead weighs equally on each figure. All start from seed 5489, set before
// timing begins. The standard generator is registered under both group names to give each merel
// row its partner.
constexpr int kWordsPerIteration = 4096;

template <class TGenerator>
void DrawWords(benchmark::State& state, TGenerator& generator)
{
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (int i = 0; i < kWordsPerIteration; ++i)
            sum += static_cast<std::uint32_t>(generator());
        // Without a use of the sum, the compiler could drop the draws.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWordsPerIteration);
}

void MT19937Merel(benchmark::State& state)
{
    math::CMTRand generator;
    generator.Seed(5489);
    // Captures by reference, so the sequence runs on across iterations.
    auto next = [&generator] { return generator.Next(); };
    DrawWords(state, next);
}

void GFSRRandMerel(benchmark::State& state)
{
    math::CGFSRRand generator;
    generator.Seed(5489);
    auto next = [&generator] { return generator.Next(); };
    DrawWords(state, next);
}

void StandardMT19937(benchmark::State& state)
{
    std::mt19937 generator(5489);
    DrawWords(state, generator);
}

} // namespace

BENCHMARK(MT19937Merel)->Name("MT19937/merel");
BENCHMARK(StandardMT19937)->Name("MT19937/reference");
BENCHMARK(GFSRRandMerel)->Name("GFSRRand/merel");
BENCHMARK(StandardMT19937)->Name("GFSRRand/reference");
