#pragma once

#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/PageMachine.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace fuzzsupport {

// The machine behind a page table that fuzz targets fill from outside data:
// the program assembled from its text, and script calls (constructors,
// destructors, callbacks) that run nothing and return nothing.
class CFuzzPageMachine : public tarnvm::IPageMachine {
public:
    explicit CFuzzPageMachine(const char* assembly)
    {
        ainasm::SAinImage image;
        ainasm::CAssembler assembler;
        if (!assembler.Assemble(assembly, image))
            std::abort();
        const std::vector<std::uint8_t> bytes = ainasm::CAinWriter::WriteFile(image);
        tarnvm::CAinLoader loader(m_program, "fuzz.ain");
        if (!loader.Load(bytes.data(), bytes.size()))
            std::abort();
    }

    const tarnvm::CAinFile& GetProgram() const override { return m_program; }
    bool RunMethod(std::int32_t, std::int32_t, std::int32_t& returnedPage) override
    {
        returnedPage = -1;
        return true;
    }
    tarnvm::CHLLArg& RunMethod(tarnvm::CHLLArg& result, std::int32_t, std::int32_t,
                               std::span<const tarnvm::CHLLValue>) override
    {
        result = tarnvm::CHLLArg();
        return result;
    }
    std::int32_t GetCurrentLocalPage() const override { return -1; }

private:
    tarnvm::CAinFile m_program;
};

} // namespace fuzzsupport
