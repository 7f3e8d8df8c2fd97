// Loading a 4 MiB asset from the 3-D archive through the resource manager
// (the entry's lookup and read, the container's checks, a new memory block
// and the inflation) against zlib's uncompress of the same stream into a
// new buffer of the same size: both end with the asset in fresh memory.
#include "bench/engine3d/BenchArchive.h"
#include "tools/model/ModelWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kAssetSize = 4u << 20;

// Mesh-like data: vertex records of slowly changing floats and small
// indices, which deflate about as real models do.
std::vector<std::uint8_t> MakeAsset()
{
    std::vector<std::uint8_t> asset(kAssetSize);
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> step(-0.01f, 0.01f);
    float value[8] = {};
    for (std::size_t offset = 0; offset + 48 <= asset.size(); offset += 48) {
        for (float& v : value)
            v += step(random);
        std::memcpy(asset.data() + offset, value, sizeof value);
        const std::uint32_t indices[4] = {std::uint32_t(offset / 48), std::uint32_t(offset / 48 + 1), 0, 1};
        std::memcpy(asset.data() + offset + 32, indices, sizeof indices);
    }
    return asset;
}

// The asset's container and its stream, and an archive holding it.
struct CBenchAssets {
    CBenchAssets()
        : container(modeltool::WriteZlbContainer(MakeAsset())), stream(container.begin() + 16, container.end())
    {
    }

    std::vector<std::uint8_t> container;
    std::vector<std::uint8_t> stream;
    bench::CBenchArchive archive{{{"chara\\hero\\hero.pol.zlb", container}}};
};

CBenchAssets& Assets()
{
    static CBenchAssets assets;
    return assets;
}

void LoadMerel(benchmark::State& state)
{
    CBenchAssets& assets = Assets();
    for (auto _ : state) {
        common::CInterfacePtr<IMemory> memory;
        if (!assets.archive.manager->LoadZLBEntry("chara\\hero\\hero.pol", memory) ||
            memory.Get()->GetSize() != kAssetSize)
            state.SkipWithError("the asset did not load");
        benchmark::DoNotOptimize(memory.Get()->GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kAssetSize);
}

void LoadReference(benchmark::State& state)
{
    CBenchAssets& assets = Assets();
    for (auto _ : state) {
        std::vector<std::uint8_t> out(kAssetSize);
        uLongf size = out.size();
        if (uncompress(out.data(), &size, assets.stream.data(), assets.stream.size()) != Z_OK || size != kAssetSize)
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kAssetSize);
}

} // namespace

BENCHMARK(LoadMerel)->Name("ZLBEntry4MB/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadReference)->Name("ZLBEntry4MB/reference")->Unit(benchmark::kMillisecond);
