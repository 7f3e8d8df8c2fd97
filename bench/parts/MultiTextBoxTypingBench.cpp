// One character typed a frame into a focused multi-line text box holding
// about 2,000 characters (the input method's text taken at the caret, the
// box's update and layout, the text laid out on a warm glyph cache, the
// enqueue on the counting fake device), against a text sprite laying out
// the same text with the character added each frame.
#include "foundation/common/InterfaceIds.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "host/mainwindow/InputString.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxView.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/PartsFrameFixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using partsengine::CGUIMultiTextBoxView;

// The box starts this many characters short of its 2,000 and is filled
// again from the start once they are typed.
constexpr int kTyped = 100;
constexpr int kFull = 2000;

// Kana, kanji and letters in turn, a line break every 40 characters.
std::string StartText()
{
    std::string text;
    for (int i = 0; i < kFull - kTyped; ++i) {
        if (i % 40 == 39)
            text += "\n";
        else if (i % 3 == 0)
            text += char('a' + i % 26);
        else if (i % 3 == 1)
            text += std::string{char(0x82), char(0x9F + i % 80)};
        else
            text += std::string{char(0x88 + i % 20), char(0x9F + i % 90)};
    }
    return text;
}

std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 1280;
    options.height = 720;
    options.text = true;
    options.widgets = true;
    return std::make_unique<testsupport::CPartsFrameFixture>(options);
}

void MultiTextBoxTyping(benchmark::State& state)
{
    // Made before the frame and gone after it: the box ends its input on
    // it when the parts go.
    mainwindow::CInputString inputString;
    auto frame = MakeFrame();
    frame->MainSystem().provided.push_back({IID_IInputString, static_cast<IInputString*>(&inputString)});
    frame->Engine().GetMainScene().GetStack().EnableInput();
    testsupport::CFakeInputEngine input{frame->MainSystem()};
    partsengine::CGUIComponent* part = frame->Engine().GetMainScenePart(10);
    part->SetType(CGUIMultiTextBoxView::kKind, 1);
    part->SetPos(10, 10);
    auto& box = *static_cast<CGUIMultiTextBoxView*>(part->GetView());
    box.GetModel().SetSize(640, 640);
    const std::string start = StartText();
    box.GetModel().SetText(start);
    frame->Update(16);
    part->GetView()->SetFocused(true);
    // One pass warms the glyph cache with the typed letters.
    for (int i = 0; i < 30; ++i) {
        inputString.AppendText("x");
        frame->Update(16);
    }
    box.GetModel().SetText(start);
    int typed = 0;
    for (auto _ : state) {
        if (typed == kTyped) {
            box.GetModel().SetText(start);
            typed = 0;
        }
        inputString.AppendText("x");
        frame->Update(16);
        ++typed;
    }
    if (box.GetModel().GetText().size() <= start.size())
        state.SkipWithError("the typed text did not land");
    state.SetItemsProcessed(state.iterations());
    part->GetView()->SetFocused(false);
    frame->Update(16);
}
BENCHMARK(MultiTextBoxTyping)->Name("MultiTextBoxTyping2000/merel")->Unit(benchmark::kMicrosecond);

void TextSpriteTyping(benchmark::State& state)
{
    auto frame = MakeFrame();
    partsengine::CPartsModelBlender blender;
    blender.ApplyModel(partsengine::SPartsModelValues());
    auto* sprite = new partsengine::CTextSprite;
    sprite->SetDashJoining(false);
    const std::string start = StartText();
    std::string text = start;
    for (int i = 0; i < 30; ++i) {
        text += "x";
        sprite->SetText(text);
        sprite->ApplyBlender(blender);
    }
    text = start;
    int typed = 0;
    for (auto _ : state) {
        if (typed == kTyped) {
            text = start;
            typed = 0;
        }
        text += "x";
        sprite->SetText(text);
        sprite->ApplyBlender(blender);
        benchmark::DoNotOptimize(sprite->GetWidth());
        ++typed;
    }
    state.SetItemsProcessed(state.iterations());
    sprite->Release();
}
BENCHMARK(TextSpriteTyping)->Name("MultiTextBoxTyping2000/reference")->Unit(benchmark::kMicrosecond);

} // namespace
