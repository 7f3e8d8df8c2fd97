// The "PartsEngine" library from a script against the same work done in
// C++, on the parts engine of the tests' frame fixture (the counting fake
// graph device):
// - SetPartsPos1e6: one million CALLHLL "PartsEngine" "SetPartsPos" over 100
//   parts against the same lookups and stores from C++; per_call is the
//   whole loop over the calls (goal: a ratio of 10 or less);
// - ScriptFrame2000: frames of 2,000 CG parts, each 2,000 SetPartsPos, the
//   parts update (function 12) and the sprite engine's frame (goal: a ratio
//   of 1.3 or less). A game's script runs its frames one after another on
//   one machine, so the script runs kFrames of them on each fresh machine:
//   the machine's start, done untimed just before, and the timer's pauses
//   around it fall on one frame in kFrames rather than on every one.
#include "bench/FrameScript.h"
#include "graphics/GraphicsLibraries.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineLibrary.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/TestSurface.h"
#include "tools/cg/CGWriters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kCalls = 1000000;
constexpr int kParts = 100;
constexpr int kFrameParts = 2000;
constexpr int kFrames = 10;

// The frame components with "cg" (32 x 32) in the archive, and the parts
// with numbers 1 to `parts` showing it.
std::unique_ptr<testsupport::CPartsFrameFixture> MakeFrame(int parts)
{
    testsupport::CPartsFrameFixture::SOptions options;
    options.width = 640;
    options.height = 480;
    auto* picture = new testsupport::CTestSurface(32, 32);
    options.cgs.emplace_back("cg", cgtool::WriteQNT(picture));
    picture->Release();
    auto frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
    if (!frame->IsStarted())
        return nullptr;
    partsengine::CGUIControllerStack& stack = frame->Engine().GetMainScene().GetStack();
    for (int number = 1; number <= parts; ++number)
        stack.GetPartsView(number)->SetCG("cg", 0, 1);
    partsengine::RegisterHLLLibrary();
    graphics::RegisterHLLLibraries();
    return frame;
}

using benchframe::ReportPer;

void RunScript(benchmark::State& state, testsupport::CPartsFrameFixture& frame, const std::string& code,
               const std::string& locals)
{
    testsupport::SScriptProgram program;
    program.code = code;
    program.mainLocals = locals;
    program.libraries = R"("system", "PartsEngine", "RiriduriSpriteEngine")";
    benchframe::RunScript(state, frame, program);
}

void BM_SetPartsPos_Merel(benchmark::State& state)
{
    const auto frame = MakeFrame(kParts);
    if (!frame) {
        state.SkipWithError("the frame components did not start");
        return;
    }
    RunScript(state, *frame, R"(main:
        PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1000000 LT JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 0 REF PUSH 100 MOD PUSH 1 PLUS F_PUSH 12.0 F_PUSH 34.0
        CALLHLL "PartsEngine" "SetPartsPos" void
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        RETURN
)",
              "int i");
    ReportPer(state, "per_call", kCalls);
}

void BM_SetPartsPos_Reference(benchmark::State& state)
{
    const auto frame = MakeFrame(kParts);
    if (!frame) {
        state.SkipWithError("the frame components did not start");
        return;
    }
    partsengine::CGUIScene& scene = frame->Engine().GetMainScene();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            partsengine::CGUIComponent* part = scene.GetComponent(i % kParts + 1);
            part->EditModel().x = 12.0f;
            part->EditModel().y = 34.0f;
            benchmark::DoNotOptimize(part);
        }
    }
    ReportPer(state, "per_call", kCalls);
}

void BM_ScriptFrame_Merel(benchmark::State& state)
{
    const auto frame = MakeFrame(kFrameParts);
    if (!frame) {
        state.SkipWithError("the frame components did not start");
        return;
    }
    RunScript(state, *frame, R"(main:
        PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP
    frame:
        PUSHLOCALPAGE PUSH 1 REF PUSH )" + std::to_string(kFrames) + R"( LT JUMP_IF_ZERO end
        PUSHLOCALPAGE PUSH 0 PUSH 1 ASSIGN POP
    loop:
        PUSHLOCALPAGE PUSH 0 REF PUSH 2000 LTE JUMP_IF_ZERO done
        PUSHLOCALPAGE PUSH 0 REF
        PUSHLOCALPAGE PUSH 0 REF PUSH 600 MOD INT_TO_FLOAT
        PUSHLOCALPAGE PUSH 0 REF PUSH 440 MOD INT_TO_FLOAT
        CALLHLL "PartsEngine" "SetPartsPos" void
        PUSHLOCALPAGE PUSH 0 INC
        JUMP loop
    done:
        PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
        CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
        PUSHLOCALPAGE PUSH 1 INC
        JUMP frame
    end:
        RETURN
)",
              "int i, int frame");
    ReportPer(state, "per_frame", kFrames);
}

void BM_ScriptFrame_Reference(benchmark::State& state)
{
    const auto frame = MakeFrame(kFrameParts);
    if (!frame) {
        state.SkipWithError("the frame components did not start");
        return;
    }
    partsengine::CGUIEngine& engine = frame->Engine();
    for (auto _ : state) {
        for (int frameNumber = 0; frameNumber < kFrames; ++frameNumber) {
            for (int i = 1; i <= kFrameParts; ++i) {
                partsengine::CGUIComponent* part = engine.GetMainScene().GetComponent(i);
                part->EditModel().x = float(i % 600);
                part->EditModel().y = float(i % 440);
            }
            engine.UpdateParts(16, 16, false, 1.0f, 1.0f);
            benchmark::DoNotOptimize(ririduri::GetSpriteEngine()->FrameUpdate());
        }
    }
    ReportPer(state, "per_frame", kFrames);
}

BENCHMARK(BM_SetPartsPos_Merel)->Name("SetPartsPos1e6/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPartsPos_Reference)->Name("SetPartsPos1e6/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFrame_Merel)->Name("ScriptFrame2000/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFrame_Reference)->Name("ScriptFrame2000/reference")->Unit(benchmark::kMillisecond);

} // namespace
