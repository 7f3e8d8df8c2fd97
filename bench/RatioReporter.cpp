#include "bench/RatioReporter.h"

#include <cstdio>

namespace bench {

namespace {

// Splits "case/role/args" into the case key "case/args" and the role.
bool SplitName(const std::string& name, std::string& key, std::string& role)
{
    const auto first = name.find('/');
    if (first == std::string::npos)
        return false;
    const auto second = name.find('/', first + 1);
    role = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    key = name.substr(0, first);
    if (second != std::string::npos)
        key += name.substr(second);
    return true;
}

} // namespace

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
        std::string key, role;
        if (!SplitName(run.benchmark_name(), key, role))
            continue;
        auto* times = role == "merel" ? &m_merel : role == "reference" ? &m_reference : nullptr;
        if (!times)
            continue;
        const double perIteration = run.GetAdjustedRealTime();
        STimes& kept = (*times)[key];
        if (kept.name.empty() || perIteration < kept.fastest)
            kept.fastest = perIteration;
        kept.name = run.benchmark_name();
    }
}

void CRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    if (!m_lastRound || m_merel.empty())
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
