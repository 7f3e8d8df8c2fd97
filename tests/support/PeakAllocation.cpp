#include "tests/support/PeakAllocation.h"

#include "foundation/common/AddressSanitizer.h"

#include <atomic>
#include <cstddef>

#if defined(MEREL_ASAN)
#define MEREL_COUNT_ALLOCATIONS 1
// The sanitizer runtime's allocator interface; g++ ships the runtime
// without this header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, std::size_t),
                                              void (*freed)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#else
#define MEREL_COUNT_ALLOCATIONS 0
#endif

namespace testsupport {

namespace {

// Bytes allocated minus bytes freed since the hooks went in, and the most
// that figure reached since the last reset.
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::int64_t> g_start{0};
// Blocks of at least g_largeSize bytes allocated (none counted at 0).
std::atomic<std::size_t> g_largeSize{0};
std::atomic<std::int64_t> g_large{0};

#if MEREL_COUNT_ALLOCATIONS
void OnAllocate(const volatile void*, std::size_t size)
{
    const std::size_t large = g_largeSize.load(std::memory_order_relaxed);
    if (large > 0 && size >= large)
        g_large.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t held = g_held.fetch_add(std::int64_t(size), std::memory_order_relaxed) + std::int64_t(size);
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

// Called before the block is given back, while its size can still be read.
void OnFree(const volatile void* block)
{
    g_held.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(block)),
                     std::memory_order_relaxed);
}

bool InstallHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}
#else
bool InstallHooks() { return false; }
#endif

} // namespace

bool CanCountAllocations() { return InstallHooks(); }

std::int64_t PeakAllocationGrowth(const std::function<void()>& run)
{
    InstallHooks();
    const std::int64_t start = g_held.load();
    g_start.store(start);
    g_peak.store(start);
    run();
    return g_peak.load() - start;
}

std::int64_t HeldAllocationGrowth() { return g_held.load() - g_start.load(); }

std::int64_t CountAllocationsOfAtLeast(std::size_t bytes, const std::function<void()>& run)
{
    InstallHooks();
    g_large.store(0);
    g_largeSize.store(bytes);
    run();
    g_largeSize.store(0);
    return g_large.load();
}

} // namespace testsupport
