#pragma once

#include "tests/support/ScriptMachine.h"
#include "tests/support/ScriptProgram.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vmtest {

using SProgram = testsupport::SScriptProgram;
inline std::string Program(const SProgram& program)
{
    return testsupport::ScriptProgram(program);
}
inline std::string Program(std::string_view code, std::string_view functions = "", std::string_view tables = "")
{
    SProgram program;
    program.code = code;
    program.functions = functions;
    program.tables = tables;
    return Program(program);
}

using CInitMainSystem = testsupport::CFakeInitMainSystem;
using CMachine = testsupport::CScriptMachine;

// Program text of the message texts the machine reports (UTF-8 in the
// tests, code page 932 in the machine).
std::string Cp932(std::string_view utf8);

// F_PUSH of a float by its bit pattern, and the pattern itself.
std::string FloatPush(float value);
std::int32_t Bits(float value);

} // namespace vmtest
