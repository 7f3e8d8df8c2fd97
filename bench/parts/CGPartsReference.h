#pragma once

#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/flat/FlatData.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

// The reference the Flat benchmarks measure against: the parts engine's
// frame update of plain CG parts, each folding a transform and colours for
// its picture and queueing it, as a Flat's pictures and particles do.
namespace partsbench {

inline float PlaceX(int i) { return float((i * 37) % 1200); }
inline float PlaceY(int i) { return float((i * 53) % 680); }

// The frame components on a 1280 x 720 view with "cg" (32 x 32) in the
// archive; null when they do not start.
inline std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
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

// A Flat read from the bytes; null when they do not load.
inline common::CCountedRef<partsengine::CFlatData> LoadFlat(const std::vector<std::uint8_t>& bytes)
{
    auto flat = common::CCountedRef<partsengine::CFlatData>::Attach(new partsengine::CFlatData);
    if (!flat->Load(bytes.data(), static_cast<int>(bytes.size())))
        return {};
    return flat;
}

// UpdateParts of that many CG parts scattered over the view.
inline void UpdateCGParts(benchmark::State& state, int count)
{
    auto frame = MakeFrame();
    if (!frame) {
        state.SkipWithError("the frame did not start");
        return;
    }
    partsengine::CGUIControllerStack& stack = frame->Engine().GetMainScene().GetStack();
    for (int number = 1; number <= count; ++number) {
        stack.GetPartsView(number)->SetCG("cg", 0, 1);
        frame->Engine().GetMainScenePart(number)->SetPos(PlaceX(number), PlaceY(number));
    }
    for (auto _ : state)
        frame->Engine().UpdateParts(16, 16, false, 1.0f, 1.0f);
    if (ririduri::GetCurrentDrawList()->GetCount() != static_cast<std::size_t>(count))
        state.SkipWithError("not every part was queued");
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace partsbench
