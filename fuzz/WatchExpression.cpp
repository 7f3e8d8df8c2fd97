// Parses arbitrary text as a watch expression and evaluates it, as a
// condition, as text and as the debugger's value text, against one machine
// stopped at its message pump with variables of every kind the debugger
// reads: ints, a float, strings, a struct with a ref int member and nested
// structs, an array of ints and an array of arrays, delegates, and a ref
// struct without a page. Whatever the text, the parser refuses it or the
// value is computed without touching anything outside the machine's pages.
#include "debug/dpanalysis/DebugVM.h"
#include "debug/dpanalysis/TokenAnalyser.h"
#include "debug/dpanalysis/ValueText.h"
#include "fuzz/FuzzStoppedMachine.h"
#include "tests/support/ScriptProgram.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Program()
{
    testsupport::SScriptProgram program;
    program.code = R"(
    main:
        PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 0 PUSH 2 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 1 PUSHGLOBALPAGE PUSH 0 R_ASSIGN POP POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 4 REF PUSH 0 PUSH 8 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSH 5 REF S_PUSH "nm" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF PUSH 30 CALLHLL "Array" "Resize" int
        PUSHGLOBALPAGE PUSH 2 REF PUSH 7 PUSH 3 ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF PUSH 2 PUSH 3 PUSH -1 PUSH -1 CALLHLL "Array" "Allocate" int
        PUSHGLOBALPAGE PUSH 4 REF PUSH -1 PUSH 0 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
        PUSHGLOBALPAGE PUSH 6 REF S_PUSH "%d ab" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 8 F_PUSH 2.5 F_ASSIGN POP
        PUSHLOCALPAGE PUSH 0 PUSH 9 ASSIGN POP
        CALLHLL "system" "Peek" void
        RETURN
)";
    program.tables = R"(
        structs {
            "H" { int a, ref int r, void, struct I inner, string name },
            "I" { int deep, struct L leaf },
            "L" { int z },
        }
        delegates { "D" int (int n) }
        globals { int g, struct H h, array<int> v, array<array<int>> w, delegate D d, delegate D e, string s,
                  ref struct H n, float f }
    )";
    program.mainLocals = "int a";
    program.libraries = R"("system", "Array")";
    return testsupport::ScriptProgram(program);
}

// Made once; the machine stays held at the pump for the whole run.
struct SStoppedMachine {
    fuzzsupport::CStoppedMachine machine{Program(), 4};
    dpanalysis::CDebugVM context;

    SStoppedMachine()
    {
        if (!context.Connect(machine.vm))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SStoppedMachine* machine = new SStoppedMachine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A group's terminator as well as the whole text's.
    dpanalysis::CTokenAnalyser::SParsed group = dpanalysis::CTokenAnalyser::ParseExpression(text, ')');
    if (group.root)
        dpanalysis::ValueText(group.root->Evaluate(&machine->context));
    dpanalysis::CTokenAnalyser analyser;
    if (!analyser.Parse(text))
        return 0;
    analyser.EvaluateToBool(&machine->context);
    std::string shown;
    analyser.EvaluateToText(&machine->context, shown);
    dpanalysis::Describe(analyser.Root()->Evaluate(&machine->context));
    return 0;
}
