#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Assembler text of a whole program around a test's (or a benchmark's)
// code and tables: "main" (function 0) starts at the label `main`, the three
// message functions every program defines follow as functions 1 to 3, and
// the "system" library is library 0 (its function 2, "Peek", is the message
// pump) unless `libraries` says otherwise. `functions` lists further function records (numbered from 4),
// `tables` further statements (globals, strings, structs), `mainLocals` the
// main function's locals.
struct SScriptProgram {
    std::string_view code;
    std::string_view functions;
    std::string_view tables;
    std::string_view mainLocals;
    // The declared libraries, "system" first unless the test says otherwise.
    std::string_view libraries = "\"system\"";
    // Code of the three message functions, at the labels message_body,
    // rate_body and color_body; empty: each does nothing (the rate is 1.0).
    std::string_view messageBodies;
    // The given code at the very end of the code buffer.
    bool codeLast = false;
};

std::string ScriptProgram(const SScriptProgram& program);

// The recursive Fibonacci function at the label `fib`, for the tests and
// benchmarks of calls, and its function record.
inline constexpr std::string_view kFibCode = R"(
    fib:
        PUSHLOCALPAGE PUSH 0 REF PUSH 2 LT JUMP_IF_ZERO recurse
        PUSHLOCALPAGE PUSH 0 REF RETURN
    recurse:
        PUSHLOCALPAGE PUSH 0 REF PUSH 1 MINUS CALLFUNC "fib"
        PUSHLOCALPAGE PUSH 0 REF PUSH 2 MINUS CALLFUNC "fib"
        PLUS RETURN
)";
inline constexpr std::string_view kFibFunction = R"("fib" int (int n) at fib,)";

} // namespace testsupport
