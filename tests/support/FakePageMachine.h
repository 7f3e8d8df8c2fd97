#pragma once

#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/PageMachine.h"
#include "vm/tarnvm/PageTable.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace testsupport {

// A page table inside a stand-in for the machine: the program comes from
// assembler text, method runs are recorded and answered by the test.
class CFakePageMachine : public tarnvm::IPageMachine {
public:
    struct SRun {
        std::int32_t function;
        std::int32_t thisPage;
    };
    // A run for native code, with the words of its argument values.
    struct SCall {
        std::int32_t function;
        std::int32_t thisPage;
        std::vector<std::int32_t> words;
    };

    // Fails the current test when the text does not assemble or load.
    explicit CFakePageMachine(std::string_view assembly);
    ~CFakePageMachine() = default;

    const tarnvm::CAinFile& GetProgram() const override { return program; }
    bool RunMethod(std::int32_t function, std::int32_t thisPage, std::int32_t& returnedPage) override;
    tarnvm::CHLLArg& RunMethod(tarnvm::CHLLArg& result, std::int32_t function, std::int32_t thisPage,
                               std::span<const tarnvm::CHLLValue> arguments) override;
    std::int32_t GetCurrentLocalPage() const override { return currentLocalPage; }

    // The number of a function or struct by name; -1 when absent.
    std::int32_t Function(std::string_view name) const;
    std::int32_t Struct(std::string_view name) const;

    tarnvm::CAinFile program;
    tarnvm::CPageTable table;
    std::vector<SRun> runs;
    // Answers a run; without one every run succeeds and returns no page.
    std::function<bool(const SRun& run, std::int32_t& returnedPage)> onRun;
    std::vector<SCall> calls;
    // Answers a run for native code; without one the result is invalid.
    std::function<void(const SCall& call, tarnvm::CHLLArg& result)> onCall;
    std::int32_t currentLocalPage = -1;
};

} // namespace testsupport
