#include "foundation/memory/ProcessInfo.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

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
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid asks leaf 0 first and refuses when leaf 1 is not there.
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return ((d >> bit) & 1u) != 0;
#else
    (void)bit;
    return false;
#endif
}

} // namespace

unsigned GetWorkingSetMB()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    std::uint64_t pages = 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!ReadSecondField(text, pages) || pageSize <= 0)
        return 0;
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
