// A frame of a text part showing a 20-character counter at 32 pixels whose
// digits change every frame (laid out, updated, drawn on the GL device and
// read back), in a new colour every frame, against the same counter held in
// one colour: what a look change costs a frame (its characters rendered
// anew, copied into free room of a glyph page, and the page's texture
// given the rows written).
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/sprites/text/TextSprite.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/TestSurface.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 48;

void CounterFrames(benchmark::State& state, bool newColour)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.gl = true;
    options.text = true;
    testsupport::CPartsFrameFixture frame(options);
    if (!frame.IsStarted()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    partsengine::CGUIComponent* part = frame.Engine().GetMainScene().GetComponent(3);
    auto* text = static_cast<partsengine::CTextSprite*>(
        part->EnsurePartsView()->GetLLParts().SetSpriteType(partsengine::kSpriteText, 1));
    text->SetFontSize(32);
    part->SetPos(4, 4);
    testsupport::CTestSurface picture(kWidth, kHeight);
    int frameNumber = 0;
    const auto step = [&] {
        char counter[32];
        std::snprintf(counter, sizeof counter, "Counter %012d", frameNumber * 7919);
        text->SetText(counter);
        // Never the same colour twice.
        if (newColour)
            text->SetFontColor(frameNumber & 0xFF, frameNumber >> 8 & 0xFF, frameNumber >> 16 & 0xFF);
        frame.Update(16);
        frame.Draw(picture);
        ++frameNumber;
    };
    // Every digit of the one colour is known, and every page has been made.
    for (int i = 0; i < 300; ++i)
        step();
    for (auto _ : state)
        step();
    state.SetItemsProcessed(state.iterations());
}

void NewColour(benchmark::State& state) { CounterFrames(state, true); }
void OneColour(benchmark::State& state) { CounterFrames(state, false); }

} // namespace

BENCHMARK(NewColour)->Name("TextNewColourFrame/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(OneColour)->Name("TextNewColourFrame/reference")->Unit(benchmark::kMicrosecond);
