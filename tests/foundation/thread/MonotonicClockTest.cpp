#include "foundation/thread/MonotonicClock.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<std::uint32_t> g_ticks{0};

std::uint32_t InjectedTicks()
{
    return g_ticks.load();
}

// Puts the injected counter in force for one test.
class CInjectedTicks {
public:
    explicit CInjectedTicks(std::uint32_t start) { g_ticks = start; m_previous = platform::SetTickSource(InjectedTicks); }
    ~CInjectedTicks() { platform::SetTickSource(m_previous); }

private:
    platform::TickSource m_previous;
};

TEST(MonotonicClock, HoldsItsValueAcrossA32BitWrap)
{
    CInjectedTicks ticks(0);
    thread::CMonotonicClock clock;
    struct SStep {
        std::uint32_t reading;
        std::uint32_t expected;
    };
    const SStep steps[] = {
        {0xFFFFFFF0u, 0xFFFFFFF0u},
        {0xFFFFFFF0u, 0xFFFFFFF0u}, // the same millisecond: the same value
        {0xFFFFFFFEu, 0xFFFFFFFEu},
        {0x00000003u, 0xFFFFFFFEu}, // wrapped: held
        {0x7FFFFFFFu, 0xFFFFFFFEu},
        {0xFFFFFFFDu, 0xFFFFFFFEu},
        {0xFFFFFFFFu, 0xFFFFFFFFu}, // passed the held value again
    };
    for (const SStep& step : steps) {
        g_ticks = step.reading;
        EXPECT_EQ(clock.Now(), step.expected) << std::hex << step.reading;
    }
}

// Several threads read the clock at once while the source jitters back and
// forth as it climbs, slowly: the process clock stays ahead of the system's
// by the climb once the test is over.
template <class Now>
void ExpectNeverDecreasesAcrossThreads(Now now, std::uint32_t start)
{
    CInjectedTicks ticks(start);
    constexpr int kThreads = 4;
    constexpr int kReads = 20000;
    std::atomic<bool> wentBack{false};
    std::atomic<std::uint32_t> highest{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back([&, t] {
            std::uint32_t previous = 0;
            for (int i = 0; i < kReads; ++i) {
                const std::uint32_t base = g_ticks.fetch_add(1);
                g_ticks.store(base + ((i + t) % 7 == 0 ? -5 : 0));
                const std::uint32_t value = now();
                if (value < previous)
                    wentBack = true;
                previous = value;
            }
            std::uint32_t seen = highest.load();
            while (previous > seen && !highest.compare_exchange_weak(seen, previous)) {
            }
        });
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_FALSE(wentBack.load());
    g_ticks = start;
    EXPECT_GE(now(), highest.load()); // seen by another thread: never lower
}

TEST(MonotonicClock, NeverDecreasesAcrossThreads)
{
    thread::CMonotonicClock clock;
    ExpectNeverDecreasesAcrossThreads([&] { return clock.Now(); }, 1000);
    ExpectNeverDecreasesAcrossThreads(GetMonotonicTime, GetMonotonicTime() + 1);
}

TEST(MonotonicClock, ProcessClockFollowsTheInjectedSource)
{
    const std::uint32_t before = GetMonotonicTime();
    CInjectedTicks ticks(before + 10);
    EXPECT_EQ(GetMonotonicTime(), before + 10);
    g_ticks = before + 5;
    EXPECT_EQ(GetMonotonicTime(), before + 10);
}

} // namespace
