// Feeds the debug information reader two ways: the input as a whole file
// (header, sizes, zlib stream), and the input after its first byte as the
// body of a well-formed file whose version that byte picks (3 to 7), so that
// mutations reach every section instead of stopping at the zlib check. A
// file that reads is then asked every question.
//
// Seeds in corpus/DebugInfo: vN.DebugA, made by "merel-asm --debug=N" for
// N = 3 to 7 from the program of
// tests/debug/debugfile/AssembledDebugInfoTest.cpp (kProgram: globals,
// locals, a struct with a method, nested arrays, constants), and vN.body,
// the version byte N - 3 and that file's inflated body.
#include "debug/debugfile/DebugFile.h"
#include "foundation/common/Memory.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Ask(debugfile::CDebugFile& file)
{
    int index = 0, line = 0, offset = 0;
    for (int probe : {0, 1, 2, 100, 0x7FFFFFFF, -1})
        file.FindLine(index, line, probe);
    for (int f = -1; f <= file.GetFileCount(); ++f) {
        file.GetFileName(f);
        if (IMemory* text = file.GetFileText(f); text && text->GetBuffer()[text->GetSize() - 1] != 0)
            __builtin_trap();
        for (int l = -1; l < 4; ++l)
            file.GetLineCodeOffset(f, l, offset);
        for (int v = -1; v <= file.GetFileVariableCount(f); ++v) {
            if (IDebugFileVarSource* variable = file.GetFileVariable(f, v)) {
                IDebugFileObjType* type = variable->GetType();
                while (type && type->GetSubTypeCount() > 0)
                    type = type->GetSubType(0);
                variable->GetFirstLine();
                variable->GetSecondLine();
            }
        }
    }
    for (int s = -1; s <= file.GetStructCount(); ++s) {
        if (IDebugFileStruct* record = file.GetStruct(s))
            record->GetMethod(record->GetMethodCount() - 1);
    }
    for (int f = -1; f <= file.GetFunctionCount(); ++f) {
        if (IDebugFileFunction* function = file.GetFunction(f))
            file.FindFunction(function->GetName());
    }
    file.GetStringConstant("LIMIT");
    file.GetBoolConstant("ON");
}

void Read(const std::uint8_t* data, std::size_t size)
{
    debugfile::CDebugFile file;
    if (file.Read(data, size))
        Ask(file);
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Read(data, size);
    if (size < 1)
        return 0;

    const std::uint32_t version = 3 + data[0] % 5;
    const std::uint8_t* body = data + 1;
    const std::size_t bodySize = size - 1;
    uLongf packedSize = compressBound(static_cast<uLong>(bodySize));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, body, static_cast<uLong>(bodySize), 1) != Z_OK)
        return 0;
    std::vector<std::uint8_t> file = {'J', 'D', 'B', 'G'};
    PutInt32(file, version);
    if (version <= 4) {
        file.insert(file.end(), {'K', 'E', 'Y', 'C', 0, 0, 0, 0});
    }
    PutInt32(file, static_cast<std::uint32_t>(packedSize));
    PutInt32(file, static_cast<std::uint32_t>(bodySize));
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    Read(file.data(), file.size());
    return 0;
}
