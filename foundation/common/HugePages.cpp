#include "foundation/common/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace common {

void AdviseHugePages(void* data, std::size_t bytes)
{
    constexpr std::uintptr_t kBlock = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kBlock - 1) & ~(kBlock - 1);
    const std::uintptr_t end = (start + bytes) & ~(kBlock - 1);
    if (first >= end)
        return;
    // Advice only: a kernel without huge pages refuses it and nothing changes.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace common
