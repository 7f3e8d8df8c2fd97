#pragma once

// Times runs of a script's main function on the frame fixture's main
// system, each on a fresh machine; making and releasing the machine is not
// timed. For the benchmarks of script libraries against the same work
// done in C++.
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "vm/tarnvm/JaffaVM.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchframe {

class CNoSetUp : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override { return true; }
};

inline void RunScript(benchmark::State& state, testsupport::CPartsFrameFixture& frame,
                      const testsupport::SScriptProgram& program)
{
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    if (!assembler.Assemble(testsupport::ScriptProgram(program), image)) {
        state.SkipWithError(assembler.Error().c_str());
        return;
    }
    const std::vector<std::uint8_t> bytes = ainasm::CAinWriter::WriteFile(image);
    frame.Folder().WriteHostFile("code.ain", std::string(bytes.begin(), bytes.end()));
    frame.MainSystem().pumpsBeforeQuit = 0;
    CNoSetUp setUp;
    for (auto _ : state) {
        state.PauseTiming();
        auto* vm = new tarnvm::CJaffaVM(nullptr);
        const bool ready = vm->Initialize(&frame.MainSystem(), &setUp);
        state.ResumeTiming();
        if (ready)
            vm->Run();
        state.PauseTiming();
        vm->Release();
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the machine did not start");
            return;
        }
    }
}

// The count of things done per run as a time per thing.
inline void ReportPer(benchmark::State& state, const char* name, int count)
{
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace benchframe
