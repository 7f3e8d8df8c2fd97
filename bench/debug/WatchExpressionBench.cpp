// A breakpoint condition on one element of a global array of 100,000 ints
// against the same condition on an int global, both evaluated against one
// stopped machine: the element is read alone, so the array's size should
// not show.
#include "bench/vm/ScriptFolder.h"
#include "debug/dpanalysis/DebugVM.h"
#include "debug/dpanalysis/TokenAnalyser.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "vm/tarnvm/JaffaVM.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string Program()
{
    testsupport::SScriptProgram program;
    program.code = R"(
    main:
        PUSHGLOBALPAGE PUSH 0 REF PUSH 100000 CALLHLL "Array" "Resize" int
        PUSHGLOBALPAGE PUSH 0 REF PUSH 7 PUSH 3 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 PUSH 3 ASSIGN POP
        CALLHLL "system" "Peek" void
        RETURN
)";
    program.tables = "globals { array<int> a, int x }";
    program.libraries = R"("system", "Array")";
    return testsupport::ScriptProgram(program);
}

// The machine held at the script's message pump, in debug mode.
struct SStoppedMachine {
    benchvm::CScriptFolder folder{Program()};
    testsupport::CFakeMainSystem mainSystem;
    benchvm::CNoSetUp setUp;
    tarnvm::CJaffaVM* vm = nullptr;
    dpanalysis::CDebugVM context;
    bool ready = false;

    SStoppedMachine()
    {
        if (!folder.Error().empty())
            return;
        mainSystem.debugMode = true;
        mainSystem.debugFunctionCount = 4;
        vm = new tarnvm::CJaffaVM(nullptr);
        ready = vm->Initialize(&mainSystem, &setUp) && vm->RunUntilMessagePump() && context.Connect(vm);
    }
    ~SStoppedMachine()
    {
        if (vm)
            vm->Release();
    }
};

void Evaluate(benchmark::State& state, const char* condition)
{
    SStoppedMachine machine;
    dpanalysis::CTokenAnalyser analyser;
    if (!machine.ready || !analyser.Parse(condition) || !analyser.EvaluateToBool(&machine.context)) {
        state.SkipWithError("the condition does not hold on the stopped machine");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(analyser.EvaluateToBool(&machine.context));
}

void WatchCondition_merel(benchmark::State& state)
{
    Evaluate(state, "a[7] == 3");
}

void WatchCondition_reference(benchmark::State& state)
{
    Evaluate(state, "x == 3");
}

BENCHMARK(WatchCondition_merel);
BENCHMARK(WatchCondition_reference);

} // namespace
