#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the script tools write as a script's debug information file: the
// source files, functions, structs, declared names and constants, and the
// fields that describe damaged files for the reader's tests.
namespace ainasm {

// Written with its sub-types from version 6 on; before, as a code, a
// depth (the number of nested first sub-types less one) and a name.
struct SDebugType {
    std::int32_t code = -1;
    std::string name;
    std::vector<SDebugType> subTypes;
};

// A parameter of a function of versions 3 and 4, which store parameters
// instead of a signature; `withDefault` adds the block of a default value.
struct SDebugParameter {
    SDebugType type;
    std::string name;
    bool withDefault = false;
};

struct SDebugFunction {
    std::string name;
    std::string signature; // versions 5 and later
    SDebugType returnType; // versions 3 and 4
    std::vector<SDebugParameter> parameters;
    std::string text;
    std::int32_t value = 0;
};

struct SDebugStruct {
    std::string name;
    std::string text;
    std::int32_t value = 0;
    std::vector<SDebugFunction> methods;
};

namespace debugscope {
inline constexpr std::int32_t Global = 0;
inline constexpr std::int32_t Local = 1;
inline constexpr std::int32_t Constant = 2;
inline constexpr std::int32_t Member = 3;
} // namespace debugscope

struct SDebugVariable {
    std::int32_t scopeKind = debugscope::Global;
    std::string name;
    std::int32_t firstValue = 0;
    std::int32_t firstLine = 0; // from 1
    std::int32_t secondValue = 0;
    std::int32_t secondLine = 0; // from 1
    std::int32_t index = 0;
    SDebugType type;
    std::int32_t function = -1;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SDebugSourceFile {
    std::string name;
    std::string text; // none stored when empty
    std::vector<std::int32_t> lines;
    std::optional<std::int32_t> lineCount; // written in place of the table's size
    std::vector<SDebugVariable> variables;
};

// The authoring tool's constants, written from version 7 on.
struct SDebugConstants {
    std::vector<std::pair<std::string, std::int32_t>> ints;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::int32_t>> bools;
};

// Replacements that make a damaged file; unset fields are written right.
struct SDebugDamage {
    std::string magic = "JDBG";
    std::string keyTag = "KEYC";    // versions 3 and 4
    std::string secondTag = "JDG2"; // versions 3 and 4
    std::optional<std::int32_t> fileCountCheck; // both checks of versions 3 and 4
    std::optional<std::int32_t> compressedSize;
    std::optional<std::int32_t> bodySize;
    std::optional<std::size_t> bodyCut; // the body cut to this many bytes before compressing
    std::optional<std::size_t> fileCut;
    std::vector<std::uint8_t> bodyTrailing; // after the last list, inside the body
    // Words written over the body at these offsets before it is cut.
    std::vector<std::pair<std::size_t, std::int32_t>> bodyWords;
    std::vector<std::uint8_t> trailing;     // after the compressed body
};

struct SDebugImage {
    std::int32_t version = 7;
    std::vector<SDebugSourceFile> files;
    std::vector<SDebugFunction> functions;
    std::vector<SDebugStruct> structs;
    SDebugConstants constants;
    SDebugDamage damage;
};

} // namespace ainasm
