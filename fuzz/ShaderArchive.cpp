// Opens arbitrary shader archives from memory and from a game file and
// reads every entry the table names plus a few ids it may not.
#include "fuzz/FuzzFolder.h"
#include "graphics/graphengine/ShaderArchive.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool fromFile = input.ConsumeBool();
    const std::uint32_t extraId = input.ConsumeIntegral<std::uint32_t>();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    graphengine::CShaderArchive archive;
    bool opened = false;
    if (fromFile) {
        fuzzsupport::WriteInput("Shader.slk", bytes);
        opened = archive.Open("Shader.slk");
    } else {
        opened = archive.OpenMemory(bytes);
    }
    if (!opened)
        return 0;
    std::vector<std::uint8_t> out;
    for (std::uint32_t id = 0; id < 16; ++id)
        archive.Read(id, out);
    archive.Read(extraId, out);
    return 0;
}
