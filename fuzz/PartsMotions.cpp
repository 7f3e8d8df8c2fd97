// Reads arbitrary bytes as the byte form of the main EX data (packed first
// when the first byte is odd, see ReadBinaryInput), loads its parts motions
// and applies each at times and speeds taken from the input and at the
// edges of their ranges.
#include "fuzz/EXReaderWalk.h"
#include "parts/core/GUIModel.h"
#include "parts/core/PartsMotion.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    exfile::CEXReader* reader = exfuzz::ReadBinaryInput(data, size);
    if (!reader)
        return 0;
    partsengine::CPartsMotionMap motions;
    partsengine::LoadPartsMotions(reader, motions);
    std::int32_t time = 0;
    float fps = 30.0f;
    if (size >= 8) {
        std::memcpy(&time, data + size - 8, 4);
        std::memcpy(&fps, data + size - 4, 4);
    }
    const std::int32_t times[] = {time, 0, 1550, -1, INT32_MAX, INT32_MIN};
    const float speeds[] = {fps, 30.0f, 0.0f, -1.0f, 1e30f};
    for (const auto& [name, motion] : motions) {
        for (const std::int32_t t : times) {
            for (const float s : speeds) {
                partsengine::CGUIModel model;
                motion.Apply(t, s, &model);
            }
        }
    }
    reader->Release();
    return 0;
}
