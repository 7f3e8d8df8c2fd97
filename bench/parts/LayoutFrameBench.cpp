// A frame (the parts update with its layout, and the enqueue of the sprites
// on the counting fake device) of a column of 50 rows of 10 buttons, half
// of them with CG looks, that wraps into a second column at 700 pixels,
// against Dear ImGui laying out and drawing 500 buttons wrapped 10 to a
// line. The boxes' sizes are asked by their parents and by the draw pass;
// within the update each is worked out once.
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/layoutbox/GUILayoutBoxView.h"
#include "tests/parts/core/SolidPicture.h"
#include "tests/support/PartsFrameFixture.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

namespace {

using partsengine::CGUIComponent;

// Measures a steady frame of 500 buttons placed by nested layout boxes, and the same number of
// equally large buttons placed by Dear ImGui. LayoutFrame builds one outer box, fifty row boxes
// inside it and ten buttons in each row, once, and then only updates; ImGuiLayoutFrame submits
// every button again in each frame. Both run one frame before the timing starts, so first-time
// work stays out of the result.
constexpr int kRows = 50;
constexpr int kPerRow = 10;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 24;

std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 1280;
    options.height = 720;
    options.widgets = true;
    // Makes one archive entry, a picture of the button's size named "B" plus a state's suffix. The
    // buttons later ask for "B" alone, so the names here and there must agree.
    const auto look = [](const char* suffix, std::uint8_t grey) {
        return std::pair{std::string("B") + suffix, partstest::SolidPicture(kButtonWidth, kButtonHeight, grey, grey, 90)};
    };
    options.cgs = {look(partsengine::kSuffixNormal, 120), look(partsengine::kSuffixOnCursor, 160),
                   look(partsengine::kSuffixDown, 80)};
    return std::make_unique<testsupport::CPartsFrameFixture>(options);
}

// Turns the numbered part into a layout box and returns its model for further settings. A parent
// of 0 makes a box without an owner.
partsengine::CGUILayoutBoxModel& MakeBox(testsupport::CPartsFrameFixture& frame, int number, int parent)
{
    CGUIComponent* part = frame.Engine().GetMainScenePart(number);
    part->SetType(partsengine::CGUILayoutBoxView::kKind, 1);
    if (parent != 0) {
        CGUIComponent* owner = frame.Engine().GetMainScenePart(parent);
        // The child is entered in two places, the tree of parts and the parent model's own list of
        // child numbers; the buttons below are added the same way.
        owner->GetTreeUnit().AddChild(number);
        owner->EditModel().AppendChildNumber(number);
    }
    return static_cast<partsengine::CGUILayoutBoxView*>(part->GetView())->GetModel();
}

void LayoutFrame(benchmark::State& state)
{
    auto frame = MakeFrame();
    partsengine::CGUILayoutBoxModel& column = MakeBox(*frame, 10, 0);
    column.SetLayoutType(1);
    // Fifty rows of 24 pixels need 1200 before any padding, so the limit of 700 forces a wrap.
    column.SetWrap(true, 700.0f);
    column.SetPadding({4, 4, 4, 4});
    frame->Engine().GetMainScenePart(10)->SetPos(8, 8);
    // The numbers must not overlap: the column is 10, the rows are 20 to 69 and the buttons 100 to
    // 599. More than 80 rows would run into the buttons.
    int number = 100;
    for (int row = 0; row < kRows; ++row) {
        const int rowNumber = 20 + row;
        MakeBox(*frame, rowNumber, 10).SetLayoutType(2);
        for (int i = 0; i < kPerRow; ++i, ++number) {
            CGUIComponent* part = frame->Engine().GetMainScenePart(number);
            part->SetType(partsengine::CGUIButtonView::kKind, 1);
            auto& button = static_cast<partsengine::CGUIButtonView*>(part->GetView())->GetModel();
            button.SetSize(kButtonWidth, kButtonHeight);
            // Each row starts at an even number, so five of its ten buttons get the pictures.
            if (number % 2 == 0)
                button.SetCGName("B");
            CGUIComponent* owner = frame->Engine().GetMainScenePart(rowNumber);
            owner->GetTreeUnit().AddChild(number);
            owner->EditModel().AppendChildNumber(number);
        }
    }
    frame->Update(16);
    for (auto _ : state)
        frame->Update(16);
    state.SetItemsProcessed(state.iterations() * kRows * kPerRow);
}
BENCHMARK(LayoutFrame)->Name("LayoutFrame500/merel")->Unit(benchmark::kMicrosecond);

void ImGuiLayoutFrame(benchmark::State& state)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    // Without a file name ImGui neither reads nor writes its settings file.
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the font atlas, which has to exist before the first NewFrame;
    // no rendering backend does it here. The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::string label;
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowSize(ImVec2(1264, 704));
        ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kRows * kPerRow; ++i) {
            // Every button but the first of ten stays on the line: button 10 starts the second
            // line, 11 to 19 follow it.
            if (i % kPerRow != 0)
                ImGui::SameLine();
            // ImGui derives a button's identity from its label, so the running number keeps the
            // 500 apart.
            label = std::to_string(i);
            ImGui::Button(label.c_str(), ImVec2(kButtonWidth, kButtonHeight));
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kRows * kPerRow);
    ImGui::DestroyContext();
}
BENCHMARK(ImGuiLayoutFrame)->Name("LayoutFrame500/reference")->Unit(benchmark::kMicrosecond);

} // namespace
