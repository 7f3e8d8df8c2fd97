#pragma once

#include "debug/debugfile/Function.h"
#include "debug/debugfile/Struct.h"
#include "debug/debugfile/VarSource.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/common/Memory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace debugfile {

// One source file of the script: its name, its text (with a NUL after it;
// none when the file stores no text), the code offset of each line's first
// instruction (-1 for a line without code) and the names it declares.
struct SSourceFile {
    std::string name;
    common::CInterfacePtr<IMemory> text;
    std::vector<std::int32_t> lines;
    std::vector<CVarSource> variables;
};

// Sorted by name byte for byte; a name given twice keeps its first value.
template <class T>
using ConstantTable = std::map<std::string, T, std::less<>>;

// Everything a debug information file holds, as it was read.
struct SDebugTables {
    std::vector<SSourceFile> files;
    std::vector<CFunction> functions;
    std::vector<CStruct> structs;
    ConstantTable<std::int32_t> intConstants;
    ConstantTable<float> floatConstants;
    ConstantTable<std::string> stringConstants;
    ConstantTable<std::int32_t> boolConstants;
};

} // namespace debugfile
