/*
 * Builds a small script with its debug information, runs it in a test machine and hands control to
 * the test whenever the script calls the library function Stop. The constructor assembles the
 * source into a debug file and offers that file through the fake main system; Run then initializes
 * the machine, connects a debugger context and executes the script. The callback and context reach
 * the library function through two file-wide pointers, which are set only while the script runs.
 * Runs therefore must not overlap, and the library's registration is shared in the same way.
 */
#include "tests/debug/dpanalysis/WatchMachine.h"

#include "foundation/common/InterfaceIds.h"
#include "tests/support/ScriptProgram.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

namespace dpanalysistest {

namespace {

// Slot numbers follow the order of the globals and struct members in kTables, and function numbers
// the order in kFunctions, so a change there must be carried over here and into the tests. Most
// stores push page, slot and value, then ASSIGN and POP; a ref int takes a page and a slot, so its
// store drops two values. The fill loop runs i, slot 12, from 0 to 24 and stores i * 4. "outer" is
// called with s's page, the pair (global page, 0) for ri, and -1 for rh.
constexpr const char kCode[] = R"(
main:
    PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP
    PUSHGLOBALPAGE PUSH 1 PUSH 1 ASSIGN POP
    PUSHGLOBALPAGE PUSH 2 PUSH 11 ASSIGN POP
    PUSHGLOBALPAGE PUSH 3 PUSH 21 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 0 PUSH 2 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 1 PUSH 12 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 2 PUSHGLOBALPAGE PUSH 0 R_ASSIGN POP POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 4 PUSH 7 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 5 REF PUSH 0 PUSH 8 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 5 REF PUSH 1 REF PUSH 0 PUSH 9 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 6 REF S_PUSH "nm" S_ASSIGN POP
    PUSHGLOBALPAGE PUSH 5 REF PUSH 25 CALLHLL "Array" "Resize" int
fill:
    PUSHGLOBALPAGE PUSH 12 REF PUSH 25 LT JUMP_IF_ZERO filled
    PUSHGLOBALPAGE PUSH 5 REF PUSHGLOBALPAGE PUSH 12 REF PUSHGLOBALPAGE PUSH 12 REF PUSH 4 MUL ASSIGN POP
    PUSHGLOBALPAGE PUSH 12 INC
    JUMP fill
filled:
    PUSHGLOBALPAGE PUSH 6 REF PUSH 2 PUSH 3 PUSH -1 PUSH -1 CALLHLL "Array" "Allocate" int
    PUSHGLOBALPAGE PUSH 7 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
    PUSHGLOBALPAGE PUSH 7 REF PUSH -1 PUSH 5 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
    PUSHGLOBALPAGE PUSH 7 REF PUSH -1 PUSH 6 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
    PUSHGLOBALPAGE PUSH 8 REF DeletePage PUSHGLOBALPAGE PUSH 8 PUSH -1 ASSIGN POP
    PUSHGLOBALPAGE PUSH 9 REF S_PUSH "ab" S_ASSIGN POP
    PUSHGLOBALPAGE PUSH 9 REF PUSHGLOBALPAGE PUSH 0 PUSH -1 CALLFUNC "outer"
    PUSH 2 CALLHLL "ZureSoundEngine" "Stop" void
    RETURN
outer:
    PUSHLOCALPAGE PUSH 4 PUSH 33 ASSIGN POP
    PUSHLOCALPAGE PUSH 5 PUSH 31 ASSIGN POP
    PUSHGLOBALPAGE PUSH 4 REF PUSH 8 CALLMETHOD 0
    RETURN
look:
    PUSHLOCALPAGE PUSH 0 PUSH 3 ASSIGN POP
    PUSH 1 CALLHLL "ZureSoundEngine" "Stop" void
    RETURN
entry:
    PUSH 0 RETURN
)";

// The void entry holds the second slot of the ref int before it, which puts rh at 3, outerOnly at
// 4 and a at 5, as the code above expects. The first three functions are numbers 4 to 6, used as
// delegate entries; "outer" is 7 and the method 8.
constexpr const char kFunctions[] = R"(
    "one" int (int n) at entry,
    "two" int (int n) at entry,
    "three" int (int n) at entry,
    "outer" void (ref string text, ref int ri, void, ref struct Holder rh) at outer { int outerOnly, int a },
    "Holder@look" void () at look { int a },
)";

