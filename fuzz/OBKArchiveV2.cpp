// Reads version-2 archives made from arbitrary bytes; the wrapped tables
// reach the entry records past zlib's check.
#include "fuzz/OBKArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzsupport::FuzzArchive(data, size, 2, [](FuzzedDataProvider& input) {
        const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 16);
        const bool rebuilt = input.ConsumeBool();
        const auto table = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 2048));
        std::vector<std::uint8_t> image;
        obkpack::MakeV2Image(table, count, rebuilt, std::vector<std::uint8_t>(64, 0x5A), image);
        return image;
    });
}
