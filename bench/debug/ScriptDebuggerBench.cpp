// A counting loop of 10^7 passes with the script debugger attached as a
// connect attaches it (its trace hook told of every instruction, in run
// mode, with 100 breakpoints on lines the loop never reaches) against the
// same loop with no hook, on a machine in debug mode either way.
#include "bench/vm/ScriptFolder.h"
#include "debug/debugfile/DebugFile.h"
#include "debug/dpanalysis/Controller.h"
#include "debug/dpanalysis/Model.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/WindowServices.h"
#include "platform/HostPath.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"
#include "vm/tarnvm/JaffaVM.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kPasses = 10000000;
constexpr int kBreakPoints = 100;

std::string Program()
{
    std::string code = R"(
    main:
    loop:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHGLOBALPAGE PUSH 0 REF PUSH 10000000 LT JUMP_IF_ZERO done
        JUMP loop
    done:
        RETURN
)";
    for (int i = 0; i < kBreakPoints; ++i)
        code += "        PUSH " + std::to_string(i) + " POP ;@never\n";
    code += "        RETURN\n";
    testsupport::SScriptProgram program;
    program.code = code;
    program.tables = "globals { int n }";
    program.libraries = "";
    return testsupport::ScriptProgram(program);
}

// The breakpoint file: one breakpoint on each line of the code the loop
// never reaches.
std::string BreakPointFile(const std::string& text)
{
    std::string file;
    int line = 1;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (text.substr(start, end - start).find(";@never") != std::string::npos)
            file += "code.asm\r\n" + std::to_string(line) + "\r\n1\r\n\r\n0\r\n";
        start = end + 1;
        ++line;
    }
    return file;
}

// With a debugger attached the machine pumps messages every 32
// instructions and, once held for the debugger, keeps pumping after the
// script ends, until the window goes: here, once the loop has counted.
// Without a debugger the loop runs unpumped to the end of the main
// function, which lets go of the global page's number but not of the page:
// the pump reads the page it was given, so both runs end at the count.
class CLoopPump : public IWinMsg {
public:
    bool PumpMessages() override
    {
        std::int32_t passes = 0;
        return !vm || !vm->GetPageTable().GetSlot(globals, 0, passes) || passes < kPasses;
    }
    tarnvm::CJaffaVM* vm = nullptr;
    std::int32_t globals = -1;
};

void RunLoop(benchmark::State& state, bool attached)
{
    const std::string text = Program();
    benchvm::CScriptFolder folder(text);
    if (!folder.Error().empty()) {
        state.SkipWithError(folder.Error().c_str());
        return;
    }
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    debugfile::CDebugFile debugFile;
    const auto debugBytes =
        assembler.Assemble(text, image)
            ? ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", text, 7))
            : std::vector<std::uint8_t>();
    if (!debugFile.Read(debugBytes.data(), debugBytes.size())) {
        state.SkipWithError("no debug information");
        return;
    }
    const std::filesystem::path dp = std::filesystem::path(platform::ToHostPath(host::GetStartFolder())) / "DP";
    std::filesystem::create_directories(dp);
    std::ofstream(dp / "BreakPointFile.txt", std::ios::binary) << BreakPointFile(text);

    testsupport::CFakeMainSystem mainSystem;
    mainSystem.debugMode = true;
    mainSystem.debugFunctionCount = 4;
    benchvm::CNoSetUp setUp;
    CLoopPump pump;
    mainSystem.provided.push_back({IID_IWinMsg, static_cast<IWinMsg*>(&pump)});
    mainSystem.provided.push_back({IID_IDebugFile, static_cast<IDebugFile*>(&debugFile)});
    mainSystem.provided.push_back({IID_IVM, nullptr});
    dpanalysis::CController* controller = dpanalysis::CController::GetInstance(nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto* vm = new tarnvm::CJaffaVM(nullptr);
        pump.vm = vm;
        bool ready = vm->Initialize(&mainSystem, &setUp);
        mainSystem.provided.back().second = static_cast<IVM*>(vm);
        if (ready && attached) {
            // As the debugger program's connect: the breakpoints read, the
            // hook installed.
            ready = controller->Initialize();
            controller->OnWindowMessage(nullptr, 0x900, 0, 1);
            ready = ready && controller->GetModel()->GetBreakPoints().GetCount() == kBreakPoints;
        }
        const std::int32_t globals = vm->GetPageTable().GetGlobalPageNumber();
        pump.globals = globals;
        state.ResumeTiming();
        if (ready)
            vm->Run();
        state.PauseTiming();
        std::int32_t passes = 0;
        const bool counted = vm->GetPageTable().GetSlot(globals, 0, passes);
        controller->Close();
        vm->Release();
        state.ResumeTiming();
        if (!ready || !counted || passes != kPasses) {
            state.SkipWithError("the loop did not run its passes");
            break;
        }
    }
    controller->Release();
    dpanalysis::CController::ReleaseInstance();
}

void DebuggerAttachedLoop_merel(benchmark::State& state)
{
    RunLoop(state, true);
}

void DebuggerAttachedLoop_reference(benchmark::State& state)
{
    RunLoop(state, false);
}

} // namespace

BENCHMARK(DebuggerAttachedLoop_merel)->Name("DebuggerAttachedLoop/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(DebuggerAttachedLoop_reference)->Name("DebuggerAttachedLoop/reference")->Unit(benchmark::kMillisecond);
