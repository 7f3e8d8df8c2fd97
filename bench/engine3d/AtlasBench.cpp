// The atlas step of a model of 256 meshes, each on its own 64 x 64
// texture, which packs the textures into one page, against the pixel work
// of that page alone (the page surface made, cleared and the 256 textures
// copied in through the same pixel operations), in the same run. Each
// round builds the model untimed with a UV scroll on every mesh, which
// keeps the build's own atlas step from taking them, then clears the
// scrolls and times the atlas step.
#include "bench/engine3d/BenchArchive.h"
#include "bench/engine3d/FaultCounter.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/VuzaEXReader.h"
#include "tools/cg/CGWriters.h"
#include "tools/model/POLSamples.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMeshes = 256;
constexpr int kEdge = 64;
// 16 x 16 textures of 64 x 64.
constexpr int kPage = 1024;

struct CAtlasModel {
    CAtlasModel() : pol(sealengine::WritePOLFile(modeltool::MakeAtlasModel(kMeshes), 1.0f))
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateDecodeCG();
        std::vector<obkpack::SPackEntry> entries;
        ISurfaceFactory* factory = GetSurfaceFactory();
        for (int i = 0; i < kMeshes; ++i) {
            ISurface* surface = factory->CreateColorOnly(kEdge, kEdge, 32);
            for (int y = 0; y < kEdge; ++y)
                surface->GetPixelAddress(0, y)[0] = static_cast<std::uint8_t>(i + y);
            textures.push_back(surface);
            entries.push_back({"atlas\\atlas" + std::to_string(i) + ".png.qnt", cgtool::WriteQNT(surface)});
        }
        factory->Release();
        archive = std::make_unique<bench::CBenchArchive>(entries, true);
        archive->manager->SetTextureCache(
            std::make_unique<sealengine::CGameTextureCache>(archive->manager.get()));
        auto* reader = new sealengine::CVuzaEXReader;
        definitions.Reset(reader);
        reader->Release();
        namespace keys = sealengine::keys;
        if (!reader->AddFromText("atlas", std::string(keys::kMeshSettings) + "\n* \"\"\n** " + keys::kUVScroll +
                                              " = [0.5, 0]\n"))
            std::abort();
        tree = reader->FindTree("atlas");
    }
    ~CAtlasModel()
    {
        for (ISurface* surface : textures)
            surface->Release();
    }

    std::vector<std::uint8_t> pol;
    std::vector<ISurface*> textures;
    std::unique_ptr<bench::CBenchArchive> archive;
    common::CCountedRef<sealengine::CVuzaEXReader> definitions;
    sealengine::SEXTree tree;
};

void AtlasMerel(benchmark::State& state)
{
    // A model of its own for each run: other cases in this program make and
    // drop the pictures' services it holds.
    const auto owned = std::make_unique<CAtlasModel>();
    CAtlasModel& model = *owned;
    sealengine::CModelResourceManager& manager = *model.archive->manager;
    bench::CFaultCounter faults(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto* data = new sealengine::CPolyData("atlas", manager.GetTextureCache(), nullptr);
        if (!data->Build(model.pol.data(), static_cast<int>(model.pol.size()), model.tree.tree, "atlas\\atlas.pol",
                         &manager, manager.GetSurfaceFactory(), manager.GetGraph(), false) ||
            data->GetMaterials().GetMaterials().size() != kMeshes)
            state.SkipWithError("the model did not build");
        for (const auto& mesh : data->GetMeshes())
            mesh->uvScroll = {0.0f, 0.0f};
        state.ResumeTiming();
        if (!data->CombineTextures(&manager, manager.GetSurfaceFactory(), manager.GetGraph()) ||
            data->GetMaterials().GetMaterials().size() != 1)
            state.SkipWithError("the model did not build its atlas");
        state.PauseTiming();
        data->Release();
        state.ResumeTiming();
    }
}

void AtlasReference(benchmark::State& state)
{
    const auto owned = std::make_unique<CAtlasModel>();
    CAtlasModel& model = *owned;
    ISurfaceFactory* factory = GetSurfaceFactory();
    IGraph* graph = graph::GetGraph();
    bench::CFaultCounter faults(state);
    for (auto _ : state) {
        ISurface* page = factory->CreateColorOnly(kPage, kPage, 32);
        graph->FillColorAlpha(page, 0, 0, kPage, kPage, 0, 0, 0, 0);
        for (int i = 0; i < kMeshes; ++i)
            graph->CopyWithAlpha(page, (i % 16) * kEdge, (i / 16) * kEdge, model.textures[static_cast<std::size_t>(i)],
                                 0, 0, kEdge, kEdge);
        benchmark::DoNotOptimize(page->GetPixelAddress(0, 0));
        page->Release();
    }
    factory->Release();
}

} // namespace

BENCHMARK(AtlasMerel)->Name("Atlas256/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(AtlasReference)->Name("Atlas256/reference")->Unit(benchmark::kMillisecond);
