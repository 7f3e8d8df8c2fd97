/*
 * Times calls of script and native functions and turns the totals into a text table. Prepare
 * builds one named entry per function, so it has to come before calls can be counted. The Start
 * and Stop methods look an entry up by number and push or pop a timer on it. StartProfile clears
 * the figures and notes the time; StopProfile notes the end and logs the lines from MakeReport.
 * The counting methods do not check whether a profile is on, so that decision lies with their
 * caller.
 */
#include "vm/tarnvm/CallProfiler.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/AinFile.h"

#include <algorithm>

namespace tarnvm {

using win32only::CHighResolutionTimer;

// The call is counted when it begins, so one that is still running shows in the count but not yet
// in the time.
void CCallFuncCount::Start()
{
    ++m_callCount;
    m_running.emplace_back();
}

void CCallFuncCount::Stop()
{
    // Reset drops the running timers, so the Stop of a call begun before it can arrive with none
    // left.
    if (m_running.empty())
        return;
    // Times are inclusive: an outer call of 10 ms around a recursive one of 4 ms adds 14 ms in
    // all.
    m_totalTicks += m_running.back().GetElapsedTicks();
    m_running.pop_back();
}

void CCallFuncCount::Reset()
{
    m_callCount = 0;
    m_totalTicks = 0;
    m_running.clear();
}

void CCallProfiler::Prepare(const CAinFile& program)
{
    m_functions.clear();
    m_libraries.clear();
    const auto& functions = program.Functions();
    m_functions.reserve(functions.size());
    // Nameless functions get an entry too, so that the index in the table stays equal to the
    // function number.
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const std::string_view signature = functions[i].signature;
        // "関数[%d]"
        m_functions.emplace_back(signature.empty() ? FormatString("\x8a\xd6\x90\x94[%d]", static_cast<int>(i))
                                                   : std::string(signature));
    }
    const auto& libraries = program.Libraries();
    m_libraries.resize(libraries.size());
    for (std::size_t l = 0; l < libraries.size(); ++l) {
        const SLibrary& library = libraries[l];
        auto& entries = m_libraries[l];
        entries.reserve(library.functions.size());
        for (std::size_t f = 0; f < library.functions.size(); ++f) {
            const std::string& name = library.functions[f].name;
            // A nameless function 2 of library 1 is listed as "HLL[1, 2]", a named one as the
            // library's name, a dot and its own.
            entries.emplace_back(name.empty() ? FormatString("HLL[%d, %d]", static_cast<int>(l), static_cast<int>(f))
                                              : library.name + "." + name);
        }
    }
}

// Clears the figures only; the entries and their names stay as Prepare made them.
void CCallProfiler::Reset()
{
    for (CCallFuncCount& entry : m_functions)
        entry.Reset();
    for (auto& library : m_libraries)
        for (CCallFuncCount& entry : library)
            entry.Reset();
}

CCallFuncCount* CCallProfiler::FunctionEntry(std::int32_t number)
{
    if (number < 0 || static_cast<std::size_t>(number) >= m_functions.size())
        return nullptr;
    return &m_functions[static_cast<std::size_t>(number)];
}

// Both numbers are checked in turn, since each library has a list of its own length.
CCallFuncCount* CCallProfiler::LibraryEntry(std::int32_t library, std::int32_t function)
{
    if (library < 0 || static_cast<std::size_t>(library) >= m_libraries.size())
        return nullptr;
    auto& entries = m_libraries[static_cast<std::size_t>(library)];
    if (function < 0 || static_cast<std::size_t>(function) >= entries.size())
        return nullptr;
    return &entries[static_cast<std::size_t>(function)];
}

void CCallProfiler::StartFunction(std::int32_t number)
{
    if (CCallFuncCount* entry = FunctionEntry(number))
        entry->Start();
}

void CCallProfiler::StopFunction(std::int32_t number)
{
    if (CCallFuncCount* entry = FunctionEntry(number))
        entry->Stop();
}

void CCallProfiler::StartLibraryFunction(std::int32_t library, std::int32_t function)
{
    if (CCallFuncCount* entry = LibraryEntry(library, function))
        entry->Start();
}

