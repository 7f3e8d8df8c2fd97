#include "vm/tarnvm/JaffaVM.h"

#include "tests/vm/tarnvm/MachineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;

// A trace makes the machine run one instruction at a time.
class CTrace : public IVMTraceCallback {
public:
    bool OnStep(int) override { return true; }
};

struct SOutcome {
    std::int32_t a = 0, b = 0, c = 0;
    std::string report;
    bool operator==(const SOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SOutcome& outcome)
{
    return out << outcome.a << ", " << outcome.b << ", " << outcome.c << ", \"" << outcome.report << '"';
}

struct SCase {
    const char* code;
    SOutcome expected;
    bool last = false;
    // Also run one instruction at a time, which must come out the same.
    bool traced = true;
};

constexpr const char kMainEnded[] = "main関数の処理が終わりました";
constexpr const char kAddFunction[] = R"("S@add" int (int n) at add,)";
constexpr const char kTables[] = R"(structs { "S" { int x } } globals { int a, int b, int c, struct S object })";
// Functions the cases may call besides fib: S::add, which counts its calls
// in the object's x and gives x + n, or x alone from the third call on.
constexpr const char kAddCode[] = R"(
    add:
        PUSHSTRUCTPAGE PUSH 0 INC
        PUSHSTRUCTPAGE PUSH 0 REF PUSH 3 GTE JUMP_IF_NONZERO alone
        PUSHSTRUCTPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF PLUS RETURN
    alone:
        PUSHSTRUCTPAGE PUSH 0 REF RETURN
)";

SOutcome Outcome(const SCase& c, bool traced)
{
    std::string code = c.code;
    std::string functions;
    if (!c.last) {
        code.append(testsupport::kFibCode).append(kAddCode);
        functions.append(testsupport::kFibFunction).append(kAddFunction);
    }
    SProgram program;
    program.code = code;
    program.functions = functions;
    program.tables = kTables;
    program.codeLast = c.last;
    program.libraries = R"("system", "Math")";
    CMachine machine(Program(program));
    EXPECT_TRUE(machine.Initialize()) << c.code;
    CTrace trace;
    if (traced)
        machine.VM().SetTraceCallback(&trace);
    machine.VM().Run();
    const auto reports = machine.Reports();
    return {machine.Global(0), machine.Global(1), machine.Global(2), reports.empty() ? "" : reports[0]};
}

