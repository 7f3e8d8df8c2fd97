// Reads version-3 archives made from arbitrary bytes: a whole file as it
// comes, an arbitrary bit-packed entry table in a sound container with a
// character table of every byte (so that the index lists and records are
// reached past zlib's check), or a well-formed archive with a few bytes
// overwritten.
#include "data/advengine/CharMap.h"
#include "fuzz/OBKArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::uint8_t> image;
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        image = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
        break;
    case 1: {
        static const advengine::CCharMap allBytes = [] {
            advengine::CCharMap map;
            std::string bytes;
            for (int b = 0; b < 256; ++b)
                bytes.push_back(static_cast<char>(b));
            map.InternIndices(bytes);
            return map;
        }();
        const auto table = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 2048));
        obkpack::MakeV3Image(allBytes, input.ConsumeBool(), table, std::vector<std::uint8_t>(64, 0x5A), image);
        break;
    }
    default:
        image = fuzzsupport::DamagedArchive(input, 3);
        break;
    }
    fuzzsupport::ReadArchive(image, input);
    return 0;
}
