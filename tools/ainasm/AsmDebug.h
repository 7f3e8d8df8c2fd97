#pragma once

#include "tools/ainasm/DebugImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ainasm {

// A named constant of the constants statement: type code 10, 11, 12 or 47
// and its value.
struct SAsmConstant {
    std::int32_t code = 10;
    std::string name;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    int line = 0;
};

// What the assembler notes for the debug information beside the program:
// where in the text each instruction and declaration stands (lines from
// 1), the constants, and the debug statement's settings.
struct SAsmDebug {
    std::vector<std::pair<int, std::int32_t>> instructionLines; // line, code offset
    std::vector<int> globalLines;
    std::vector<std::vector<int>> functionLines; // each variable of each function
    std::vector<std::vector<int>> memberLines;   // each member of each struct
    std::vector<SAsmConstant> constants;

    // The debug statement.
    std::optional<std::int32_t> version;
    std::optional<std::vector<std::int32_t>> lines; // the text's own line table, as given
    std::optional<std::int32_t> lineCount;
    bool noText = false;
    std::vector<SDebugSourceFile> moreFiles;
    SDebugDamage damage;
};

} // namespace ainasm
