#pragma once

// Pages the process touched for the first time, per iteration, reported as
// the benchmark's "faults" counter: where a fault is dear (a virtual
// machine), they and not the work can set the time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

class CFaultCounter {
public:
    explicit CFaultCounter(benchmark::State& state) : m_state(state), m_start(MinorFaults()) {}
    ~CFaultCounter()
    {
        m_state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - m_start),
                                                        benchmark::Counter::kAvgIterations);
    }
    CFaultCounter(const CFaultCounter&) = delete;
    CFaultCounter& operator=(const CFaultCounter&) = delete;

private:
    static long MinorFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }

    benchmark::State& m_state;
    long m_start;
};

} // namespace bench
