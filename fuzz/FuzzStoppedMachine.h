#pragma once

#include "fuzz/FuzzFolder.h"
#include "platform/Headless.h"
#include "tests/support/FakeMainSystem.h"
#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "vm/tarnvm/JaffaVM.h"

#include <cstdlib>
#include <string>

namespace fuzzsupport {

// A machine in debug mode over an assembled program, run to the script's
// first message pump and held there for the whole run, for targets that
// read a live page heap. Any failure to get there ends the run.
class CStoppedMachine {
public:
    CStoppedMachine(const std::string& program, int functionCount)
    {
        ainasm::SAinImage image;
        ainasm::CAssembler assembler;
        if (!assembler.Assemble(program, image))
            std::abort();
        WriteInput("code.ain", ainasm::CAinWriter::WriteFile(image));
        platform::CHeadlessUi::Instance().Reset();
        mainSystem.debugMode = true;
        mainSystem.debugFunctionCount = functionCount;
        if (!vm->Initialize(&mainSystem, &m_setUp) || !vm->RunUntilMessagePump())
            std::abort();
    }

    testsupport::CFakeMainSystem mainSystem;
    tarnvm::CJaffaVM* vm = new tarnvm::CJaffaVM(nullptr);

private:
    class CNoSetUp : public IInitMainSystem {
    public:
        bool AnalyseExternalDefinitions() override { return true; }
    };
    CNoSetUp m_setUp;
};

} // namespace fuzzsupport
