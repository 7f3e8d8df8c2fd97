/*
 * Turns an assembled program and its text into the records that the debug writer serialises.
 * MakeDebugImage builds the program's own source file first, with its line table and variable
 * records, then the function and struct records and the constants' tables, and finally passes the
 * damage on unapplied. Program types pass through DebugType, and where a type is needed as text,
 * through the reader's own type class. The image is only read, and tables given explicitly by the
 * debug statement win over computed ones.
 */
#include "tools/ainasm/DebugImageMaker.h"

#include "debug/debugfile/ObjectType.h"
#include "vm/tarnvm/ObjType.h"

#include <algorithm>

namespace ainasm {

namespace {

using tarnvm::CObjType;
using tarnvm::SAinProgram;

// Copies the type tree node by node; the recursion ends at types without sub-types.
debugfile::CObjectType ReaderType(const SDebugType& type)
{
    debugfile::CObjectType result;
    result.code = type.code;
    result.name = type.name;
    for (const auto& sub : type.subTypes)
        result.subTypes.push_back(ReaderType(sub));
    return result;
}

// The spelling comes from the reader's class, so signatures and element names follow its rules and
// need no second formatter here.
std::string TypeText(const SDebugType& type)
{
    return ReaderType(type).Text();
}

SDebugType DebugType(const SAinProgram& program, const CObjType& type)
{
    SDebugType result;
    result.code = type.GetTypeCode();
    result.name = type.GetDeclaredName(program);
    for (const auto& sub : type.SubTypes())
        result.subTypes.push_back(DebugType(program, sub));
    // An array names its innermost element: old files keep only that.
    if (!result.subTypes.empty()) {
        // Only first sub-types are followed, the same path that WriteType counts for the old depth
        // field. For an array of arrays of int the walk goes from the outer array over the inner
        // one to int, and the outer type is named after int.
        const SDebugType* element = &result.subTypes.front();
        while (!element->subTypes.empty())
            element = &element->subTypes.front();
        result.name = TypeText(*element);
    }
    return result;
}

// Line k of the text (from 0) gets the offset of its first instruction.
std::vector<std::int32_t> LineTable(const SAinImage& image, std::string_view text)
{
    // Counting newlines misses a last line that lacks one: "a\nb" has one newline but two lines,
    // while "a\nb\n" has two of both. An empty text has no lines.
    std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        ++lineCount;
    std::vector<std::int32_t> lines(lineCount + 1, -1);
    for (const auto& [line, offset] : image.debug.instructionLines) {
        // Source lines count from 1. A line of 0 would wrap to a huge index and be dropped by the
        // bounds test.
        const auto index = static_cast<std::size_t>(line - 1);
        // The first pair seen for a line wins: with (3, 10) and (3, 16), entry 2 becomes 10 and
        // stays so. This gives the line's first instruction as long as the pairs come in code
        // order.
        if (index < lineCount && lines[index] == -1)
            lines[index] = offset;
    }
    // The extra entry holds the code size as the end bound; for an empty text it is the whole
    // table.
    lines[lineCount] = static_cast<std::int32_t>(image.code.size());
    return lines;
}

// Both line fields get the same line, and the value fields keep their defaults. Callers pass -1 as
// the function for variables that belong to none.
SDebugVariable Variable(const SAinProgram& program, std::int32_t kind, const tarnvm::SVariable& variable,
                        std::int32_t index, std::int32_t function, int line)
{
    SDebugVariable result;
    result.scopeKind = kind;
    result.name = variable.name;
    result.firstLine = result.secondLine = line;
    result.index = index;
    result.type = DebugType(program, variable.type);
    result.function = function;
    return result;
}

// Line lists may be shorter than the program's tables; 0 then stands for an unknown line, since
// real lines start at 1.
int LineAt(const std::vector<std::vector<int>>& lines, std::size_t record, std::size_t variable)
{
    return record < lines.size() && variable < lines[record].size() ? lines[record][variable] : 0;
}

// Appends globals, locals, members and constants in that order. The index is the position within
// the owner: the third variable of function 5 gets index 2 and function 5. A function's arguments
// are among its variables, so they appear here as locals as well as in its parameter list.
void AddVariables(const SAinImage& image, std::vector<SDebugVariable>& out)
{
    const SAinProgram& program = image.program;
    const SAsmDebug& debug = image.debug;
    for (std::size_t i = 0; i < program.globals.size(); ++i) {
        const int line = i < debug.globalLines.size() ? debug.globalLines[i] : 0;
        out.push_back(Variable(program, debugscope::Global, program.globals[i], static_cast<std::int32_t>(i), -1, line));
    }
    for (std::size_t f = 0; f < program.functions.size(); ++f) {
        const auto& variables = program.functions[f].variables;
        for (std::size_t i = 0; i < variables.size(); ++i)
            out.push_back(Variable(program, debugscope::Local, variables[i], static_cast<std::int32_t>(i),
                                   static_cast<std::int32_t>(f), LineAt(debug.functionLines, f, i)));
    }
    for (std::size_t s = 0; s < program.structs.size(); ++s) {
        const auto& members = program.structs[s].members;
        for (std::size_t i = 0; i < members.size(); ++i)
            out.push_back(Variable(program, debugscope::Member, members[i], static_cast<std::int32_t>(i), -1,
                                   LineAt(debug.memberLines, s, i)));
    }
    for (const SAsmConstant& constant : debug.constants) {
        // Constants have no program variable to convert, so the record is filled by hand. All
        // three values are copied and the type code tells which one counts; the index is -1
        // because a constant has no slot.
        SDebugVariable& variable = out.emplace_back();
        variable.scopeKind = debugscope::Constant;
        variable.name = constant.name;
        variable.firstLine = variable.secondLine = constant.line;
        variable.index = -1;
        variable.type.code = constant.code;
        variable.intValue = constant.intValue;
        variable.floatValue = constant.floatValue;
        variable.stringValue = constant.stringValue;
    }
}

SDebugFunction Function(const SAinProgram& program, const tarnvm::SFunction& function)
{
    SDebugFunction result;
    result.name = function.name;
    result.returnType = DebugType(program, function.returnType);
    result.signature = function.name + "(";
    // The count is raised to at least 0 before the cast, as -1 would turn into a huge size, and
    // then limited to the variables present: 5 arguments with 3 variables give 3.
    const std::size_t count = std::min(function.variables.size(), static_cast<std::size_t>(std::max(function.argumentCount, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        SDebugParameter& parameter = result.parameters.emplace_back();
        parameter.type = DebugType(program, function.variables[i].type);
        parameter.name = function.variables[i].name;
        parameter.withDefault = function.variables[i].hasInitialValue;
        // Signature and parameter list are both filled, because the writer stores one or the other
        // depending on the version.
        result.signature += (i > 0 ? ", " : "") + TypeText(parameter.type) + " " + parameter.name;
    }
    result.signature += ")";
    result.value = function.address;
    return result;
}

// Sorts the constants by type, keeping their declared order within each table. They are also in
// the variable records; these tables are an addition that the writer puts out from version 7 on.
void AddConstantTables(const SAsmDebug& debug, SDebugConstants& constants)
{
    for (const SAsmConstant& constant : debug.constants) {
        switch (constant.code) {
        case tarnvm::typecode::Float:
            constants.floats.emplace_back(constant.name, constant.floatValue);
            break;
        case tarnvm::typecode::String:
            constants.strings.emplace_back(constant.name, constant.stringValue);
            break;
        case tarnvm::typecode::Bool:
            constants.bools.emplace_back(constant.name, constant.intValue);
            break;
        default:
            constants.ints.emplace_back(constant.name, constant.intValue);
            break;
        }
    }
}

} // namespace

SDebugImage MakeDebugImage(const SAinImage& image, std::string_view fileName, std::string_view text,
                           std::int32_t version)
{
    const SAinProgram& program = image.program;
    const SAsmDebug& debug = image.debug;
    SDebugImage result;
    result.version = debug.version.value_or(version);

    SDebugSourceFile& file = result.files.emplace_back();
    file.name = fileName;
    if (!debug.noText)
        file.text = text;
    // The line table is computed from the text passed in, not from file.text, so it is the same
    // when the text is left out of the record.
    file.lines = debug.lines ? *debug.lines : LineTable(image, text);
    file.lineCount = debug.lineCount;
    AddVariables(image, file.variables);
    // The program's own file stays first. This insertion can reallocate the vector, so the
    // reference `file` must not be used after it.
    result.files.insert(result.files.end(), debug.moreFiles.begin(), debug.moreFiles.end());

    for (const auto& function : program.functions)
        result.functions.push_back(Function(program, function));
    for (std::size_t s = 0; s < program.structs.size(); ++s) {
        SDebugStruct& record = result.structs.emplace_back();
        record.name = program.structs[s].name;
        record.value = static_cast<std::int32_t>(s);
        // The separator is part of the prefix, so that struct A does not collect the methods of a
        // struct AB.
        const std::string prefix = record.name + "@";
        // A method gets two records, one in the general function list and one under its struct.
        for (const auto& function : program.functions) {
            if (function.name.starts_with(prefix))
                record.methods.push_back(Function(program, function));
        }
    }
    AddConstantTables(debug, result.constants);
    result.damage = debug.damage;
    return result;
}

} // namespace ainasm
