// Reads arbitrary bytes as a LITP light block. A block that reads writes
// back as exactly its first 172 bytes; one that does not leaves every value
// at its default.
#include "engine3d/core/LightParamList.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const sealengine::CLightParamList defaults;
    sealengine::CLightParamList block;
    block.Set(3, 42.0f);
    fileimage::CFileImageAnalyser analyser(data, data + size);
    if (block.Read(analyser)) {
        fileimage::CFileImageMaker maker;
        block.Save(maker);
        if (size < 172 || maker.GetImage().size() != 172 || std::memcmp(maker.GetData(), data, 172) != 0)
            std::abort();
    } else if (std::memcmp(block.Values().data(), defaults.Values().data(), sizeof(float) * 41) != 0) {
        std::abort();
    }
    return 0;
}
