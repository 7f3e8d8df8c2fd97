#pragma once

#include "foundation/win32only/HighResolutionTimer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {

class CAinFile;

// How often one function was called and how long it ran.
class CCallFuncCount {
public:
    explicit CCallFuncCount(std::string name) : m_name(std::move(name)) {}
    virtual ~CCallFuncCount() = default;

    void Start();
    // Adds the time of the innermost running call; nothing when none runs.
    void Stop();
    void Reset();

    const std::string& GetName() const { return m_name; }
    std::int32_t GetCallCount() const { return m_callCount; }
    std::int64_t GetTotalTicks() const { return m_totalTicks; }

private:
    std::string m_name;
    std::int32_t m_callCount = 0;
    // One per call still running, so that recursion nests.
    std::vector<win32only::CHighResolutionTimer> m_running;
    std::int64_t m_totalTicks = 0;
};

// Call counts and times of every script and native function, printed to the
// log as a table when a profile stops.
class CCallProfiler {
public:
    // Names an entry for every function and native function of the program.
    void Prepare(const CAinFile& program);
    void Reset();

    // Numbers outside the program are ignored.
    void StartFunction(std::int32_t number);
    void StopFunction(std::int32_t number);
    void StartLibraryFunction(std::int32_t library, std::int32_t function);
    void StopLibraryFunction(std::int32_t library, std::int32_t function);

    // False when a profile already runs.
    bool StartProfile(bool byKeys);
    // False when no profile runs; else prints the report.
    bool StopProfile();
    bool IsOn() const { return m_on; }

    // The developer's key combination: held, it starts a profile; released,
    // it stops the one it started. Only in debug mode.
    void UpdateKeys(bool debugMode, bool keysHeld);

    // The report's lines, each ending in "\n", for the last profile.
    std::vector<std::string> MakeReport() const;

private:
    CCallFuncCount* FunctionEntry(std::int32_t number);
    CCallFuncCount* LibraryEntry(std::int32_t library, std::int32_t function);

    std::vector<CCallFuncCount> m_functions;
    std::vector<std::vector<CCallFuncCount>> m_libraries;
    std::int64_t m_startTicks = 0;
    std::int64_t m_endTicks = 0;
    bool m_on = false;
    bool m_startedByKeys = false;
};

} // namespace tarnvm
