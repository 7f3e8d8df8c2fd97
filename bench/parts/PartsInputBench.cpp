// One input step of a layer over 2,000 plain parts that take input, with
// the cursor moving every frame (collecting the workers, the hit walk from
// the top down, the cursor updates), against the bare point-in-quad test
// over the same 2,000 quads.
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIInputController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/ZSortData.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "tests/support/FakeInputEngine.h"
#include "tests/support/FakeMainSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace partsengine;

constexpr int kParts = 2000;
constexpr int kColumns = 50;
constexpr int kSize = 20;

// 2,000 parts of 20 x 20 pixels in a grid of 50 columns, the later ones on
// top, each hit through its rectangle as the engine tests it.
class CInputLayer {
public:
    CInputLayer()
    {
        m_system.viewWidth = 1280;
        m_system.viewHeight = 720;
        m_auxiliary = new CGUIComponent(1, nullptr, nullptr, nullptr);
        m_controller = std::make_unique<CGUIInputController>(m_auxiliary);
        for (int i = 0; i < kParts; ++i) {
            CGUIComponent* part = new CGUIComponent(10 + i, nullptr, nullptr, nullptr);
            CSprite* sprite = part->EnsurePartsView()->EnsureSprite(kSpriteRectangleDetection, 1);
            static_cast<CRectangleDetectionSprite*>(sprite)->SetRectangle(kSize, kSize);
            part->EditModel().clickAllowed = true;
            part->SetPos(float(i % kColumns * (kSize + 5)), float(i / kColumns * 18));
            part->Update(0, 0, CPartsModelBlender(), 0, 0);
            part->GetZSortData().UpdateFrom(0, part->GetBlender());
            m_parts.push_back(part);
            m_records.push_back(&part->GetZSortData());
            const float x = float(i % kColumns * (kSize + 5));
            const float y = float(i / kColumns * 18);
            m_quads.push_back({SScreenPoint{x, y}, SScreenPoint{x + kSize, y}, SScreenPoint{x, y + kSize},
                               SScreenPoint{x + kSize, y + kSize}});
        }
        m_controller->Activate();
    }
    ~CInputLayer()
    {
        m_controller.reset();
        for (CGUIComponent* part : m_parts)
            part->Release();
        m_auxiliary->Release();
    }

    // The cursor's place in frame n: across the grid and back.
    void MoveCursor(int n)
    {
        m_input.MoveTo(n * 7 % 1250, n * 3 % 720);
    }
    void Step() { m_controller->Update(16, m_records); }
    const std::vector<std::array<SScreenPoint, 4>>& Quads() const { return m_quads; }
    testsupport::CFakeInputEngine& Input() { return m_input; }

private:
    testsupport::CFakeMainSystem m_system;
    testsupport::CFakeInputEngine m_input{m_system};
    CGUIComponent* m_auxiliary = nullptr;
    std::unique_ptr<CGUIInputController> m_controller;
    std::vector<CGUIComponent*> m_parts;
    std::vector<CZSortData*> m_records;
    std::vector<std::array<SScreenPoint, 4>> m_quads;
};

void InputStepMerel(benchmark::State& state)
{
    CInputLayer layer;
    int n = 0;
    for (auto _ : state) {
        layer.MoveCursor(++n);
        layer.Step();
    }
}

void InputStepReference(benchmark::State& state)
{
    CInputLayer layer;
    int n = 0;
    for (auto _ : state) {
        layer.MoveCursor(++n);
        const float x = float(layer.Input().cursorX);
        const float y = float(layer.Input().cursorY);
        int hits = 0;
        for (const auto& quad : layer.Quads()) {
            const SScreenPoint corners[4] = {quad[0], quad[1], quad[2], quad[3]};
            hits += IsPointInQuad(x, y, corners) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(InputStepMerel)->Name("InputStep2000/merel")->Unit(benchmark::kMicrosecond);
BENCHMARK(InputStepReference)->Name("InputStep2000/reference")->Unit(benchmark::kMicrosecond);

} // namespace