// The sequences the loop runs in one step give what their instructions
// give one at a time, wherever they are entered, wherever the code ends,
// and with the same report when the machine's state refuses them.
TEST(JaffaVMDispatch, RunsOfInstructionsDoWhatTheirInstructionsDo)
{
    const SCase cases[] = {
        // Into a compare-and-jump run at its constant, and into a variable's
        // run after its page.
        {R"(main:
                PUSH 0 JUMP middle
            again:
                PUSHGLOBALPAGE PUSH 1 INC
                PUSHGLOBALPAGE PUSH 0 INC
                PUSHGLOBALPAGE PUSH 0 REF
            middle:
                PUSH 3 LT JUMP_IF_NONZERO again
                PUSHGLOBALPAGE JUMP inside
                PUSHLOCALPAGE
            inside:
                PUSH 1 DEC
                PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 0 REF PUSH 10 MINUS ASSIGN POP
                RETURN)",
         {3, 2, -7, kMainEnded}},
        // Division and remainder by a constant, from a variable and from the
        // stack, by -1 and 0 too.
        {R"(main:
                PUSHGLOBALPAGE PUSH 0 PUSH -7 ASSIGN POP
                PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF PUSH 3 MOD ASSIGN POP
                PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 0 REF PUSH -1 DIV PUSH 4 MOD PUSH 10 MUL PUSH 2 DIV ASSIGN POP
                PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 2 REF PUSH 1 PLUS PUSH -1 MOD
                    PUSHGLOBALPAGE PUSH 2 REF PUSH 0 DIV PLUS PUSHGLOBALPAGE PUSH 2 REF PUSH 4 DIV PLUS
                    PUSHGLOBALPAGE PUSH 0 REF PUSH 0 MOD PLUS ASSIGN POP
                RETURN)",
         {-7, -1, 3, kMainEnded}},
        {"main: PUSHGLOBALPAGE PUSH 9 REF PUSH 3 MOD",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSH 3 DIV", {0, 0, 0, "スタックが枯渇：命令コード【 DIV 】"}},
        // Calls through runs of local and object variables.
        {R"(main:
                PUSHGLOBALPAGE PUSH 0 PUSH 10 CALLFUNC "fib" ASSIGN POP
            call:
                PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 3 REF PUSH 5 PUSH 5 CALLMETHOD 1 ASSIGN POP
                PUSHGLOBALPAGE PUSH 2 INC
                PUSHGLOBALPAGE PUSH 2 REF PUSH 3 LT JUMP_IF_NONZERO call
                RETURN)",
         {55, 3, 3, kMainEnded}},
        // A method's argument from a variable (its sum returned from one in
        // the method), and the same runs refused by the slot or the stack.
        {R"(main:
                PUSHGLOBALPAGE PUSH 2 PUSH 4 ASSIGN POP
                PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 3 REF PUSH 5 PUSHGLOBALPAGE PUSH 2 REF CALLMETHOD 1
                ASSIGN POP
                RETURN)",
         {5, 0, 4, kMainEnded}},
        {"main: PUSHGLOBALPAGE PUSH 3 REF PUSH 5 PUSHGLOBALPAGE PUSH 9 REF CALLMETHOD 1",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSHGLOBALPAGE PUSH 0 REF CALLMETHOD 1", {0, 0, 0, "スタックが枯渇：命令コード【 CALLMETHOD 】"}},
        {"main: PUSH 1 PUSHGLOBALPAGE PUSH 9 REF PLUS RETURN",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSHGLOBALPAGE PUSH 0 REF PLUS RETURN", {0, 0, 0, "スタックが枯渇：命令コード【 PLUS 】"}},
        {"main: PUSHGLOBALPAGE PUSH 9 REF PUSH 5 RETURN",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        // A run that ends where the code ends, and runs the end cuts short.
        {"main: PUSHGLOBALPAGE PUSH 0 PUSH 5 ASSIGN POP PUSHGLOBALPAGE PUSH 0 INC",
         {6, 0, 0, "ファイルの終端に処理が到達しました"},
         true},
        {"main: PUSHGLOBALPAGE PUSH 0 REF PUSH 3 LT bytes \"\\x2D\\x00\\x00\"",
         {0, 0, 0, "【 JUMP_IF_ZERO 】命令\nファイルの終端に処理が到達しました"},
         true},
        {"main: PUSHGLOBALPAGE PUSH 0 INC bytes \"\\x2C\\x00\\x00\\x00\\x00\"",
         {1, 0, 0, "【 JUMP 】命令\nファイルの終端に処理が到達しました"},
         true},
        // A library call's last argument and the call, as a float call and
        // through the library's entry, and entered at the call.
        {R"(main:
                PUSHGLOBALPAGE PUSH 0 PUSH -5 CALLHLL "Math" "Abs" int ASSIGN POP
                PUSHGLOBALPAGE PUSH 1 F_PUSH 16.0 CALLHLL "Math" "Sqrt" float FLOAT_TO_INT ASSIGN POP
                PUSHGLOBALPAGE PUSH 2 PUSH -7 JUMP call
                PUSH 100
            call:
                CALLHLL "Math" "Abs" int ASSIGN POP
                RETURN)",
         {5, 4, 7, kMainEnded}},
        {"main: PUSH 1 bytes \"\\x5A\\x00\\x00\\x00\\x00\\x00\"",
         {0, 0, 0, "【 CALLHLL 】命令\nファイルの終端に処理が到達しました"},
         true},
        // Jumps out of the code.
        {"main: PUSHGLOBALPAGE PUSH 0 REF PUSH 3 LT JUMP_IF_NONZERO 100000",
         {0, 0, 0, "範囲外のアドレス100000へのジャンプ：命令コード【 JUMP_IF_NONZERO 】"}},
        {"main: PUSHGLOBALPAGE PUSH 0 INC JUMP -2", {1, 0, 0, "範囲外のアドレス-2へのジャンプ：命令コード【 JUMP 】"}},
        // The slot or page a run needs is missing, or the stack is short.
        {"main: PUSHGLOBALPAGE PUSH 9 REF PUSH 3 LT JUMP_IF_ZERO main",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSHGLOBALPAGE PUSH 9 REF RETURN",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSHSTRUCTPAGE PUSH 0 INC JUMP main", {0, 0, 0, "ページエラー：命令コード【 INC 】"}},
        {"main: PUSHGLOBALPAGE PUSH 0 PUSH 1 ASSIGN POP PUSHGLOBALPAGE PUSH 7 PUSH 5 ASSIGN POP",
         {1, 0, 0, "【 ASSIGN 】命令\n変数代入エラー\nData(Page : 0, Index : 7) = 5\nPageの最大インデックス = 4"}},
        {"main: PUSHGLOBALPAGE PUSH 9 REF PUSH 1 MINUS CALLFUNC \"fib\"",
         {0, 0, 0, "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 9)\n要素数 = 4"}},
        {"main: PUSH 1 PUSH 2 POP PLUS RETURN", {0, 0, 0, "スタックが枯渇：命令コード【 PLUS 】"}},
        {"main: PUSH 1 LT JUMP_IF_ZERO main", {0, 0, 0, "スタックが枯渇：命令コード【 LT 】"}},
        {"main: PUSH 1 EQUALE", {0, 0, 0, "スタックが枯渇：命令コード【 EQUALE 】"}},
        // The stack's last cells: the run would push past them, so its
        // instructions go one by one and the one that finds no room says so
        // (too many steps to trace).
        {"main: loop: PUSHGLOBALPAGE PUSH 0 JUMP loop",
         {0, 0, 0, "スタックが溢れました：命令コード【 PUSHGLOBALPAGE 】"},
         false,
         false},
        {"main: PUSH 1 loop: PUSHGLOBALPAGE PUSH 0 JUMP loop",
         {0, 0, 0, "スタックが溢れました：命令コード【 PUSH 】"},
         false,
         false},
        {"main: loop: PUSHGLOBALPAGE PUSH 0 REF PUSH 7 JUMP loop",
         {0, 0, 0, "スタックが溢れました：命令コード【 PUSHGLOBALPAGE 】"},
         false,
         false},
        {"main: PUSH 1 loop: PUSHGLOBALPAGE PUSH 0 REF PUSH 7 JUMP loop",
         {0, 0, 0, "スタックが溢れました：命令コード【 PUSH 】"},
         false,
         false},
    };
    for (const SCase& c : cases) {
        SOutcome expected = c.expected;
        expected.report = Cp932(expected.report);
        const SOutcome fast = Outcome(c, false);
        EXPECT_EQ(fast, expected) << c.code;
        if (c.traced) {
            EXPECT_EQ(Outcome(c, true), fast) << c.code;
        }
    }
}

} // namespace
