// One drawn step of a Flat of 1,000 graphic layers (atlas pictures, one key
// each) with its queueing into the sprite engine's list, against the parts
// engine's frame update of 1,000 CG parts at the same places: both fold a
// transform and colours per picture and queue it, so the Flat should be no
// slower.
#include "bench/parts/CGPartsReference.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatLayerView.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"
#include "tools/flat/FlatWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kPictures = 1000;
constexpr int kPieces = 40;

// 1,000 layers over 40 pieces of 32 x 32 in one atlas, each layer one key at
// frame 0.
common::CCountedRef<partsengine::CFlatData> MakeFlat()
{
    auto* atlasPicture = new testsupport::CTestSurface(256, 160);
    flattool::SAtlas atlas{cgtool::WritePNG(atlasPicture, 6, 8), {}};
    atlasPicture->Release();
    for (int piece = 0; piece < kPieces; ++piece)
        atlas.pieces.push_back({"piece" + std::to_string(piece), piece % 8 * 32, piece / 8 * 32, 32, 32});
    flattool::STimeLine timeLine;
    for (int i = 0; i < kPictures; ++i) {
        flattool::SLayer& layer = timeLine.layers.emplace_back();
        layer.name = "layer" + std::to_string(i);
        layer.item = "piece" + std::to_string(i % kPieces);
        layer.kind = partsengine::flatformat::kLayerGraphic;
        layer.frameCount = 1;
        partsengine::CFlatKeyDataGraphic key;
        key.positionX = partsbench::PlaceX(i + 1);
        key.positionY = partsbench::PlaceY(i + 1);
        layer.frames.push_back({key});
    }
    flattool::CFlatWriter writer;
    writer.Header({});
    writer.Atlases({atlas});
    writer.MainTimeLine(timeLine);
    return partsbench::LoadFlat(writer.GetBytes());
}

void FlatStep(benchmark::State& state)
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
    ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList();
    for (auto _ : state) {
        // The parts update empties the list before it queues; so does this.
        list->Clear();
        view.Advance(false, part, true);
        view.PutIntoDrawList();
    }
    if (list->GetCount() != kPictures)
        state.SkipWithError("not every picture was queued");
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void PartsUpdate(benchmark::State& state)
{
    partsbench::UpdateCGParts(state, kPictures);
}

} // namespace

BENCHMARK(FlatStep)->Name("FlatStep1000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(PartsUpdate)->Name("FlatStep1000/reference")->Unit(benchmark::kMicrosecond);
