// The "VuzaEngine" library from a script against the same work done in
// C++, on a layer of the 3-D engine over the tests' frame fixture:
// - SetCameraPosition1e6: one million CALLHLL "VuzaEngine"
//   "SetCameraPosition" against the same lookups and stores from C++;
//   per_call is the whole loop over the calls (goal: a ratio of 10 or
//   less).
#include "bench/FrameScript.h"
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "host/mainsystem/ComponentSupplier.h"
#include "parts/core/GUIEngine.h"
#include "tests/support/PartsFrameFixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kCalls = 1000000;

// The frame components, the model engine and the 3-D engine with layer 0,
// made and dropped in the component list's order.
class CLayerFrame {
public:
    CLayerFrame()
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 64;
        options.height = 48;
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        m_supplier = new mainsystem::CComponentSupplier;
        m_ready = m_frame->IsStarted() && CreateZudodoModelEngine() && CreateVuzaEngineApp(m_supplier) &&
                  sealengine::GetApp()->CreateLayer() == 0 && sealengine::RegisterHLLLibrary();
    }
    ~CLayerFrame()
    {
        m_frame->RunObjects().ReleaseAll();
        DestroyPartsEngine();
        DestroyVuzaEngineApp();
        DestroyZudodoModelEngine();
        m_supplier->Release();
    }
    bool IsReady() const { return m_ready; }
    testsupport::CPartsFrameFixture& Frame() { return *m_frame; }

private:
    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    mainsystem::CComponentSupplier* m_supplier;
    bool m_ready = false;
};

using benchframe::ReportPer;

void BM_SetCameraPosition_Merel(benchmark::State& state)
{
    CLayerFrame layers;
    if (!layers.IsReady()) {
        state.SkipWithError("the layer did not start");
        return;
    }
    testsupport::SScriptProgram program;
    program.code = R"(main:
        PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
        PUSH 0 F_PUSH 1.0 F_PUSH 2.0 F_PUSH 3.0
        CALLHLL "VuzaEngine" "SetCameraPosition" void POP
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        RETURN
)";
    program.mainLocals = "int i";
    program.libraries = R"("system", "VuzaEngine")";
    benchframe::RunScript(state, layers.Frame(), program);
    ReportPer(state, "per_call", kCalls);
}

void BM_SetCameraPosition_Reference(benchmark::State& state)
{
    CLayerFrame layers;
    if (!layers.IsReady()) {
        state.SkipWithError("the layer did not start");
        return;
    }
    sealengine::CApp& app = *sealengine::GetApp();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            sealengine::CLayerScene* scene = app.GetScene(0);
            scene->Settings().camera.position = {1.0f, 2.0f, 3.0f};
            benchmark::DoNotOptimize(scene);
        }
    }
    ReportPer(state, "per_call", kCalls);
}

} // namespace

BENCHMARK(BM_SetCameraPosition_Merel)->Name("SetCameraPosition1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCameraPosition_Reference)->Name("SetCameraPosition1e6/reference")->Unit(benchmark::kMillisecond);
