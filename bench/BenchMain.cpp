#include "bench/RatioReporter.h"

#include <string>
#include <string_view>

namespace {

// Both roles of a case are run this many times in all, one after the other,
// so that a slow spell of the machine falls on both.
constexpr int kRounds = 3;

// A regular expression that matches exactly this benchmark name.
std::string ExactName(const std::string& name)
{
    std::string pattern = "^";
    for (const char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CRatioReporter reporter;
    const auto pairs = [&] {
        reporter.SetLastRound(false);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        return reporter.Pairs();
    }();
    for (int round = 2; round <= kRounds; ++round) {
        for (const auto& pair : pairs) {
            // Each role goes first in turn.
            const bool merelFirst = round % 2 == 0;
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactName(merelFirst ? pair.merel : pair.reference));
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactName(merelFirst ? pair.reference : pair.merel));
        }
    }
    reporter.SetLastRound(true);
    reporter.Finalize();
    benchmark::Shutdown();
    return 0;
}