// Here too void is the second slot of r, so after is member 4, inner 5 and name 6.
constexpr const char kTables[] = R"(
    structs {
        "Holder" { int a, int b, ref int r, void, int after, struct Inner inner, string name },
        "Inner" { int deep, struct Leaf leaf },
        "Leaf" { int z },
    }
    delegates { "D" int (int n) }
    globals { int g, int a, int b, int c, struct Holder holder, array<int> ints, array<array<int>> grid,
              delegate D three, delegate D none, string s, ref struct Holder nothing, float f, int i }
    constants { int LIMIT = 12, bool ON = 1 }
)";

// Stop is the library's first function and so has number 0, the one StopDispatch answers to.
constexpr const char kLibraries[] = R"("system", "Array", "ZureSoundEngine" { void Stop(int mark) })";

// Both pointers are borrowed from Run and are null outside it.
const CWatchMachine::Stop* g_stop = nullptr;
dpanalysis::CDebugVM* g_context = nullptr;

tarnvm::CHLLValue* StopDispatch(tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    // A call that arrives while no Run is active does nothing. Otherwise the test's callback runs
    // right here, inside the library call, and the script goes on once it returns.
    if (function == 0 && g_stop && g_context)
        (*g_stop)(*g_context, tarnvm::GetHLLArg(arguments, 0).GetInt());
    result->SetVoid();
    return result;
}

std::string Source()
{
    testsupport::SScriptProgram program;
    program.code = kCode;
    program.functions = kFunctions;
    program.tables = kTables;
    program.libraries = kLibraries;
    return testsupport::ScriptProgram(program);
}

} // namespace

CWatchMachine::CWatchMachine()
{
    // The debug image and the machine are made from this one text, so that the positions,
    // functions and variables in the debug file match the running code.
    const std::string source = Source();
    ainasm::CAssembler assembler;
    ainasm::SAinImage image;
    EXPECT_TRUE(assembler.Assemble(source, image)) << assembler.Error();
    const auto bytes = ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", source, 7));
    EXPECT_TRUE(m_debugFile.Read(bytes.data(), bytes.size()));
    m_machine = std::make_unique<testsupport::CScriptMachine>(source);
    testsupport::CFakeMainSystem& system = m_machine->MainSystem();
    system.debugMode = true;
    system.debugFunctionCount = m_debugFile.GetFunctionCount();
    // The main system gets a plain pointer to a member of this object. m_machine is declared after
    // m_debugFile and so is destroyed first, which keeps the debug file alive for as long as the
    // machine.
    system.provided.emplace_back(IID_IDebugFile, static_cast<IDebugFile*>(&m_debugFile));
    EXPECT_TRUE(hllbinder::RegisterHLLLibrary("ZureSoundEngine", StopDispatch));
}

CWatchMachine::~CWatchMachine()
{
    // The registration is kept by library name outside this object, so it is withdrawn here.
    hllbinder::RegisterHLLLibrary("ZureSoundEngine", nullptr);
}

void CWatchMachine::Run(const Stop& stop)
{
    dpanalysis::CDebugVM context;
    ASSERT_TRUE(m_machine->Initialize()) << (m_machine->Reports().empty() ? "" : m_machine->Reports().back());
    // The machine has to be initialized before a context can connect to it. A failure in either
    // step leaves Run before the file-wide pointers are set.
    ASSERT_TRUE(context.Connect(&m_machine->VM()));
    g_stop = &stop;
    g_context = &context;
    m_machine->VM().Run();
    // Cleared because the context ends with this function and the callback belongs to the caller.
    g_stop = nullptr;
    g_context = nullptr;
}

} // namespace dpanalysistest
