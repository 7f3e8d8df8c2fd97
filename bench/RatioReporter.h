#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// Console reporter that, asked after the usual table, compares each benchmark named
// "<case>/merel" with "<case>/reference" and prints how many times faster
// merel is (values below 1 mean slower). Any further arguments after the role
// ("<case>/merel/4096") are part of the case name. A case may be run several
// times; the fastest run of each role counts, since whatever else the machine
// does only ever adds time.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    // After the last run: the ratio of each case.
    void PrintRatios() const;

private:
    struct STimes {
        std::string name;
        double fastest = 0.0;
    };
    std::map<std::string, STimes> m_merel;
    std::map<std::string, STimes> m_reference;
    bool m_contextShown = false;
};

} // namespace bench
