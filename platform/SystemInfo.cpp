/*
 * Asks the processor, the proc file system and the kernel for facts about the machine.
 * GetPhysicalMemory just reads the text and leaves its meaning to ParseMemInfo, which looks up
 * each value with FindKilobytes and so also works on text from elsewhere. Failure shows as false
 * with zeroed outputs, or as an empty name.
 */
#include "platform/SystemInfo.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <charconv>

namespace platform {

namespace {

// The kB value of a "Name:   12345 kB" line.
bool FindKilobytes(std::string_view text, std::string_view key, std::uint64_t& bytes)
{
    // The first line that starts with the key decides: if its number is bad, no later line is
    // tried.
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view row = text.substr(line, end - line);
        line = end + 1;
        if (row.substr(0, key.size()) != key)
            continue;
        row.remove_prefix(key.size());
        // from_chars does not skip leading blanks itself.
        while (!row.empty() && (row.front() == ' ' || row.front() == '\t'))
            row.remove_prefix(1);
        std::uint64_t kilobytes = 0;
        const auto [rest, error] = std::from_chars(row.data(), row.data() + row.size(), kilobytes);
        // The last test keeps the multiplication from overflowing. The unit after the number is
        // not checked; 16 gives 16384 bytes.
        if (error != std::errc() || rest == row.data() || kilobytes > UINT64_MAX / 1024)
            return false;
        bytes = kilobytes * 1024;
        return true;
    }
    return false;
}

} // namespace

bool CpuId(std::uint32_t leaf, std::uint32_t subLeaf, SCpuIdRegisters& out)
{
    out = {};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(leaf, subLeaf, eax, ebx, ecx, edx);
    out = {eax, ebx, ecx, edx};
    return true;
#else
    (void)leaf;
    (void)subLeaf;
    return false;
#endif
}

bool ParseMemInfo(std::string_view text, std::uint64_t& total, std::uint64_t& available)
{
    total = available = 0;
    std::uint64_t t = 0, a = 0;
    // Parsed into locals, so the outputs stay 0 if just one value is found or more is available
    // than exists.
    if (!FindKilobytes(text, "MemTotal:", t) || !FindKilobytes(text, "MemAvailable:", a) || a > t)
        return false;
    total = t;
    available = a;
    return true;
}

bool GetPhysicalMemory(std::uint64_t& total, std::uint64_t& available)
{
    total = available = 0;
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The two lines come first; a few kilobytes hold them with room to spare.
    char buffer[8192];
    std::size_t used = 0;
    ssize_t n;
    // A read may return less than asked, so this goes on until end of file, an error or a full
    // buffer. If nothing was read, the parse fails.
    while (used < sizeof(buffer) && (n = ::read(fd, buffer + used, sizeof(buffer) - used)) > 0)
        used += static_cast<std::size_t>(n);
    ::close(fd);
    return ParseMemInfo(std::string_view(buffer, used), total, available);
}

std::string GetSystemName()
{
    utsname names;
    // On failure the fields of names are not set and must not be read.
    if (::uname(&names) != 0)
        return {};
    return std::string(names.sysname) + " " + names.release;
}

} // namespace platform
