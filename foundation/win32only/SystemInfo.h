#pragma once

#include <cstdint>
#include <string>

// Descriptions of the machine that scripts can ask for.

// Bits of the features output of GetCpuInfo.
enum ECpuFeature : std::uint32_t {
    kCpuMMX = 1u << 0,
    kCpuSSE = 1u << 1,
    kCpuSSE2 = 1u << 2,
    kCpuSSE3 = 1u << 3,
    kCpuSSSE3 = 1u << 4,
    kCpuSSE41 = 1u << 5,
    kCpuSSE42 = 1u << 6,
    kCpuAVX = 1u << 7,
    kCpuAVX2 = 1u << 8,
};

// The processor's 12-character vendor text, its signature (family, model
// and stepping as leaf 1 reports them), its features (ECpuFeature bits) and
// its brand text ("" when the processor has none). Everything is empty or 0
// on processors without the identification instruction.
void GetCpuInfo(std::string& vendor, std::uint32_t& signature, std::uint32_t& features, std::string& brand);

// Physical memory in megabytes: the total, and what is in use (total less
// what is available). False, both 0, when the system does not say.
bool GetMemoryStatus(std::uint32_t& totalMB, std::uint32_t& usedMB);

// The system's name, a space and its release, e.g. "Linux 6.1.0-18-amd64";
// "\x95\x73\x96\xBE " ("unknown" and a space) when the system does not say.
std::string GetOSName();
