/*
 * Turns assembly text into a script file in a temporary folder of its own and times runs of it.
 * The folder object assembles the text, writes code.ain and makes its folder the start folder;
 * RunScript then builds a new machine for each iteration and checks global 0 after the run. The
 * folder has to outlive every machine made from it.
 */
#include "bench/vm/ScriptFolder.h"

#include "foundation/host/ProcessGlobals.h"
#include "tests/support/FakeMainSystem.h"
#include "vm/tarnvm/JaffaVM.h"
#include "platform/HostPath.h"
#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace benchvm {

CScriptFolder::CScriptFolder(const std::string& assembly)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "merel-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place. m_folder is set only once it succeeds, so the destructor
    // removes nothing but a folder made here, including after a failed assembly.
    if (!mkdtemp(pattern.data())) {
        m_error = "no temporary folder";
        return;
    }
    m_folder = pattern;
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    if (!assembler.Assemble(assembly, image)) {
        m_error = assembler.Error();
        return;
    }
    const std::vector<std::uint8_t> bytes = ainasm::CAinWriter::WriteFile(image);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the start folder is set.
    std::ofstream(m_folder / "code.ain", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    host::SetStartFolder(platform::ToEnginePath(m_folder.string()));
}

CScriptFolder::~CScriptFolder()
{
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

void RunScript(benchmark::State& state, const std::string& assembly, std::int32_t expected)
{
    CScriptFolder folder(assembly);
    if (!folder.Error().empty()) {
        state.SkipWithError(folder.Error().c_str());
        return;
    }
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.pumpsBeforeQuit = 0;
    CNoSetUp setUp;
    for (auto _ : state) {
        state.PauseTiming();
        auto* vm = new tarnvm::CJaffaVM(nullptr);
        const bool ready = vm->Initialize(&mainSystem, &setUp);
        const std::int32_t globals = vm->GetPageTable().GetGlobalPageNumber();
        state.ResumeTiming();
        if (ready)
            vm->Run();
        state.PauseTiming();
        std::int32_t result = 0;
        // The answer is read before Release, which may take the page table with it.
        const bool answered = vm->GetPageTable().GetSlot(globals, 0, result);
        vm->Release();
        state.ResumeTiming();
        if (!ready || !answered || result != expected) {
            state.SkipWithError("the script did not give the expected answer");
            return;
        }
    }
}


} // namespace benchvm