void CCallProfiler::StopLibraryFunction(std::int32_t library, std::int32_t function)
{
    if (CCallFuncCount* entry = LibraryEntry(library, function))
        entry->Stop();
}

bool CCallProfiler::StartProfile(bool byKeys)
{
    if (m_on)
        return false;
    m_on = true;
    m_startedByKeys = byKeys;
    Reset();
    m_startTicks = CHighResolutionTimer::Now();
    return true;
}

bool CCallProfiler::StopProfile()
{
    if (!m_on)
        return false;
    // Taken before the report is made, which computes the total time from it and would otherwise
    // count its own work.
    m_endTicks = CHighResolutionTimer::Now();
    for (const std::string& line : MakeReport())
        WriteDebugLog(line);
    m_on = false;
    m_startedByKeys = false;
    return true;
}

void CCallProfiler::UpdateKeys(bool debugMode, bool keysHeld)
{
    if (!debugMode)
        return;
    // Releasing the keys leaves a profile alone that was started in another way.
    if (!m_on && keysHeld)
        StartProfile(true);
    else if (m_on && m_startedByKeys && !keysHeld)
        StopProfile();
}

std::vector<std::string> CCallProfiler::MakeReport() const
{
    const std::int64_t totalMs = CHighResolutionTimer::TicksToMilliseconds(m_endTicks - m_startTicks);
    std::vector<std::string> lines;
    lines.emplace_back("\x91\x8d\x8e\x9e\x8a\xd4\x83\x8a\x83\x58\x83\x67\n"); // "総時間リスト"
    // "総時間 = %d ms"
    lines.push_back(FormatString("\x91\x8d\x8e\x9e\x8a\xd4 = %d ms\n\n", static_cast<int>(totalMs)));

    struct SRow {
        // Points into the profiler's own tables, which do not change while the report is made.
        const CCallFuncCount* entry;
        std::int64_t ms;
    };
    std::vector<SRow> rows;
    auto gather = [&rows](const std::vector<CCallFuncCount>& entries) {
        for (const CCallFuncCount& entry : entries)
            rows.push_back({&entry, CHighResolutionTimer::TicksToMilliseconds(entry.GetTotalTicks())});
    };
    gather(m_functions);
    for (const auto& library : m_libraries)
        gather(library);
    // Longest first. Entries with equal milliseconds keep their table order, script functions
    // before native ones.
    std::stable_sort(rows.begin(), rows.end(), [](const SRow& a, const SRow& b) { return a.ms > b.ms; });

    // "           時間 | 割合 |            回数 |          １回の時間 | 関数名"
    lines.emplace_back("           \x8e\x9e\x8a\xd4 | \x8a\x84\x8d\x87 |            \x89\xf1\x90\x94 |"
                       "          \x82\x50\x89\xf1\x82\xcc\x8e\x9e\x8a\xd4 | \x8a\xd6\x90\x94\x96\xbc\n");
    lines.push_back(std::string(71, '=') + "\n");
    for (const SRow& row : rows) {
        const std::int32_t calls = row.entry->GetCallCount();
        if (calls == 0)
            continue;
        // Microseconds per call: 5 ms over 2 calls gives 2500.
        const std::int64_t perCall = calls < 1 ? 0 : row.ms * 1000 / calls;
        // Whole percent, rounded down: 250 ms of 1000 gives 25. As times are inclusive, the column
        // can add up to more than 100. A total below one millisecond gives 0 instead of a division
        // by zero.
        const std::int64_t share = totalMs <= 0 ? 0 : row.ms * 100 / totalMs;
        // "%12d ms | %3d%% | %12d 回 | %12d μs/回 | %s"
        lines.push_back(FormatString("%12d ms | %3d%% | %12d \x89\xf1 | %12d \x83\xca" "s/\x89\xf1 | %s\n",
                                                static_cast<int>(row.ms), static_cast<int>(share), calls,
                                                static_cast<int>(perCall), row.entry->GetName().c_str()));
    }
    return lines;
}

} // namespace tarnvm
