/*
 * Reads the resident page count from the proc file system and converts it to megabytes, and tests
 * single processor feature bits through CPUID. Failures are folded into 0 or false, so callers
 * cannot tell them from a real reading of that value.
 */
#include "foundation/memory/ProcessInfo.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "platform/SystemInfo.h"

namespace {

// Skips one decimal field of /proc/self/statm and reads the next.
bool ReadSecondField(const char* text, std::uint64_t& out)
{
    const char* p = text;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == text || *p != ' ')
        return false;
    ++p;
    const char* digits = p;
    std::uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Below this bound value * 10 + 9 still fits in 64 bits, so no digit can wrap the sum.
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p == digits)
        return false;
    out = value;
    return true;
}

bool FeatureBit(unsigned bit)
{
    // Leaf 0 says how many leaves there are; the feature bits are in leaf 1.
    platform::SCpuIdRegisters regs;
    // The order matters: leaf 1 is asked for only after leaf 0 has reported that it exists.
    if (!platform::CpuId(0, 0, regs) || regs.eax < 1 || !platform::CpuId(1, 0, regs))
        return false;
    return ((regs.edx >> bit) & 1u) != 0;
}

} // namespace

unsigned GetWorkingSetMB()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    // One byte is held back for the terminator that the parser stops at.
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    std::uint64_t pages = 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!ReadSecondField(text, pages) || pageSize <= 0)
        return 0;
    // The product is taken in 128 bits so it cannot wrap: 25600 pages of 4096 bytes are 104857600
    // bytes, or 100 MB.
    const auto bytes = static_cast<unsigned __int128>(pages) * static_cast<std::uint64_t>(pageSize);
    const auto megabytes = bytes >> 20;
    return static_cast<unsigned>(megabytes < UINT32_MAX ? megabytes : UINT32_MAX);
}

bool IsSSESupported()
{
    return FeatureBit(25);
}

bool IsSSE2Supported()
{
    return FeatureBit(26);
}
