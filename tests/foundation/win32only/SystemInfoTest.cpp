#include "foundation/win32only/Resource.h"
#include "foundation/win32only/SystemInfo.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The value of the first "key : value" line of /proc/cpuinfo.
std::string CpuInfoField(const std::string& key)
{
    std::ifstream file("/proc/cpuinfo");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key, 0) == 0 && line.find(':') != std::string::npos) {
            const std::size_t start = line.find_first_not_of(' ', line.find(':') + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

#if defined(__x86_64__)
// The kernel reads the same CPUID leaves, so the vendor and stepping agree and
// every flag it lists is one the processor reports (it may hide some, for
// example AVX when the system does not save its registers). The brand text is
// left out of the comparison: a virtual machine may name the processor in
// CPUID differently from what the kernel shows.
TEST(Win32SystemInfo, ProcessorAgreesWithTheKernel)
{
    std::string vendor, brand;
    std::uint32_t signature = 0, features = 0;
    GetCpuInfo(vendor, signature, features, brand);
    EXPECT_EQ(vendor, CpuInfoField("vendor_id"));
    EXPECT_EQ(vendor.size(), 12u);
    EXPECT_EQ(signature & 15, std::stoul(CpuInfoField("stepping")));

    const std::string all = " " + CpuInfoField("flags") + " ";
    const struct {
        const char* flag;
        std::uint32_t bit;
    } table[] = {
        {"mmx", kCpuMMX},     {"sse", kCpuSSE},       {"sse2", kCpuSSE2},
        {"pni", kCpuSSE3},    {"ssse3", kCpuSSSE3},   {"sse4_1", kCpuSSE41},
        {"sse4_2", kCpuSSE42}, {"avx", kCpuAVX},      {"avx2", kCpuAVX2},
    };
    for (const auto& entry : table) {
        if (all.find(std::string(" ") + entry.flag + " ") != std::string::npos) {
            EXPECT_NE(features & entry.bit, 0u) << entry.flag;
        }
    }
    const std::uint32_t everyX64 = kCpuMMX | kCpuSSE | kCpuSSE2;
    EXPECT_EQ(features & everyX64, everyX64);
    EXPECT_EQ(features >> 9, 0u);

    // The brand is at most 48 printable characters, without the padding NULs.
    EXPECT_LE(brand.size(), 48u);
    for (const char c : brand)
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int(static_cast<unsigned char>(c)) << " in " << brand;
    if (!brand.empty()) {
        EXPECT_FALSE(Trim(brand).empty());
    }
}
#endif

TEST(Win32SystemInfo, MemoryAndSystemName)
{
    std::uint32_t total = 0, used = 0;
    ASSERT_TRUE(GetMemoryStatus(total, used));
    EXPECT_GT(total, 0u);
    EXPECT_LE(used, total);
    EXPECT_EQ(GetOSName().rfind("Linux ", 0), 0u);
}

TEST(Resource, CopiesOnlyResourcesThatHaveBytes)
{
    static const char bytes[] = "SLK archive";
    static const char nothing[] = "";
    platform::RegisterResource(131, "SLK", bytes, sizeof(bytes) - 1);
    platform::RegisterResource(132, "SLK", nothing, 0);

    std::vector<std::uint8_t> out{9};
    EXPECT_FALSE(LoadResourceBytes(nullptr, 133, "SLK", out));
    EXPECT_FALSE(LoadResourceBytes(nullptr, 132, "SLK", out)) << "empty";
    EXPECT_EQ(out, std::vector<std::uint8_t>{9}) << "untouched on failure";
    EXPECT_TRUE(LoadResourceBytes(nullptr, 131, "slk", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "SLK archive");
}

} // namespace
