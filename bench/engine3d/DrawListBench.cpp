// Building a frame's draw list: 2,000 shown objects of 4 meshes over 20
// models, one mesh in ten translucent, collected from their mesh sets,
// batched with instancing and sorted, against a std::stable_sort of the
// same meshes by keys computed beforehand, in the same run. Each iteration
// is one frame's list.
#include "bench/engine3d/BenchArchive.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/DrawList.h"
#include "engine3d/scene/MeshSet.h"
#include "tests/support/FakeDeviceEngine.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/POLSamples.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int kModels = 20;
constexpr int kMeshes = 4;
constexpr int kObjects = 2000;

std::string ModelName(int model)
{
    return "m" + std::to_string(model);
}

std::vector<obkpack::SPackEntry> Entries()
{
    std::vector<obkpack::SPackEntry> entries;
    for (int m = 0; m < kModels; ++m) {
        sealengine::SPOLFile file;
        file.materials = {sealengine::SPOLMaterial{"m", false, {}, {}}};
        for (int k = 0; k < kMeshes; ++k) {
            sealengine::SPOLFileObject object;
            object.name = "mesh" + std::to_string(k);
            object.uv1 = {{0.5f, 0.5f}};
            const auto x = static_cast<float>(k);
            modeltool::AddFace(object, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1});
            modeltool::AddFace(object, {x + 1, 0, 0}, {x + 1, 0, 1}, {x, 0, 1});
            file.objects.push_back(object);
        }
        const std::string name = ModelName(m);
        entries.push_back({name + "\\" + name + ".pol.zlb",
                           modeltool::WriteZlbContainer(sealengine::WritePOLFile(file, 1.0f))});
    }
    return entries;
}

// The models' lists with their buffers on the counting device, and the
// objects showing them; every tenth mesh is translucent, at its own depth.
struct SScene {
    SScene()
    {
        if (!engine)
            std::abort();
        for (int m = 0; m < kModels; ++m) {
            common::CCountedRef<sealengine::CPolyData> model = archive.manager->GetPolyData(ModelName(m), false);
            if (!model)
                std::abort();
            auto* list = new sealengine::CConstMeshList(model->GetKey(), nullptr);
            if (!list->Build(*model.Get(), false, &textures) || !list->CreateVertexBuffer(*model.Get(), false, false, *engine) ||
                !list->CreateIndexBuffer(*engine))
                std::abort();
            lists.emplace_back(list);
            list->Release();
        }
        owners.resize(kObjects);
        sets.resize(kObjects);
        int mesh = 0;
        for (int i = 0; i < kObjects; ++i) {
            // Objects of one model are not next to each other.
            if (!sets[i].Build(owners[i], *lists[(i * 7) % kModels].Get()))
                std::abort();
            for (const auto& shown : sets[i].GetMeshes()) {
                shown->alpha = mesh % 10 == 9 ? 0.5f : 1.0f;
                shown->depth = static_cast<float>((mesh * 7919) % 1000) * 0.01f;
                ++mesh;
            }
        }
    }
    ~SScene()
    {
        sets.clear();
        lists.clear();
    }
    SScene(const SScene&) = delete;
    SScene& operator=(const SScene&) = delete;

    bench::CBenchArchive archive{Entries()};
    testsupport::CFakeDeviceEngine device{"MerelDrawListBench"};
    graphengined3d11::CGraphEngine* engine = device.engine;
    sealengine::CSurfaceTextureCache textures;
    std::vector<common::CCountedRef<sealengine::CConstMeshList>> lists;
    std::deque<sealengine::SObjectDrawState> owners;
    std::deque<sealengine::CMeshSet> sets;
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

void BuildMerel(benchmark::State& state)
{
    SScene& scene = Scene();
    sealengine::DrawList list;
    for (auto _ : state) {
        list.Clear();
        for (sealengine::CMeshSet& set : scene.sets)
            set.SortIntoDrawLists(list, list);
        list.Finish(true);
        list.Sort();
        benchmark::DoNotOptimize(list.GetSingles().data());
        benchmark::DoNotOptimize(list.GetBatches().data());
    }
}

// What each mesh sorts by, read before the timing: opaque ones by part,
// translucent ones after them, farthest first.
struct SKey {
    bool translucent;
    std::uintptr_t part;
    float depth;
    const sealengine::CMesh* mesh;
};

void BuildReference(benchmark::State& state)
{
    SScene& scene = Scene();
    std::vector<SKey> keys;
    for (const sealengine::CMeshSet& set : scene.sets)
        for (const auto& mesh : set.GetMeshes())
            keys.push_back({mesh->IsTranslucent(), reinterpret_cast<std::uintptr_t>(&mesh->GetPart()), mesh->depth,
                            mesh.get()});
    std::vector<SKey> sorted;
    for (auto _ : state) {
        sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end(), [](const SKey& a, const SKey& b) {
            if (a.translucent != b.translucent)
                return !a.translucent;
            if (a.translucent)
                return a.depth > b.depth;
            return a.part < b.part;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}

} // namespace

BENCHMARK(BuildMerel)->Name("DrawListBuild/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildReference)->Name("DrawListBuild/reference")->Unit(benchmark::kMicrosecond);
