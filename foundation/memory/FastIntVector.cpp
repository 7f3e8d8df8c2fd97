#include "foundation/memory/FastIntVector.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace memory {

namespace {

constexpr std::uint64_t kMaxCount = UINT32_MAX;

// The vector has no way to report failure and its owners index it blindly,
// so carrying on with a short buffer would corrupt memory; stop instead.
[[noreturn]] void FatalOutOfMemory(std::uint64_t bytes)
{
    std::fprintf(stderr, "merel: out of memory (int vector of %llu bytes)\n",
                 static_cast<unsigned long long>(bytes));
    std::abort();
}

unsigned GrownCapacity(std::uint64_t wanted)
{
    return static_cast<unsigned>(wanted < kMaxCount ? wanted : kMaxCount);
}

} // namespace

CFastIntVector::~CFastIntVector()
{
    std::free(m_data);
}

void CFastIntVector::Reserve(unsigned capacity)
{
    if (capacity > m_capacity)
        Reallocate(capacity);
}

void CFastIntVector::GrowBy(unsigned n)
{
    Reallocate(GrownCapacity(std::uint64_t{m_capacity} + n));
}

void CFastIntVector::Grow()
{
    if (m_count == kMaxCount)
        FatalOutOfMemory((kMaxCount + 1) * sizeof(int));
    Reallocate(GrownCapacity(std::uint64_t{m_capacity} + m_count + 1));
}

void CFastIntVector::Reallocate(unsigned capacity)
{
    const std::size_t bytes = std::size_t{capacity} * sizeof(int);
    void* grown = std::realloc(m_data, bytes);
    if (!grown)
        FatalOutOfMemory(bytes);
    m_data = static_cast<int*>(grown);
    m_capacity = capacity;
}

} // namespace memory
