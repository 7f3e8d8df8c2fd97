// One drawn update of a Flat emitter with 1,000 live particles (straight
// flights in random directions, scaled, turned and faded), queued into the
// sprite engine's list, against the parts engine's frame update of 1,000
// CG parts: every particle is worked out afresh each frame, which should
// cost no more than twice what a part costs.
#include "bench/parts/CGPartsReference.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatEmitterView.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatLayerGraphicView.h"
#include "parts/flat/FlatLayerView.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kParticles = 1000;
// 20 particles a frame living 50 frames: 1,000 alive from frame 49 on.
constexpr int kLife = 50;
constexpr int kFrames = 200;
constexpr int kShownFrame = 100;

common::CCountedRef<partsengine::CFlatData> MakeFlat()
{
    auto* picture = new testsupport::CTestSurface(16, 16);
    const flattool::Bytes png = cgtool::WritePNG(picture, 6, 8);
    picture->Release();
    partsengine::SFlatEmitterValues emitter;
    emitter.particleItem = "dot";
    emitter.particleCount = (kFrames - kLife + 1) * (kParticles / kLife);
    emitter.life = kLife;
    emitter.scale = {1.0f, 0.5f, 0.2f, 0.1f};
    emitter.scaleX = {1.0f, 0.0f, 1.0f, 0.0f};
    emitter.scaleY = {1.0f, 0.0f, 1.0f, 0.0f};
    emitter.speed = 3.0f;
    emitter.speedJitter = 30.0f;
    emitter.rotationZ = {0.0f, 180.0f, 90.0f, 180.0f};
    emitter.fadeOut = 10;
    emitter.randomSeed = 12345;
    flattool::SLayer layer;
    layer.name = "fx";
    layer.item = "e";
    layer.kind = partsengine::flatformat::kLayerGraphic;
    layer.frameCount = kFrames;
    partsengine::CFlatKeyDataGraphic key;
    key.positionX = 640.0f;
    key.positionY = 360.0f;
    layer.frames.assign(kFrames, {key});
    flattool::CFlatWriter writer;
    writer.Header({});
    writer.Library({flattool::TextureEntry("dot", png),
                    flattool::EmitterEntry("e", flattool::WriteEmitterPayload(emitter, 15))});
    writer.MainTimeLine({{layer}});
    return partsbench::LoadFlat(writer.GetBytes());
}

void EmitterUpdate(benchmark::State& state)
{
    auto frame = partsbench::MakeFrame();
    const auto flat = frame ? MakeFlat() : common::CCountedRef<partsengine::CFlatData>();
    if (!flat) {
        state.SkipWithError("the frame or the Flat did not start");
        return;
    }
    partsengine::CFlatLayerView view(nullptr, nullptr, nullptr, nullptr);
    view.SetData(flat.Get(), flat->GetMainTimeLine());
    const partsengine::CPartsModelBlender part;
    // Played up to the frame, so that the emitter has its history and its
    // particle slots.
    do
        view.Advance(false, part, true);
    while (view.GetCurrentFrame() < kShownFrame);
    ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
    for (auto _ : state) {
        list->Clear();
        view.Seek(kShownFrame);
        view.Advance(false, part, true);
        view.PutIntoDrawList();
    }
    const partsengine::CFlatEmitterView* emitter = view.GetGraphicViews().front()->GetEmitterView();
    if (!emitter || emitter->GetShownParticleCount() != kParticles || list->GetCount() != kParticles)
        state.SkipWithError("not every particle was queued");
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void PartsUpdate(benchmark::State& state)
{
    partsbench::UpdateCGParts(state, kParticles);
}

} // namespace

BENCHMARK(EmitterUpdate)->Name("FlatEmitter1000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(PartsUpdate)->Name("FlatEmitter1000/reference")->Unit(benchmark::kMicrosecond);
