// The CPU side of a frame of 2,000 sprites: the sprite engine's build
// (vertices of every sprite into the pooled buffer; textures already made)
// and its draw walk (batches of equal state) on the counting device, against
// Dear ImGui's draw list building the same textured quads (AddImage, one
// command per run of one texture).
#include "bench/graphics/BenchSurface.h"
#include "foundation/common/InterfaceIds.h"
#include "graphics/graphengined3d11/GraphEngine.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "platform/Window.h"
#include "tests/support/FakeGpuDevice.h"
#include "tests/support/FakeMainSystem.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSprites = 2000;
constexpr int kSurfaces = 8;
// Neighbouring sprites share a picture in runs of this many.
constexpr int kRun = 25;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kSide = 64;

class CSettings final : public IDXOption {
public:
    int GetOption(int) override { return 0; }
};

// Where sprite i stands on the view.
ImVec2 Position(int i)
{
    return {float((i * 37) % (kViewWidth - kSide)), float((i * 53) % (kViewHeight - kSide))};
}

// The sprite engine started on a fake main system whose window hands out an
// engine on the counting device, with the sprites listed and their textures
// made by a first frame.
struct SBench {
    SBench()
    {
        platform::RegisterWindowClass("MerelSpriteBench", platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = "MerelSpriteBench";
        create.width = 64;
        create.height = 64;
        window = platform::CreateHostWindow(create);
        engine = new graphengined3d11::CGraphEngine({kViewWidth, kViewHeight}, {kViewWidth, kViewHeight}, window,
                                                    nullptr, &settings, false,
                                                    std::make_unique<testsupport::CFakeGpuDevice>(record));
        if (!window || !engine->CreateIfNeeded())
            std::abort();
        mainSystem.graphEngine = engine;
        mainSystem.viewWidth = kViewWidth;
        mainSystem.viewHeight = kViewHeight;
        CreateSpriteEngine();
        if (!StartSpriteEngine() || !ririduri::GetCurrentDrawList())
            std::abort();
        for (int i = 0; i < kSurfaces; ++i)
            surfaces.push_back(std::make_unique<benchsupport::CBenchSurface>(kSide, kSide, [](std::size_t) {
                return std::uint8_t(0x80);
            }));
        for (int i = 0; i < kSprites; ++i) {
            auto* sprite = new ririduri::CSprite();
            sprite->viewSize = {kViewWidth, kViewHeight};
            const ImVec2 p = Position(i);
            for (int c = 0; c < 4; ++c) {
                const float x = p.x + float(c % 2 ? kSide : 0);
                const float y = p.y + float(c / 2 ? kSide : 0);
                sprite->corners[c] = {x / (kViewWidth / 2.0f), -y / (kViewHeight / 2.0f), 0.0f, 1.0f};
                sprite->texCoords[c] = {float(c % 2 ? kSide : 0), float(c / 2 ? kSide : 0)};
            }
            sprite->SetSurface(surfaces[(i / kRun) % kSurfaces].get());
            ririduri::GetCurrentDrawList()->Append(sprite);
            sprite->Release();
        }
        if (!Frame())
            std::abort();
    }

    ~SBench()
    {
        DestroySpriteEngine();
        engine->Release();
        platform::DestroyHostWindow(window);
    }
    SBench(const SBench&) = delete;
    SBench& operator=(const SBench&) = delete;

    bool Frame()
    {
        // The device keeps every draw; one frame's are enough.
        record.draws.clear();
        return ririduri::GetSpriteEngine()->FrameUpdate() == 1 && engine->BeginFrame() &&
               engine->SetBackBufferTarget() && engine->DrawPlugins() && engine->EndFrame();
    }

    testsupport::CFakeMainSystem mainSystem;
    testsupport::CFakeGpuDevice::SRecord record;
    CSettings settings;
    std::vector<std::unique_ptr<benchsupport::CBenchSurface>> surfaces;
    platform::WindowHandle window = nullptr;
    graphengined3d11::CGraphEngine* engine = nullptr;
};

SBench& Bench()
{
    static SBench bench;
    return bench;
}

void SpriteFrame_merel(benchmark::State& state)
{
    SBench& bench = Bench();
    for (auto _ : state) {
        if (!bench.Frame())
            state.SkipWithError("the frame failed");
    }
}

void SpriteFrame_reference(benchmark::State& state)
{
    ImDrawListSharedData shared;
    shared.ClipRectFullscreen = {0, 0, float(kViewWidth), float(kViewHeight)};
    ImDrawList list(&shared);
    int textures[kSurfaces] = {};
    for (auto _ : state) {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        for (int i = 0; i < kSprites; ++i) {
            const ImVec2 p = Position(i);
            list.AddImage(&textures[(i / kRun) % kSurfaces], p, {p.x + kSide, p.y + kSide});
        }
        benchmark::DoNotOptimize(list.CmdBuffer.Data);
    }
    list._ClearFreeMemory();
}

} // namespace

BENCHMARK(SpriteFrame_merel)->Name("SpriteFrame2000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(SpriteFrame_reference)->Name("SpriteFrame2000/reference")->Unit(benchmark::kMicrosecond);
