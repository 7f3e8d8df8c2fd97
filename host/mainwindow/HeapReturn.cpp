/*
 * Looks at the allocator's free bytes on every 60th frame and trims when they have grown enough;
 * sanitizer builds compile it to nothing.
 */
#include "host/mainwindow/HeapReturn.h"

#include "foundation/common/AddressSanitizer.h"

#include <malloc.h>

#include <algorithm>

#if defined(__SANITIZE_THREAD__)
#define MEREL_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MEREL_SANITIZER_HEAP 1
#endif
#endif
#if defined(MEREL_ASAN)
#define MEREL_SANITIZER_HEAP 1
#endif

namespace mainwindow {

void CHeapReturn::AfterFrame()
{
#if !defined(MEREL_SANITIZER_HEAP)
    if (++m_frames < kFrames)
        return;
    m_frames = 0;
    // Counting the free bytes walks the heaps' free lists: some 70 us.
    const std::size_t freeBytes = mallinfo2().fordblks;
    // m_lowest starts at 0, so the first trim comes at 32 MiB free; after one at 40 the next waits
    // for 72, or less if the count drops.
    if (freeBytes >= m_lowest + kSlack) {
        malloc_trim(0);
        m_lowest = freeBytes;
    }
    m_lowest = std::min(m_lowest, freeBytes);
#endif
}

} // namespace mainwindow
