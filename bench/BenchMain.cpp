#include "bench/BenchmarkName.h"
#include "bench/RatioReporter.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both roles of a case are run this many times, one after the other, so
// that a slow spell of the machine falls on both.
constexpr int kRuns = 3;

// Sets one of the library's flags as if it had been given on the command
// line; the library keeps the program's name, which lives as long as main's.
void SetFlag(char* program, const char* flag)
{
    std::string argument = flag;
    char* argv[] = {program, argument.data(), nullptr};
    int argc = 2;
    benchmark::Initialize(&argc, argv);
}

// The names of the benchmarks the filter selects, in the order they run.
std::vector<std::string> ListBenchmarks(char* program)
{
    std::ostringstream names;
    benchmark::ConsoleReporter lister;
    lister.SetOutputStream(&names);
    lister.SetErrorStream(&names);
    SetFlag(program, "--benchmark_list_tests=true");
    benchmark::RunSpecifiedBenchmarks(&lister);
    SetFlag(program, "--benchmark_list_tests=false");
    std::vector<std::string> list;
    std::istringstream lines(names.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            list.push_back(line);
    return list;
}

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

// The name in the other role of its pair; empty for a name of neither role.
std::string Counterpart(const std::string& name)
{
    const auto parsed = bench::ParseBenchmarkName(name);
    if (!parsed || (parsed->role != "merel" && parsed->role != "reference"))
        return {};
    return parsed->WithRole(parsed->role == "merel" ? "reference" : "merel");
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

int main(int argc, char** argv)
{
    bool listOnly = false;
    for (int i = 1; i < argc; ++i)
        listOnly = listOnly || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CRatioReporter reporter;
    if (listOnly) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    }
    // Each case in its turn, in the order of a plain run (cases may keep
    // what an earlier case left): a pair's roles take turns, each going
    // first in turn, before the next case.
    const std::vector<std::string> names = ListBenchmarks(argv[0]);
    std::vector<std::string> done;
    for (const auto& name : names) {
        if (Contains(done, name))
            continue;
        const std::string other = Counterpart(name);
        if (other.empty() || !Contains(names, other)) {
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactName(name));
            continue;
        }
        for (int run = 0; run < kRuns; ++run) {
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactName(run % 2 == 0 ? name : other));
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactName(run % 2 == 0 ? other : name));
        }
        done.push_back(other);
    }
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
