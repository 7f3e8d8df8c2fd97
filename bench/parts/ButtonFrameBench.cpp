// A frame (the parts update and the enqueue of the sprites on the counting
// fake device) of 500 buttons that do not change, against the same frame
// of 500 plain parts showing the same three pictures: what the widget frame
// adds per frame is its cursor bookkeeping and the copy of a few
// properties to its child.
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIScene.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/SingleSurfaceSprite.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "tests/support/PartsFrameFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using partsengine::CGUIComponent;

constexpr int kParts = 500;

std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 1280;
    options.height = 720;
    options.widgets = true;
    return std::make_unique<testsupport::CPartsFrameFixture>(options);
}

// Part number's place in a grid of 200 x 30 buttons.
void Place(CGUIComponent* part, int i)
{
    part->SetPos(float(i % 6 * 210), float(i / 6 % 24 * 30));
}

void Buttons(benchmark::State& state)
{
    auto frame = MakeFrame();
    for (int i = 0; i < kParts; ++i) {
        CGUIComponent* part = frame->Engine().GetMainScenePart(10 + i);
        part->SetType(partsengine::CGUIButtonView::kKind, 1);
        Place(part, i);
    }
    frame->Update(16);
    for (auto _ : state)
        frame->Update(16);
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(Buttons)->Name("ButtonFrame500/merel")->Unit(benchmark::kMicrosecond);

void PlainParts(benchmark::State& state)
{
    auto frame = MakeFrame();
    // One button's three pictures, shown by every plain part.
    CGUIComponent* button = frame->Engine().GetMainScenePart(9);
    button->SetType(partsengine::CGUIButtonView::kKind, 1);
    frame->Update(16);
    auto& view = *static_cast<partsengine::CGUIButtonView*>(button->GetView());
    partsengine::CLLParts& pictures = view.GetMainChild()->GetPartsView()->GetLLParts();
    for (int i = 0; i < kParts; ++i) {
        CGUIComponent* part = frame->Engine().GetMainScenePart(10 + i);
        for (int look = 1; look <= 3; ++look) {
            auto* source = static_cast<partsengine::CSingleSurfaceSprite*>(pictures.GetSprite(look));
            auto* sprite = static_cast<partsengine::CCGSprite*>(part->EnsurePartsView()->GetLLParts().GetSprite(look));
            sprite->GetSpriteSurface().SetSurface(source->GetSpriteSurface().GetSurface());
        }
        part->EditModel().clickAllowed = true;
        Place(part, i);
    }
    frame->Engine().GetMainScene().GetStack().GetList().DeleteComponent(9);
    frame->Update(16);
    for (auto _ : state)
        frame->Update(16);
    state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(PlainParts)->Name("ButtonFrame500/reference")->Unit(benchmark::kMicrosecond);

} // namespace
