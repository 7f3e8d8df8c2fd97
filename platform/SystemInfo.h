#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Facts about the machine and the system the engine runs on.
namespace platform {

struct SCpuIdRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// The processor identification instruction for a leaf and sub-leaf; false
// (all registers 0) on processors that have none.
bool CpuId(std::uint32_t leaf, std::uint32_t subLeaf, SCpuIdRegisters& out);

// Physical memory in bytes: the total and what is available to programs,
// from /proc/meminfo. False (both 0) when it cannot be read.
bool GetPhysicalMemory(std::uint64_t& total, std::uint64_t& available);

// The same from the text of a meminfo file ("MemTotal:", "MemAvailable:",
// values in kB); false when either line is missing or malformed.
bool ParseMemInfo(std::string_view text, std::uint64_t& total, std::uint64_t& available);

// The system's name and kernel release, e.g. "Linux 6.1.0-18-amd64"; ""
// when the system does not say.
std::string GetSystemName();

} // namespace platform
