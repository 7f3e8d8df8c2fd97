// Feeds the compiled script loader two ways: the input as a whole file
// (container, sizes, zlib stream), and the input as the expanded chunk
// stream wrapped in a well-formed container, so that mutations reach every
// chunk reader instead of stopping at the zlib check. A file that loads is
// then walked through the program model's lookups.
//
// Seeds in corpus/CodeLoader: every.ain, made by merel-asm from the program
// with every chunk in tests/tools/ainasm/DisassemblerTest.cpp (kEveryChunk),
// and every.stream, the same file's chunk stream after inflating it.
#include "vm/tarnvm/AinLoader.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Walk(const tarnvm::CAinFile& file)
{
    for (int i = -1; i <= file.GetMessageCount(); ++i)
        file.GetMessage(i);
    for (int i = -1; i <= file.GetStringCount(); ++i)
        file.GetString(i);
    for (const auto& function : file.Functions()) {
        file.FindFunctionAt(function.address);
        file.FindFunctionAt(function.address - 1);
        file.FindFunctionByName(function.name);
        std::int32_t number = 0;
        file.FindFunctionBySignature(function.signature, number);
        for (const auto& variable : function.variables) {
            variable.type.GetTypeName(file);
            variable.type.GetArrayDepth();
            variable.type.GetElementTypeCode();
        }
    }
    for (const auto& global : file.Globals())
        global.type.GetTypeName(file);
    for (std::size_t i = 0; i < file.Libraries().size(); ++i)
        file.GetLibraryFunction(static_cast<std::int32_t>(i), 0);
    for (const auto& name : file.ObjectGroups())
        file.FindObjectGroup(name);
}

void Load(const std::uint8_t* data, std::size_t size)
{
    tarnvm::CAinFile file;
    tarnvm::CAinLoader loader(file, "fuzz.ain");
    if (loader.Load(data, size))
        Walk(file);
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Load(data, size);

    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> file(16 + packedSize);
    if (compress2(file.data() + 16, &packedSize, data, static_cast<uLong>(size), 1) != Z_OK)
        return 0;
    file.resize(16 + packedSize);
    std::memcpy(file.data(), "AI2", 4);
    PutInt32(file, 4, 0);
    PutInt32(file, 8, static_cast<std::uint32_t>(size));
    PutInt32(file, 12, static_cast<std::uint32_t>(packedSize));
    Load(file.data(), file.size());
    return 0;
}
