/*
 * Checks the reading of memory figures from text laid out like /proc/meminfo, and then what the
 * running machine reports about itself. Fixed texts allow exact results, while the live values are
 * held to loose bounds.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, MemInfoNeedsBothLinesWellFormed)
{
    struct SCase {
        const char* text;
        bool ok;
        std::uint64_t total;
        std::uint64_t available;
    };
    // Figures in kB come back as bytes, so 2 kB is 2048. The two lines may come in either order,
    // and a number too large for 64 bits is refused.
    const SCase cases[] = {
        {"MemTotal:       16384 kB\nMemFree:    1 kB\nMemAvailable:    4096 kB\n", true, 16384ull << 10, 4096ull << 10},
        {"MemAvailable: 1 kB\nMemTotal: 2 kB", true, 2048, 1024},
        {"MemTotal: 2 kB\n", false, 0, 0},
        {"MemTotal: x kB\nMemAvailable: 1 kB\n", false, 0, 0},
        {"MemTotal: 1 kB\nMemAvailable: 2 kB\n", false, 0, 0}, // more free than there is
        {"MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const SCase& c : cases) {
        // Starting at 7 shows that a failed parse sets both outputs to 0.
        std::uint64_t total = 7, available = 7;
        EXPECT_EQ(platform::ParseMemInfo(c.text, total, available), c.ok) << c.text;
        EXPECT_EQ(total, c.total) << c.text;
        EXPECT_EQ(available, c.available) << c.text;
    }
}

TEST(SystemInfo, ThisMachineDescribesItself)
{
    std::uint64_t total = 0, available = 0;
    EXPECT_TRUE(platform::GetPhysicalMemory(total, available));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    EXPECT_EQ(platform::GetSystemName().rfind("Linux ", 0), 0u);
#if defined(__x86_64__)
    // Leaf 0 returns the highest basic leaf in eax.
    platform::SCpuIdRegisters leaf0;
    ASSERT_TRUE(platform::CpuId(0, 0, leaf0));
    EXPECT_GE(leaf0.eax, 1u);
#endif
}

} // namespace
