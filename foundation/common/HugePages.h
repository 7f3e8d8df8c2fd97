#pragma once

#include <cstddef>
#include <vector>

namespace common {

// Asks the kernel to back the whole 2 MiB blocks inside the bytes at data
// with huge pages when they are first touched. A model or a file image of
// tens of megabytes is otherwise handed over 4 KiB at a time, a fault each,
// and where a fault is dear (a virtual machine) those faults and not the
// work set how long a load takes. Room never touched still costs nothing;
// a block touched at all costs its whole 2 MiB. Does nothing for smaller
// ranges, or where the kernel keeps huge pages off.
void AdviseHugePages(void* data, std::size_t bytes);

// Reserves room for count elements and advises it as above: for a list
// about to be filled whole.
template <class T, class TAllocator>
void ReserveInHugePages(std::vector<T, TAllocator>& list, std::size_t count)
{
    const bool fresh = list.capacity() < count;
    list.reserve(count);
    if (fresh)
        AdviseHugePages(list.data(), list.capacity() * sizeof(T));
}

} // namespace common
