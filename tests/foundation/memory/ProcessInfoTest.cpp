/*
 * Checks the process queries against facts the test controls or can rely on, such as memory it has
 * just written.
 */
#include "foundation/memory/ProcessInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(ProcessInfo, WorkingSetFollowsTouchedMemory)
{
    const unsigned before = GetWorkingSetMB();
    EXPECT_GT(before, 0u);
    constexpr std::size_t kBytes = 96u << 20;
    auto block = std::make_unique<char[]>(kBytes);
    std::memset(block.get(), 1, kBytes);
    const unsigned after = GetWorkingSetMB();
    // The margin, 64 of the 96 MB written, leaves room for other pages leaving the working set
    // meanwhile.
    EXPECT_GE(after, before + 64) << before << " -> " << after;
    EXPECT_EQ(block[kBytes - 1], 1);
}

TEST(ProcessInfo, ProcessorFeatures)
{
#if defined(__x86_64__)
    // Every 64-bit x86 processor has both.
    EXPECT_TRUE(IsSSESupported());
    EXPECT_TRUE(IsSSE2Supported());
#else
    EXPECT_TRUE(!IsSSE2Supported() || IsSSESupported());
#endif
}

} // namespace
