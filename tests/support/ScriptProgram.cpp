/*
 * Joins the pieces of a program into one assembler text: version, code, functions, libraries, then
 * tables. The function records refer to labels in the code section, so the caller's code has to
 * define main.
 */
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
    // A replacement stands in for all three bodies at once, so it must define all three labels.
    const std::string_view bodies = program.messageBodies.empty() ? kMessageBodies : program.messageBodies;
    if (program.codeLast) {
        text += bodies;
        text += '\n';
        text += program.code;
    } else {
        text += program.code;
        text += '\n';
        text += bodies;
    }
    // Closes the code section, so both orders above end here.
    text += "\n}\nfunctions {\n\"main\" void () at main {";
    text += program.mainLocals;
    text += R"(},
        "message" void (int number, int count, string text) at message_body,
        "message::detail::GetMessageSpeedRate" float () at rate_body,
        "message::detail::GetReadMessageTextColor" void (ref int r, void, ref int g, void, ref int b, void) at color_body,
    )";
    text += program.functions;
    text += "\n}\nlibraries { ";
    text += program.libraries;
    text += " }\n";
    text += program.tables;
    text += '\n';
    return text;
}

} // namespace testsupport
