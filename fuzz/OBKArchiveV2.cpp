// Reads version-2 archives made from arbitrary bytes: a whole file as it
// comes, an arbitrary entry table in a sound container (so that the
// records themselves are reached past zlib's check), or a well-formed
// archive with a few bytes overwritten.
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
        const std::uint32_t count = input.ConsumeIntegralInRange<std::uint32_t>(0, 16);
        const auto table = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 2048));
        obkpack::MakeV2Image(table, count, input.ConsumeBool(), std::vector<std::uint8_t>(64, 0x5A), image);
        break;
    }
    default:
        image = fuzzsupport::DamagedArchive(input, 2);
        break;
    }
    fuzzsupport::ReadArchive(image, input);
    return 0;
}
