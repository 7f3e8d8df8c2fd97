// The "VuzaEngine" library from a script against the same work done in
// C++, on a layer of the 3-D engine over the tests' frame fixture:
// - SetCameraPosition1e6: one million CALLHLL "VuzaEngine"
//   "SetCameraPosition" against the same lookups and stores from C++;
//   per_call is the whole loop over the calls (goal: a ratio of 10 or
//   less).
// - SetInstancePos1e6: one million CALLHLL "VuzaEngine" "SetInstancePos"
//   spread over 100 instances against the same calls from C++; per_call as
//   above (goal: a ratio of 10 or less).
// - InstanceFrame200: 100 frames of a script that places and turns 200
//   instances (functions 13 and 15) and steps the model engine
//   ("ZudodoModelEngine" function 0), against the same frames from C++;
//   per_frame is the time of one frame (goal: a ratio of 1.3 or less).
#include "bench/FrameScript.h"
#include "bench/engine3d/LayerFrame.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/scene/Instance.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kCalls = 1000000;
constexpr int kInstances = 100;
constexpr int kFrameInstances = 200;
constexpr int kFrames = 100;

// Layer 0 over the frame components on the counting device.
class CLayerFrame : public benchlayer::CLayerFrame {
public:
    CLayerFrame() : benchlayer::CLayerFrame(Options()) {}

    // count empty model instances in layer 0, numbered from 0.
    bool AddInstances(int count)
    {
        for (int i = 0; i < count; ++i) {
            sealengine::CLayerScene& scene = Scene();
            const std::int32_t number = scene.GetInstances().Create(&scene.GetDetection());
            if (number != i)
                return false;
            scene.GetInstances().Get(number)->SetType(sealengine::CInstance::kPolygonModel);
        }
        return true;
    }

private:
    static testsupport::CPartsFrameFixture::SOptions Options()
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 64;
        options.height = 48;
        return options;
    }
};

using benchframe::ReportPer;

// Whether the layer started with its instances; the run is skipped when
// it did not.
bool Ready(benchmark::State& state, CLayerFrame& layers, int instances = 0)
{
    if (layers.IsReady() && layers.AddInstances(instances))
        return true;
    state.SkipWithError("the layer did not start");
    return false;
}

// A million runs of the script lines `call` (arguments, the CALLHLL and
// its POP), the loop's count in local 0.
void RunMillionCalls(benchmark::State& state, CLayerFrame& layers, const std::string& call)
{
    const std::string code = R"(main:
        PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
)" + call + R"(
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        RETURN
)";
    testsupport::SScriptProgram program;
    program.code = code;
    program.mainLocals = "int i";
    program.libraries = R"("system", "VuzaEngine")";
    benchframe::RunScript(state, layers.Frame(), program);
    ReportPer(state, "per_call", kCalls);
}

void BM_SetCameraPosition_Merel(benchmark::State& state)
{
    CLayerFrame layers;
    if (Ready(state, layers))
        RunMillionCalls(state, layers, R"(        PUSH 0 F_PUSH 1.0 F_PUSH 2.0 F_PUSH 3.0
        CALLHLL "VuzaEngine" "SetCameraPosition" void POP)");
}

void BM_SetCameraPosition_Reference(benchmark::State& state)
{
    CLayerFrame layers;
    if (!Ready(state, layers))
        return;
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

namespace {

void BM_SetInstancePos_Merel(benchmark::State& state)
{
    CLayerFrame layers;
    if (Ready(state, layers, kInstances))
        RunMillionCalls(state, layers, R"(        PUSH 0 PUSHLOCALPAGE PUSH 0 REF PUSH 100 MOD F_PUSH 1.0 F_PUSH 2.0 F_PUSH 3.0
        CALLHLL "VuzaEngine" "SetInstancePos" void POP)");
}

void BM_SetInstancePos_Reference(benchmark::State& state)
{
    CLayerFrame layers;
    if (!Ready(state, layers, kInstances))
        return;
    sealengine::CApp& app = *sealengine::GetApp();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const std::shared_ptr<sealengine::CInstance> instance = app.GetInstance(0, i % kInstances);
            benchmark::DoNotOptimize(instance->SetPosition({1.0f, 2.0f, 3.0f}));
        }
    }
    ReportPer(state, "per_call", kCalls);
}

void BM_InstanceFrame_Merel(benchmark::State& state)
{
    CLayerFrame layers;
    if (!Ready(state, layers, kFrameInstances))
        return;
    testsupport::SScriptProgram program;
    program.code = R"(main:
        PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
    frames:
        PUSHLOCALPAGE PUSH 0 REF PUSH 100 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 2 F_PUSH 1.0 F_PLUSA POP
        PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP
    instances:
        PUSHLOCALPAGE PUSH 1 REF PUSH 200 LT JUMP_IF_ZERO step
        PUSH 0 PUSHLOCALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 2 REF F_PUSH 0.0 F_PUSH 1.0
        CALLHLL "VuzaEngine" "SetInstancePos" void POP
        PUSH 0 PUSHLOCALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 2 REF
        CALLHLL "VuzaEngine" "SetInstanceAngleX" void POP
        PUSHLOCALPAGE PUSH 1 INC
        JUMP instances
    step:
        CALLHLL "ZudodoModelEngine" "UpdateModels" void POP
        PUSHLOCALPAGE PUSH 0 INC
        JUMP frames
    done:
        RETURN
)";
    program.mainLocals = "int frame, int i, float t";
    program.libraries = R"("system", "VuzaEngine", "ZudodoModelEngine")";
    benchframe::RunScript(state, layers.Frame(), program);
    ReportPer(state, "per_frame", kFrames);
}

void BM_InstanceFrame_Reference(benchmark::State& state)
{
    CLayerFrame layers;
    if (!Ready(state, layers, kFrameInstances))
        return;
    sealengine::CApp& app = *sealengine::GetApp();
    zudodo::CZudodoModelEngine& models = *GetZudodoModelEngine();
    for (auto _ : state) {
        float t = 0.0f;
        for (int frame = 0; frame < kFrames; ++frame) {
            t += 1.0f;
            for (int i = 0; i < kFrameInstances; ++i) {
                const std::shared_ptr<sealengine::CInstance> instance = app.GetInstance(0, i);
                instance->SetPosition({t, 0.0f, 1.0f});
                math3d::S3D angles = instance->GetAngles();
                if (angles.x != t) {
                    angles.x = t;
                    instance->SetAngles(angles);
                }
            }
            benchmark::DoNotOptimize(models.UpdateModels());
        }
    }
    ReportPer(state, "per_frame", kFrames);
}

} // namespace

BENCHMARK(BM_SetInstancePos_Merel)->Name("SetInstancePos1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetInstancePos_Reference)->Name("SetInstancePos1e6/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstanceFrame_Merel)->Name("InstanceFrame200/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstanceFrame_Reference)->Name("InstanceFrame200/reference")->Unit(benchmark::kMillisecond);
