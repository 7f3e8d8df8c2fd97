/*
 * Prints the usual console table while keeping the fastest time per case and role, then pairs the
 * two roles by case. ReportRuns fills both maps and PrintRatios reads them, so it belongs after
 * the last run. Names that do not parse, or that carry another role, get no ratio.
 */
#include "bench/RatioReporter.h"

#include "bench/BenchmarkName.h"

#include <cstdio>

namespace bench {

bool CRatioReporter::ReportContext(const Context& context)
{
    // The machine is the same for every round: describe it once.
    if (m_contextShown)
        return true;
    m_contextShown = true;
    return ConsoleReporter::ReportContext(context);
}

void CRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        const auto name = ParseBenchmarkName(run.benchmark_name());
        if (!name)
            continue;
        auto* times = name->role == "merel" ? &m_merel : name->role == "reference" ? &m_reference : nullptr;
        if (!times)
            continue;
        // This is in the run's own time unit, so both roles of a case must register the same one.
        const double perIteration = run.GetAdjustedRealTime();
        STimes& kept = (*times)[name->Key()];
        // An empty name marks a new entry, whose initial 0.0 would otherwise beat every real time.
        if (kept.name.empty() || perIteration < kept.fastest)
            kept.fastest = perIteration;
        kept.name = run.benchmark_name();
    }
}

void CRatioReporter::PrintRatios() const
{
    if (m_merel.empty())
        return;
    std::printf("\nratio (reference time / merel time, the fastest run of each; above 1 means merel is faster)\n");
    for (const auto& [key, ours] : m_merel) {
        const auto ref = m_reference.find(key);
        if (ref == m_reference.end() || ours.fastest <= 0.0)
            std::printf("  %-48s no reference\n", key.c_str());
        else
            std::printf("  %-48s %6.2f\n", key.c_str(), ref->second.fastest / ours.fastest);
    }
}

} // namespace bench
