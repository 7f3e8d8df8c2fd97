// A frame of a 10,000-item list box of 20 lines scrolled one wheel notch a
// frame through its items (the input step, the box's update and rebuild,
// the line texts laid out on a warm glyph cache, the enqueue on the
// counting fake device), against Dear ImGui laying out and drawing the same
// visible lines of 10,000 selectable items through its list clipper. Also
// the fill of the items, which must stay linear in their number.
#include "foundation/graphics/GraphEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/GUIScene.h"
#include "parts/widgets/listbox/GUIListBoxView.h"
#include "parts/widgets/scrollbar/GUIScrollbarView.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/PartsFrameFixture.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

namespace {

using partsengine::CGUIListBoxView;

constexpr int kItems = 10000;
constexpr int kLines = 20;
constexpr int kLineHeight = 16;
constexpr int kWidth = 240;

std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame()
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 1280;
    options.height = 720;
    options.text = true;
    options.widgets = true;
    return std::make_unique<testsupport::CPartsFrameFixture>(options);
}

CGUIListBoxView& MakeList(testsupport::CPartsFrameFixture& frame, int items)
{
    partsengine::CGUIComponent* part = frame.Engine().GetMainScenePart(10);
    part->SetType(CGUIListBoxView::kKind, 1);
    part->SetPos(10, 10);
    auto& list = *static_cast<CGUIListBoxView*>(part->GetView());
    list.GetModel().SetSize(kWidth, kLines * kLineHeight);
    list.GetModel().SetLineHeight(kLineHeight);
    for (int i = 0; i < items; ++i)
        list.GetModel().AddItem("item " + std::to_string(i));
    return list;
}

void ListBoxScroll(benchmark::State& state)
{
    auto frame = MakeFrame();
    frame->Engine().GetMainScene().GetStack().EnableInput();
    testsupport::CFakeInputEngine input{frame->MainSystem()};
    CGUIListBoxView& list = MakeList(*frame, kItems);
    input.MoveTo(50, 50);
    frame->Update(16);
    // One pass warms the glyph cache with every digit.
    input.wheelBackward = 1;
    const int range = kItems - kLines;
    for (int i = 0; i < 20; ++i)
        frame->Update(16);
    IGraphEngine* graphics = frame->MainSystem().graphEngine;
    partsengine::CGUIMessageList& messages = frame->Engine().GetMainScene().GetMessages();
    for (auto _ : state) {
        frame->Update(16);
        // What the drawn frame's start does: the textures of the lines that
        // left the view go. Without it every texture ever made stays, and
        // the growing heap is what gets measured.
        graphics->CollectUnusedResources();
        // And the script's frame takes the messages the box sent (the
        // wheel's): left in the queue, they would pile up as long as the
        // case runs, and the heap growing under them is what gets measured.
        messages.Clear(partsengine::CGUIMessageList::EList::Queue);
        // At the end the box jumps back to the top, out of the wheel's way.
        if (list.GetModel().GetScrollPosition() >= range)
            list.SetScrollPosition(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ListBoxScroll)->Name("ListBoxScroll10000/merel")->Unit(benchmark::kMicrosecond);

void ImGuiListScroll(benchmark::State& state)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::string label;
    float scroll = 0;
    bool first = true;
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(kWidth, kLines * ImGui::GetTextLineHeightWithSpacing()));
        ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoDecoration);
        if (!first)
            ImGui::SetScrollY(scroll);
        first = false;
        ImGuiListClipper clipper;
        clipper.Begin(kItems);
        while (clipper.Step())
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                label = "item " + std::to_string(i);
                ImGui::Selectable(label.c_str(), i == 5);
            }
        // A notch: three lines, back to the top at the end.
        scroll = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() ? 0
                                                               : scroll + 3 * ImGui::GetTextLineHeightWithSpacing();
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    for (int i = 0; i < 20; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations());
    ImGui::DestroyContext();
}
BENCHMARK(ImGuiListScroll)->Name("ListBoxScroll10000/reference")->Unit(benchmark::kMicrosecond);

// The box filled with n items and brought on screen once.
void ListBoxFill(benchmark::State& state)
{
    auto frame = MakeFrame();
    for (auto _ : state) {
        CGUIListBoxView& list = MakeList(*frame, int(state.range(0)));
        frame->Update(16);
        state.PauseTiming();
        list.GetModel().ClearItems();
        frame->Update(16);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ListBoxFill)->Name("ListBoxFill")->RangeMultiplier(10)->Range(100, 10000)->Complexity()->Unit(benchmark::kMicrosecond);

} // namespace
