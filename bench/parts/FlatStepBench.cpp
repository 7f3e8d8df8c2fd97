// One drawn step of a Flat of 1,000 graphic layers (atlas pictures, one key
// each) with its queueing into the sprite engine's list, against the parts
// engine's frame update of 1,000 CG parts at the same places: both fold a
// transform and colours per picture and queue it, so the Flat should be no
// slower.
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

float PlaceX(int i) { return float((i * 37) % 1200); }
float PlaceY(int i) { return float((i * 53) % 680); }

// The frame components on a 1280 x 720 view with "cg" (32 x 32) in the
// archive.
std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 1280;
    options.height = 720;
    auto* picture = new testsupport::CTestSurface(32, 32);
    options.cgs.emplace_back("cg", cgtool::WriteQNT(picture));
    picture->Release();
    auto frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
    return frame->IsStarted() ? std::move(frame) : nullptr;
}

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
        key.positionX = PlaceX(i + 1);
        key.positionY = PlaceY(i + 1);
        layer.frames.push_back({key});
    }
    flattool::CFlatWriter writer;
    writer.Header({});
    writer.Atlases({atlas});
    writer.MainTimeLine(timeLine);
    auto flat = common::CCountedRef<partsengine::CFlatData>::Attach(new partsengine::CFlatData);
    const auto& bytes = writer.GetBytes();
    if (!flat->Load(bytes.data(), static_cast<int>(bytes.size())))
        return {};
    return flat;
}

void FlatStep(benchmark::State& state)
{
    auto frame = MakeFrame();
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
    auto frame = MakeFrame();
    if (!frame) {
        state.SkipWithError("the frame did not start");
        return;
    }
    partsengine::CGUIControllerStack& stack = frame->Engine().GetMainScene().GetStack();
    for (int number = 1; number <= kPictures; ++number) {
        stack.GetPartsView(number)->SetCG("cg", 0, 1);
        frame->Engine().GetMainScenePart(number)->SetPos(PlaceX(number), PlaceY(number));
    }
    for (auto _ : state)
        frame->Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    if (ririduri::GetCurrentDrawList()->GetCount() != kPictures)
        state.SkipWithError("not every part was queued");
    state.SetItemsProcessed(state.iterations() * kPictures);
}

} // namespace

BENCHMARK(FlatStep)->Name("FlatStep1000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(PartsUpdate)->Name("FlatStep1000/reference")->Unit(benchmark::kMicrosecond);
