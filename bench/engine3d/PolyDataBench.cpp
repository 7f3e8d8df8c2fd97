// Loading a 100,000-face model from its ZLB entry in the 3-D archive
// (inflate, read, build the polygon data) against zlib's uncompress of the
// same stream into a new buffer of the inflated size, in the same run.
#include "bench/engine3d/BenchArchive.h"
#include "bench/engine3d/FaultCounter.h"
#include "engine3d/core/PolyData.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/POLSamples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

// 250 x 200 squares of two faces each.
constexpr int kColumns = 250;
constexpr int kRows = 200;
constexpr int kFaces = kColumns * kRows * 2;

// The model's file, its container's stream, and an archive holding it.
struct CBenchModel {
    CBenchModel()
        : pol(sealengine::WritePOLFile(modeltool::MakeGroundModel(kColumns, kRows), 1.0f)),
          container(modeltool::WriteZlbContainer(pol)), stream(container.begin() + 16, container.end())
    {
    }

    std::vector<std::uint8_t> pol;
    std::vector<std::uint8_t> container;
    std::vector<std::uint8_t> stream;
    bench::CBenchArchive archive{{{"ground\\ground.pol.zlb", container}}};
};

CBenchModel& Model()
{
    static CBenchModel model;
    return model;
}

void LoadMerel(benchmark::State& state)
{
    CBenchModel& model = Model();
    bench::CFaultCounter faults(state);
    for (auto _ : state) {
        common::CInterfacePtr<IMemory> memory;
        if (!model.archive.manager->LoadZLBEntry("ground\\ground.pol", memory) || !memory.Get())
            state.SkipWithError("the model did not load");
        auto* data = new sealengine::CPolyData("ground", nullptr, nullptr);
        if (!data->Build(memory.Get()->GetBuffer(), memory.Get()->GetSize(),
                         nullptr, "ground\\ground.pol", model.archive.manager.get(), nullptr, nullptr, false) ||
            data->GetPolygonCount() != kFaces)
            state.SkipWithError("the model did not build");
        data->Release();
    }
}

void LoadReference(benchmark::State& state)
{
    CBenchModel& model = Model();
    bench::CFaultCounter faults(state);
    for (auto _ : state) {
        std::vector<std::uint8_t> out(model.pol.size());
        uLongf size = out.size();
        if (uncompress(out.data(), &size, model.stream.data(), model.stream.size()) != Z_OK ||
            size != model.pol.size())
            state.SkipWithError("the stream did not inflate");
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

BENCHMARK(LoadMerel)->Name("PolyModel100k/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadReference)->Name("PolyModel100k/reference")->Unit(benchmark::kMillisecond);
