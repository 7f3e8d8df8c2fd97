// The leak check of a sanitized test program over a thread's dynamic TLS
// block that starts 16 bytes into a page, where the sanitizer runtime would
// take the allocator's own header before the block for its bounds and die
// scanning them (TestMain has it leave such blocks alone). The block is made
// to land there by taking blocks of its size from the allocator until the
// next one would.
#include "foundation/common/AddressSanitizer.h"
#include "platform/HostPath.h"
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(MEREL_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(DynamicTlsLeakCheck, ABlockSixteenBytesIntoAPageIsCheckedAndWhatItHoldsIsNoLeak)
{
#if !defined(MEREL_ASAN)
    GTEST_SKIP() << "built without the leak checker";
#else
    platform::CSharedLibrary library;
    ASSERT_TRUE(library.Load(platform::ToEnginePath(MEREL_FIXTURE_DYNAMICTLS)));
    const auto slots = reinterpret_cast<void** (*)()>(library.GetSymbol("DynamicTlsSlots"));
    ASSERT_NE(slots, nullptr);

    constexpr std::uintptr_t kPage = 4096;
    std::uintptr_t blockAddress = 0;
    int leakCheck = -1;
    // Each new thread gets a block of the library at its first use, taken
    // from an allocator cache of the thread's own, which mostly hands out
    // blocks of one size a fixed step apart: blocks are taken until two
    // steps agree that the next one starts 16 bytes into a page.
    for (int attempt = 0; attempt < 20 && blockAddress % kPage != 16; ++attempt) {
        std::thread([&] {
            constexpr std::size_t kBlockSize = 3 * sizeof(void*);
            std::vector<std::uintptr_t> taken;
            taken.reserve(1 << 16);
            while (taken.size() < taken.capacity()) {
                taken.push_back(reinterpret_cast<std::uintptr_t>(std::malloc(kBlockSize)));
                const std::size_t n = taken.size();
                if (n >= 3 && taken[n - 1] - taken[n - 2] == taken[n - 2] - taken[n - 3] &&
                    (2 * taken[n - 1] - taken[n - 2]) % kPage == 16)
                    break;
            }
            void** block = slots();
            blockAddress = reinterpret_cast<std::uintptr_t>(block);
            for (std::uintptr_t p : taken)
                std::free(reinterpret_cast<void*>(p));
            if (blockAddress % kPage != 16)
                return;
            // Nothing but the thread's block points to this.
            block[0] = std::malloc(64);
            leakCheck = __lsan_do_recoverable_leak_check();
            std::free(block[0]);
            block[0] = nullptr;
        }).join();
    }
    if (blockAddress % kPage != 16)
        GTEST_SKIP() << "the library's block never landed 16 bytes into a page";
    EXPECT_EQ(leakCheck, 0);
#endif
}

} // namespace
