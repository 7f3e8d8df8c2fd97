// A script that declares the parts library from the assembler's catalogue
// binds, then calls every function of it in turn with arguments of its
// kinds, on a parts frame with the machine and the main window's pump, and
// reaches its end.

#include "parts/script/PartsEngineTable.h"
#include "tests/host/PartsPumpFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Globals 0 to 4 are what references name; global 5 is set at the end.
constexpr const char kGlobals[] = "int i, float f, bool b, string s, array<int> a, int reached";

// The pushes of one argument of the kind.
std::string Push(char kind)
{
    switch (kind) {
    case 'i': return " PUSH 0";
    case 'f': return " F_PUSH 0.0";
    case 's': return " S_PUSH \"\"";
    case 'b': return " PUSH 0";
    case 'I': return " PUSHGLOBALPAGE PUSH 0";
    case 'F': return " PUSHGLOBALPAGE PUSH 1";
    case 'B': return " PUSHGLOBALPAGE PUSH 2";
    case 'S': return " PUSHGLOBALPAGE PUSH 3 REF";
    case 'a': return " PUSHGLOBALPAGE PUSH 4 REF";
    default: ADD_FAILURE() << "argument kind " << kind; return "";
    }
}

// What drops the call's answer from the stack.
std::string Drop(partsengine::EPartsResult kind)
{
    using R = partsengine::EPartsResult;
    switch (kind) {
    case R::Void: return "";
    case R::String: return " DeletePage";
    default: return " POP";
    }
}

std::string EveryCall()
{
    std::string code = "main:\n";
    for (const partsengine::SPartsFunction& row : partsengine::kPartsFunctions) {
        for (const char* kind = row.arguments; *kind != '\0'; ++kind)
            code += Push(*kind);
        code += " CALLHLL \"PartsEngine\" \"" + std::string(row.name) + "\" void" + Drop(row.result) + "\n";
    }
    code += " PUSHGLOBALPAGE PUSH 5 PUSH 1 ASSIGN POP\nidle:\n CALLHLL \"system\" \"Peek\" void\n JUMP idle\n";
    return partspump::PumpProgram(code, kGlobals);
}

class PartsWholeTable : public partspump::CPartsPumpTest {
protected:
    void SetUp() override
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        options.widgets = true;
        options.text = true;
        Start(options);
    }
};

// A failed call is reported and stops the machine at that call, so the
// flag at the end is set only when every call answered.
TEST_F(PartsWholeTable, AScriptCallsEveryFunctionAndReachesItsEnd)
{
    const std::vector<int> globals = RunScript(EveryCall(), 1, 6);
    ASSERT_EQ(globals.size(), 6u);
    EXPECT_EQ(globals[5], 1) << "the script reached its end";
    for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
        ADD_FAILURE() << "a binding failure: " << box.text;
}

} // namespace
