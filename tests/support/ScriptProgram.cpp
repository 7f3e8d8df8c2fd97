#include "tests/support/ScriptProgram.h"

namespace testsupport {

namespace {

constexpr const char kMessageBodies[] = R"(
    message_body: RETURN
    rate_body: F_PUSH 1.0
        RETURN
    color_body: RETURN
)";

} // namespace

std::string ScriptProgram(const SScriptProgram& program)
{
    std::string text = "version 12\nmain \"main\"\ncode {\n";
    if (program.codeLast) {
        text += kMessageBodies;
        text += program.code;
    } else {
        text += program.code;
        text += '\n';
        text += kMessageBodies;
    }
    text += "\n}\nfunctions {\n\"main\" void () at main {";
    text += program.mainLocals;
    text += R"(},
        "message" void (int number, int count, string text) at message_body,
        "message::detail::GetMessageSpeedRate" float () at rate_body,
        "message::detail::GetReadMessageTextColor" void (ref int r, void, ref int g, void, ref int b, void) at color_body,
    )";
    text += program.functions;
    text += "\n}\nlibraries { \"system\" }\n";
    text += program.tables;
    text += '\n';
    return text;
}

} // namespace testsupport
