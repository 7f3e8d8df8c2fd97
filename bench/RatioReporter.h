#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// Console reporter that, after the usual table, compares each benchmark named
// "<case>/merel" with "<case>/reference" from the same run and prints how
// many times faster merel is (values below 1 mean slower). Any further
// arguments after the role ("<case>/merel/4096") are part of the case name.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> m_merel;
    std::map<std::string, double> m_reference;
};

} // namespace bench
