// Reads version-3 archives made from arbitrary bytes; the wrapped tables,
// with a character table of every byte, reach the index lists and entry
// records past zlib's check.
#include "data/advengine/CharMap.h"
#include "fuzz/OBKArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzsupport::FuzzArchive(data, size, 3, [](FuzzedDataProvider& input) {
        static const advengine::CCharMap allBytes = [] {
            advengine::CCharMap map;
            std::string bytes;
            for (int b = 0; b < 256; ++b)
                bytes.push_back(static_cast<char>(b));
            map.InternIndices(bytes);
            return map;
        }();
        const bool rebuilt = input.ConsumeBool();
        const auto table = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 2048));
        std::vector<std::uint8_t> image;
        obkpack::MakeV3Image(allBytes, rebuilt, table, std::vector<std::uint8_t>(64, 0x5A), image);
        return image;
    });
}
