#pragma once

#include "foundation/host/MainSystem.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include <filesystem>
#include <string>

namespace benchvm {

// A start folder holding one compiled script, assembled from the given
// text, for as long as the object lives; the process's start folder points
// at it.
class CScriptFolder {
public:
    explicit CScriptFolder(const std::string& assembly);
    ~CScriptFolder();
    CScriptFolder(const CScriptFolder&) = delete;
    CScriptFolder& operator=(const CScriptFolder&) = delete;

    // Why the script could not be made; empty when it was.
    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_folder;
    std::string m_error;
};

// The main system's second set-up phase, with nothing to set up.
class CNoSetUp : public IInitMainSystem {
public:
    bool AnalyseExternalDefinitions() override { return true; }
};

// Times whole runs of the assembled script on a fresh machine (making and
// releasing the machine is not timed); global 0 must end as `expected`.
void RunScript(benchmark::State& state, const std::string& assembly, std::int32_t expected);

} // namespace benchvm
