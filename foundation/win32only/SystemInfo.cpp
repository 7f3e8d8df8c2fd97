/*
 * Answers questions about the processor, memory and operating system through the platform layer.
 * GetCpuInfo turns identification registers into text and feature flags; the other two functions
 * convert or pass on a single platform answer. The functions with output parameters clear them
 * first, so an early return leaves empty or zero values.
 */
#include "foundation/win32only/SystemInfo.h"

#include "platform/SystemInfo.h"

#include <cstring>

namespace {

// count may be at most 12, which fills the 48 bytes exactly and leaves no terminator, so strnlen
// stops at the first NUL or at count * 4.
std::string RegisterText(const std::uint32_t* registers, std::size_t count)
{
    char text[48] = {};
    std::memcpy(text, registers, count * 4);
    return std::string(text, ::strnlen(text, count * 4));
}

bool Bit(std::uint32_t value, unsigned bit)
{
    return ((value >> bit) & 1u) != 0;
}

} // namespace

void GetCpuInfo(std::string& vendor, std::uint32_t& signature, std::uint32_t& features, std::string& brand)
{
    vendor.clear();
    brand.clear();
    signature = features = 0;
    platform::SCpuIdRegisters leaf0, leaf1, leaf7;
    if (!platform::CpuId(0, 0, leaf0))
        return;
    // The vendor text runs through ebx, edx, ecx, not through the registers in alphabetical order.
    const std::uint32_t vendorRegisters[3] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
    vendor = RegisterText(vendorRegisters, 3);
    // Leaf 0 gives the highest basic leaf in eax; higher leaves are asked for only when it reaches
    // them.
    if (leaf0.eax >= 1)
        platform::CpuId(1, 0, leaf1);
    if (leaf0.eax >= 7)
        platform::CpuId(7, 0, leaf7);
    signature = leaf1.eax;
    const struct {
        std::uint32_t flag;
        std::uint32_t source;
        unsigned bit;
    } table[] = {
        {kCpuMMX, leaf1.edx, 23},   {kCpuSSE, leaf1.edx, 25},   {kCpuSSE2, leaf1.edx, 26},
        {kCpuSSE3, leaf1.ecx, 0},   {kCpuSSSE3, leaf1.ecx, 9},  {kCpuSSE41, leaf1.ecx, 19},
        {kCpuSSE42, leaf1.ecx, 20}, {kCpuAVX, leaf1.ecx, 28},   {kCpuAVX2, leaf7.ebx, 5},
    };
    for (const auto& entry : table)
        if (Bit(entry.source, entry.bit))
            features |= entry.flag;

    platform::SCpuIdRegisters extended;
    platform::CpuId(0x80000000u, 0, extended);
    // The brand text takes leaves 0x80000002 to 0x80000004, so a highest leaf of 0x80000003 is not
    // enough.
    if (extended.eax > 0x80000003u) {
        std::uint32_t brandRegisters[12];
        for (std::uint32_t i = 0; i < 3; ++i) {
            platform::SCpuIdRegisters part;
            platform::CpuId(0x80000002u + i, 0, part);
            brandRegisters[i * 4 + 0] = part.eax;
            brandRegisters[i * 4 + 1] = part.ebx;
            brandRegisters[i * 4 + 2] = part.ecx;
            brandRegisters[i * 4 + 3] = part.edx;
        }
        brand = RegisterText(brandRegisters, 12);
    }
}

bool GetMemoryStatus(std::uint32_t& totalMB, std::uint32_t& usedMB)
{
    totalMB = usedMB = 0;
    std::uint64_t total = 0, available = 0;
    if (!platform::GetPhysicalMemory(total, available))
        return false;
    // Shifting by 20 divides by 1048576 and rounds down: 8589934592 bytes give 8192.
    totalMB = static_cast<std::uint32_t>(total >> 20);
    usedMB = static_cast<std::uint32_t>((total - available) >> 20);
    return true;
}

std::string GetOSName()
{
    const std::string name = platform::GetSystemName();
    return name.empty() ? std::string("\x95\x73\x96\xBE ") : name;
}
