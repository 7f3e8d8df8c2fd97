#pragma once

#include <cstddef>

namespace common {

// Asks for the cache lines of the kSize bytes at block, to be written: for
// objects about to be built or torn down whose memory has long left the
// cache, so that their misses overlap instead of coming one by one. Reads
// nothing; any address will do. A step of a line from the start meets every
// line but perhaps the last, which the last byte names.
template <std::size_t kSize>
inline void PrefetchLines(const void* block)
{
    static_assert(kSize > 0);
    constexpr std::size_t kLine = 64;
    const char* bytes = static_cast<const char*>(block);
    // One instruction a line.
#pragma GCC unroll 64
    for (std::size_t offset = 0; offset < kSize; offset += kLine)
        __builtin_prefetch(bytes + offset, 1, 3);
    __builtin_prefetch(bytes + kSize - 1, 1, 3);
}

// The same for the bytes from first up to end (not empty), to be read: for
// a walk over objects found one through another, asked for ahead of it.
inline void PrefetchLinesToRead(const void* first, const void* end)
{
    constexpr std::size_t kLine = 64;
    const char* const last = static_cast<const char*>(end) - 1;
    for (const char* at = static_cast<const char*>(first); at < last; at += kLine)
        __builtin_prefetch(at, 0, 3);
    __builtin_prefetch(last, 0, 3);
}

} // namespace common
