/*
 * Runs small assembled programs and checks how the machine makes and leaves calls: plain
 * functions, methods, constructors and runs started by native code. A typical test builds its code
 * and tables with Program(), loads them in a CMachine, runs to the end or to the message pump
 * reached through Peek, and then reads globals, page counts, call stacks and reports. Code
 * addresses globals and functions by number, and the functions a test declares count from 4 in the
 * order listed, so reordering a table changes what the code calls. Several tests run one program
 * plainly and again under a profile, and demand equal results, page numbers included.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/MessageFunctions.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;

// Reports come out in code page 932, so the expected UTF-8 literals are converted before the
// byte-for-byte comparison.
std::vector<std::string> Texts(std::initializer_list<std::string_view> utf8)
{
    std::vector<std::string> texts;
    for (std::string_view text : utf8)
        texts.push_back(Cp932(text));
    return texts;
}

TEST(JaffaVMCalls, RecursionPassesArgumentsAndReturnValues)
{
    // Each call is made with a global's page and slot already waiting below its arguments. The
    // callee takes the arguments and leaves its value in their place, which ASSIGN then stores and
    // POP drops. The first argument lands in local slot 0, so minus(7, 3) computes 7 - 3 = 4;
    // swapped slots would give -4. fib(20) is 6765 and needs each level of the recursion to keep
    // its own local page.
    const std::string code = std::string(R"(
        main:
            PUSHGLOBALPAGE PUSH 0
            PUSH 20 CALLFUNC "fib"
            ASSIGN POP
            PUSHGLOBALPAGE PUSH 1
            PUSH 7 PUSH 3 CALLFUNC "minus"
            ASSIGN POP
            RETURN
        minus:
            PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF MINUS RETURN
    )") + std::string(testsupport::kFibCode);
    const std::string functions =
        std::string(testsupport::kFibFunction).append(R"( "minus" int (int a, int b) at minus,)");
    CMachine machine(Program(code, functions, "globals { int fib, int difference }"));
    machine.Run();
    EXPECT_EQ(machine.Global(0), 6765);
    EXPECT_EQ(machine.Global(1), 4);
    EXPECT_EQ(machine.VM().GetLocalPageStack().Count(), 1) << "every local page was given back";
}

TEST(JaffaVMCalls, TheCallStackHoldsTheMainFunctionAnd254Calls)
{
    // deep() raises the global before it asks for the next call, so the global counts the frames
    // of deep() that were really made, not the refused attempt.
    CMachine machine(Program(R"(
        main:
            CALLFUNC "deep"
            RETURN
        deep:
            PUSHGLOBALPAGE PUSH 0 INC
            CALLFUNC "deep"
            RETURN
    )",
                             R"("deep" void () at deep,)", "globals { int depth }"));
    machine.Run();
    // 255 frames (main's and 254 calls) fit; the 256th is refused, and the
    // call that asked for it fails in turn.
    EXPECT_EQ(machine.Global(0), 254);
    EXPECT_EQ(machine.Reports(),
              Texts({"関数呼び出しの深さ制限に到達しました", "【 CALLFUNC 】命令\n関数呼び出しに失敗しました"}));
}

TEST(JaffaVMCalls, NestedFunctionsKeepTheirCallersPage)
{
    // inner() and plain() differ in their declarations: only inner() carries the parentpage mark.
    // PUSHPARENTPAGE turns a local page into the page of its caller, so inner() reads main's 41
    // through it and stores 41 + 1 = 42. For plain() the same instruction gives -1, which stands
    // for no page.
    SProgram program;
    program.code = R"(
        main:
            PUSHLOCALPAGE PUSH 0 PUSH 41 ASSIGN POP
            CALLFUNC "inner"
            CALLFUNC "plain"
            RETURN
        inner:
            PUSHGLOBALPAGE PUSH 0
            PUSHLOCALPAGE PUSHPARENTPAGE PUSH 0 REF PUSH 1 PLUS
            ASSIGN POP
            RETURN
        plain:
            PUSHGLOBALPAGE PUSH 1 PUSHLOCALPAGE PUSHPARENTPAGE ASSIGN POP
            RETURN
    )";
    program.functions = R"("inner" void () at inner parentpage, "plain" void () at plain,)";
    program.tables = "globals { int seen, int parent }";
    program.mainLocals = "int value";
    CMachine machine(Program(program));
    machine.Run();
    EXPECT_EQ(machine.Global(0), 42);
    EXPECT_EQ(machine.Global(1), -1);
}

// Runs the machine's program to the message pump, with or without a
// profile (which sends every call the general way), and gives its first
// `count` globals.
std::vector<std::int32_t> GlobalsAtThePump(CMachine& machine, bool profiled, int count)
{
    // The profile has to start after Initialize and before the run, so that it covers the
    // program's calls from main on. The machine is taken by reference because callers go on to
    // inspect its pages and stacks where it stopped.
    EXPECT_TRUE(machine.Initialize());
    if (profiled)
        machine.VM().GetProfiler().StartProfile(false);
    machine.VM().RunUntilMessagePump();
    EXPECT_TRUE(machine.Reports().empty());
    std::vector<std::int32_t> globals;
    for (int i = 0; i < count; ++i)
        globals.push_back(machine.Global(i));
    return globals;
}

// Local pages as calls make and returns give them back: the numbers handed
// out, variables starting at 0 on a page used before, a page that a
// reference keeps past its return, methods nested on one object. A profile sends every call the long
// way, so both runs must agree.
TEST(JaffaVMCalls, CallsHandOutTheSamePagesWhetherProfiledOrNot)
{
    // The numbers in the code are 4 self, 5 fresh, 6 outer, 7 keep, 8 S@get and 9 S@twice. fresh()
    // computes x + n first and sets x to 99 only afterwards, so a page reused without clearing
    // would show: the second call gives 0 + 6 = 6, not 105. keep() raises the count of its own
    // local page and returns its number, so the 7 it wrote can still be read through global 4
    // after the return. With x = 30, twice() gives 30 + 30 + 30 = 90; a y left at 50 by the first
    // get() would make it 140.
    const std::string program = Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 CALLFUNC "self" ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 PUSH 5 CALLFUNC "fresh" ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 PUSH 6 CALLFUNC "fresh" ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 CALLFUNC "outer" ASSIGN POP
            PUSHGLOBALPAGE PUSH 4 CALLFUNC "keep" ASSIGN POP
            PUSHGLOBALPAGE PUSH 5 CALLFUNC "self" ASSIGN POP
            PUSHGLOBALPAGE PUSH 6 PUSHGLOBALPAGE PUSH 4 REF PUSH 0 REF ASSIGN POP
            PUSHGLOBALPAGE PUSH 7 REF PUSH 0 PUSH 30 ASSIGN POP
            PUSHGLOBALPAGE PUSH 8 PUSHGLOBALPAGE PUSH 7 REF PUSH 9 CALLMETHOD 0 ASSIGN POP
            CALLHLL "system" "Peek" void
        self:
            PUSHLOCALPAGE RETURN
        fresh:
            PUSHLOCALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 0 REF PLUS
            PUSHLOCALPAGE PUSH 1 PUSH 99 ASSIGN POP
            RETURN
        outer:
            CALLFUNC "self" RETURN
        keep:
            PUSHLOCALPAGE PUSH 0 PUSH 7 ASSIGN POP
            PUSHLOCALPAGE SP_INC
            PUSHLOCALPAGE RETURN
        get:
            PUSHSTRUCTPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF PLUS
            PUSHLOCALPAGE PUSH 0 PUSH 50 ASSIGN POP
            RETURN
        twice:
            PUSHSTRUCTPAGE PUSH 8 CALLMETHOD 0
            PUSHSTRUCTPAGE PUSH 8 CALLMETHOD 0 PLUS
            PUSHSTRUCTPAGE PUSH 0 REF PLUS
            RETURN
    )",
                                        R"("self" int () at self, "fresh" int (int n) at fresh { int x },
                                           "outer" int () at outer, "keep" int () at keep { int v },
                                           "S@get" int () at get { int y }, "S@twice" int () at twice,)",
                                        "globals { int own, int first, int again, int nested, int kept, "
                                        "int later, int value, struct S object, int sum } "
                                        "structs { \"S\" { int x } }");
    // Each run gets a machine of its own, since page numbers and page counts can be compared only
    // between equal starting states. After the nine globals at indexes 0 to 8 come the page count
    // (9), the object's reference count (10) and the depth of the struct page stack (11).
    const auto run = [&program](bool profiled) {
        CMachine machine(program);
        std::vector<std::int32_t> seen = GlobalsAtThePump(machine, profiled, 9);
        const CPageTable& pages = machine.VM().GetPageTable();
        seen.push_back(pages.CountPages());
        seen.push_back(pages.GetPage(machine.Global(7))->GetRefCount());
        seen.push_back(machine.VM().GetStructPageStack().Count());
        return seen;
    };
    const std::vector<std::int32_t> seen = run(false);
    EXPECT_EQ(seen, run(true));
    EXPECT_EQ(seen[1], 5) << "a fresh call's variables start at 0";
    EXPECT_EQ(seen[2], 6);
    // self() called from outer() runs while outer() still holds its page, so the page numbers of a
    // direct and a nested call must differ.
    EXPECT_NE(seen[3], seen[0]) << "a nested call has a page of its own";
    EXPECT_NE(seen[5], seen[4]) << "a kept page keeps its number";
    EXPECT_EQ(seen[6], 7);
    EXPECT_EQ(seen[8], 90) << "each method call runs on its object with fresh variables";
    EXPECT_EQ(seen[10], 1) << "the object's reference is given back";
    EXPECT_EQ(seen[11], 0);
}

// Pages that nested returns left are given back in the order the returns
// came before anything else makes a page: the string made next takes the
// number the last return freed, the outermost call's. (The first round of
// calls makes the spare pages that later calls run on.)
TEST(JaffaVMCalls, PagesOfNestedReturnsGoBackInOrderBeforeAPageIsMade)
{
    // down2() calls down1(), which calls self(), and each gives back its own page number. The
    // returns therefore free self's page first, then down1's, and down2's last. After the first
    // round, global 0 takes the number of down2's page and S_PUSH makes a string page straight
    // after it, with no other call between them that could use up the freed numbers.
    const std::string program = Program(R"(
        main:
            CALLFUNC "down2" POP
            PUSHGLOBALPAGE PUSH 0 CALLFUNC "down2" ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 S_PUSH "a" ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 CALLFUNC "down2" ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 CALLFUNC "self" ASSIGN POP
            CALLHLL "system" "Peek" void
        self:
            PUSHLOCALPAGE RETURN
        down1:
            CALLFUNC "self" POP PUSHLOCALPAGE RETURN
        down2:
            CALLFUNC "down1" POP PUSHLOCALPAGE RETURN
    )",
                                        R"("self" int () at self, "down1" int () at down1,
                                           "down2" int () at down2,)",
                                        "globals { int outer, int text, int again, int last }");
    const auto run = [&program](bool profiled) {
        CMachine machine(program);
        std::vector<std::int32_t> seen = GlobalsAtThePump(machine, profiled, 4);
        seen.push_back(machine.VM().GetPageTable().CountPages());
        return seen;
    };
    // Indexes 0 to 3 are the globals and 4 is the page count. The equality at index 1 ties the
    // string to the outermost call's page, and the one at index 3 ties the next plain call to it
    // as well.
    const std::vector<std::int32_t> seen = run(false);
    EXPECT_EQ(seen, run(true));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[3], seen[2]) << "a call takes the page the last return left";
}

// Native code that looks at the machine in the middle of plain calls sees
// their frames on the call stacks as the general path leaves them: each
// level of down() makes and leaves a call of self() first, then calls the
// next level, and the last one a method that stops at the message pump.
// A profile sends every call the general way, so both runs must agree.
TEST(JaffaVMCalls, NativeCodeSeesPlainCallsFramesAsTheGeneralPathMakesThem)
{
    // main calls down(2), which calls down(1) and then down(0). At 0 the code jumps to bottom and
    // calls method 5, S@look, on the global object, and Peek stops the machine inside it. On
    // resuming, look() returns its page number and the levels of down() pass it up unchanged until
    // main stores it in global 0. Each level overwrites global 3 with the page of its own short
    // call of self(), so the value left there is the one from the deepest level.
    const std::string program = Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 PUSH 2 CALLFUNC "down" ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 CALLFUNC "self" ASSIGN POP
            CALLHLL "system" "Peek" void
        down:
            PUSHGLOBALPAGE PUSH 3 CALLFUNC "self" ASSIGN POP
            PUSHLOCALPAGE PUSH 0 REF JUMP_IF_ZERO bottom
            PUSHLOCALPAGE PUSH 0 REF PUSH 1 MINUS CALLFUNC "down" RETURN
        bottom:
            PUSHGLOBALPAGE PUSH 1 REF PUSH 5 CALLMETHOD 0 RETURN
        look:
            CALLHLL "system" "Peek" void
            PUSHLOCALPAGE RETURN
        self:
            PUSHLOCALPAGE RETURN
    )",
                                        R"("down" int (int n) at down, "S@look" int () at look,
                                           "self" int () at self,)",
                                        "globals { int result, struct S object, int later, int inner } "
                                        "structs { \"S\" { int x } }");
    // Copies the cells from bottom to top, so that whole stacks can be compared and back() is the
    // innermost frame.
    const auto stack = [](const CIntStack& cells) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < cells.Count(); ++i)
            seen.push_back(cells.At(i));
        return seen;
    };
    const auto run = [&](bool profiled) {
        CMachine machine(program);
        EXPECT_TRUE(machine.Initialize());
        if (profiled)
            machine.VM().GetProfiler().StartProfile(false);
        machine.VM().RunUntilMessagePump();
        CJaffaVM& vm = machine.VM();
        // The page is looked up anew for each reading, so the lambda serves both at the stop
        // inside the method and after its return. A page that is gone gives -1, which cannot be
        // confused with a real count.
        const auto objectReferences = [&] {
            const CPage* object = vm.GetPageTable().GetPage(machine.Global(1));
            return object ? object->GetRefCount() : -1;
        };
        // Taken while the method is still running. Entries 0 to 3 are the four call stacks, and
        // entry 4 holds the current local page, the page count and the object's reference count,
        // in that order.
        std::vector<std::vector<std::int32_t>> seen = {
            stack(vm.GetLocalPageStack()), stack(vm.GetStructPageStack()), stack(vm.GetReturnStack()),
            stack(vm.GetFrameKindStack()),
            {vm.GetCurrentLocalPage(), vm.GetPageTable().CountPages(), objectReferences()}};
        // The second run leaves the method and the levels of down(), finishes main's remaining
        // calls and stops at main's own Peek. Entry 5 then records the stored page numbers and
        // what is still held after the returns.
        machine.VM().RunUntilMessagePump();
        EXPECT_TRUE(machine.Reports().empty());
        seen.push_back({machine.Global(0), machine.Global(2), machine.Global(3), vm.GetLocalPageStack().Count(),
                        vm.GetPageTable().CountPages(), objectReferences()});
        return seen;
    };
    const auto seen = run(false);
    EXPECT_EQ(seen, run(true));
    EXPECT_EQ(seen[4][2], 2) << "the global's reference and the running method's";
    EXPECT_EQ(seen[5][5], 1);
    EXPECT_EQ(seen[1].size(), 1u);
    EXPECT_EQ(seen[3], (std::vector<std::int32_t>{framekind::Bottom, framekind::Entry, framekind::Function,
                                                  framekind::Function, framekind::Function, framekind::Method}))
        << "main, three levels of down and the method";
    // The page the machine runs on must be the top cell of the local page stack, here the method's
    // own page.
    EXPECT_EQ(seen[4][0], seen[0].back());
}

// A struct global, its method and a call of it on the global's page.
const char kMethodTables[] = R"(
    globals { struct S object }
    structs { "S" { int x, int y } }
)";

TEST(JaffaVMCalls, MethodCallsRunOnTheirObjectAndGiveItsReferenceBack)
{
    // CALLMETHOD n expects the object's page, then the function number, then n arguments on top.
    // Here those cells are the object, 4, 5 and 6, so set() receives x = 5 and y = 6 and writes
    // them to its object through PUSHSTRUCTPAGE.
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 REF
            PUSH 4 PUSH 5 PUSH 6
            CALLMETHOD 2
            CALLHLL "system" "Peek" void
        set:
            PUSHSTRUCTPAGE PUSH 0 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
            PUSHSTRUCTPAGE PUSH 1 PUSHLOCALPAGE PUSH 1 REF ASSIGN POP
            RETURN
    )",
                             R"("S@set" void (int x, int y) at set,)", kMethodTables));
    machine.RunToPump();
    const std::int32_t object = machine.Global(0);
    const CStructPage* page = machine.VM().GetPageTable().GetStructPage(object);
    ASSERT_NE(page, nullptr);
    // The one reference left is the global's. A call that kept its own would leave 2 here, and one
    // that gave back too much would take the object from the global.
    EXPECT_EQ(page->GetRefCount(), 1);
    EXPECT_EQ(page->GetVarUnchecked(0), 5);
    EXPECT_EQ(page->GetVarUnchecked(1), 6);
    EXPECT_EQ(machine.VM().GetStructPageStack().Count(), 0);
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMCalls, MembersAreTheRunningMethodsObjectsAcrossCallsAndReturns)
{
    // one.outer() reads other.get(), then its own x around a plain call:
    // 20 + 10 + 100 + 10. Members of the wrong object give 160 or 130.
    const std::string program = Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 1 REF PUSH 0 PUSH 10 ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 REF PUSH 0 PUSH 20 ASSIGN POP
            PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1 REF PUSH 4 CALLMETHOD 0 ASSIGN POP
            CALLHLL "system" "Peek" void
        outer:
            PUSHGLOBALPAGE PUSH 2 REF PUSH 5 CALLMETHOD 0
            PUSHSTRUCTPAGE PUSH 0 REF PLUS
            CALLFUNC "hundred" PLUS
            PUSHSTRUCTPAGE PUSH 0 REF PLUS
            RETURN
        get:
            PUSHSTRUCTPAGE PUSH 0 REF RETURN
        hundred:
            PUSH 100 RETURN
    )",
                                        R"("S@outer" int () at outer, "S@get" int () at get,
                                           "hundred" int () at hundred,)",
                                        R"(globals { int sum, struct S one, struct S other }
                                           structs { "S" { int x } })");
    for (const bool profiled : {false, true}) {
        CMachine machine(program);
        ASSERT_TRUE(machine.Initialize());
        if (profiled)
            machine.VM().GetProfiler().StartProfile(false);
        machine.VM().RunUntilMessagePump();
        EXPECT_TRUE(machine.Reports().empty());
        EXPECT_EQ(machine.Global(0), 140) << (profiled ? "profiled" : "plain calls");
    }
}

TEST(JaffaVMCalls, BadMethodCallsAreReported)
{
    struct SCase {
        const char* code;
        const char* report;
    };
    // Function 4 takes two words, and each case breaks one requirement. Unknown function 40 is
    // called on object -1 and the report names the function, so the number is checked before the
    // object. The case with two cells and an argument count of 2 runs dry because the object and
    // the function number are needed too, four cells in all. Page 3 in the last case is not a
    // struct page.
    const SCase cases[] = {
        {"PUSH -1 PUSH 4 PUSH 5 PUSH 6 CALLMETHOD 2", "【 CALLMETHOD 】命令\nNULLオブジェクトからメソッドが呼び出されました"},
        {"PUSH -1 PUSH 40 CALLMETHOD 0", "【 CALLMETHOD 】命令\n存在しない関数番号 40"},
        {"PUSHGLOBALPAGE PUSH 0 REF PUSH 4 PUSH 5 CALLMETHOD 1",
         "【 CALLMETHOD 】命令\n引数の数が一致しません\n要求数 = 1, 実装数 = 2"},
        {"CALLMETHOD 257", "【 CALLMETHOD 】命令\n引数の数が多すぎます\n引数の数 = 257"},
        {"PUSH 1 PUSH 2 CALLMETHOD 2", "スタックが枯渇：命令コード【 CALLMETHOD 】"},
        {"PUSH 3 PUSH 4 PUSH 5 PUSH 6 CALLMETHOD 2", "構造体ページ【 3 】の取得に失敗しました"},
    };
    for (const SCase& c : cases) {
        CMachine machine(Program(std::string("main: ") + c.code + " RETURN",
                                 R"("S@set" void (int x, int y) at main,)", kMethodTables));
        machine.Run();
        // The ASSERT guards the read of Reports()[0]. Only the first report is compared, so
        // reports that follow from it do not matter here.
        ASSERT_FALSE(machine.Reports().empty()) << c.code;
        EXPECT_EQ(machine.Reports()[0], Cp932(c.report)) << c.code;
    }
}

TEST(JaffaVMCalls, MarksReportControlRunningIntoOrOffAFunction)
{
    struct SCase {
        const char* code;
        const char* report;
    };
    // The marks are met by running straight into them. The operand is a function number: 0 is main
    // and 1 is message. Number 99 names no function, so the mark reports without a name, while
    // CALLFUNC 99 reports the number itself. The whole list is compared, so each case must give
    // exactly one report.
    const SCase cases[] = {
        {"FUNC_MARK 0", "main関数の中に処理が突入しました"},
        {"FUNC_MARK 99", "関数の中に処理が突入しました"},
        {"FUNC_END_MARK 1", "【 message 】関数の終端に到達しました"},
        {"CODE_END_MARK", "ファイルの終端に処理が到達しました"},
        {"PUSH 1 CALLFUNC 99", "存在しない関数番号99：命令コード【 CALLFUNC 】"},
    };
    for (const SCase& c : cases) {
        CMachine machine(Program(std::string("main: ") + c.code + " RETURN"));
        machine.Run();
        EXPECT_EQ(machine.Reports(), Texts({c.report})) << c.code;
    }
}

// Native code run from inside a script call: the trace callback stands in
// for a library that calls back into the script.
class CCallBack : public IVMTraceCallback {
public:
    explicit CCallBack(CJaffaVM& vm, int at) : m_vm(vm), m_at(at) {}
    // Waits for the instruction at m_at and starts both nested runs from there, once. done is set
    // before the runs, so that reaching the offset again, even from inside them, cannot start
    // another pair.
    bool OnStep(int codeOffset) override
    {
        if (codeOffset != m_at || done)
            return true;
        done = true;
        // These match store(int number, string text): a word of type Int and a text. The text
        // value belongs to this callback, which is why it is released here after the run and not
        // left to the callee.
        CHLLValue arguments[2] = {CHLLValue(), CHLLValue("text")};
        arguments[0].type = typecode::Int;
        arguments[0].value = 3;
        CHLLArg result;
        m_vm.RunMethod(result, 4, -1, arguments);
        stored = result;
        arguments[1].Release();
        // The number 4 above is a function of the program, whereas this call names a message
        // function by its id. It takes no arguments and puts its value in a result of its own, so
        // the earlier one stays readable.
        m_vm.RunFunction(rate, messagefunction::GetMessageSpeedRate, {});
        return true;
    }
    bool done = false;
    CHLLArg stored;
    CHLLArg rate;

private:
    CJaffaVM& m_vm;
    int m_at;
};

TEST(JaffaVMCalls, NativeCodeRunsAScriptFunctionToCompletionInsideACall)
{
    // outer(10) computes 10 + 1 = 11, is interrupted at inside, and must then go on to 11 * 2 =
    // 22. store() leaves its traces in globals 1 and 2 and returns 77, a value that appears in
    // neither global.
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0
            PUSH 10 CALLFUNC "outer"
            ASSIGN POP
            CALLHLL "system" "Peek" void
        outer:
            PUSHLOCALPAGE PUSH 0 REF PUSH 1 PLUS
        inside:
            PUSH 2 MUL RETURN
        store:
            PUSHGLOBALPAGE PUSH 1 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
            PUSHGLOBALPAGE PUSH 2 REF PUSHLOCALPAGE PUSH 1 REF S_ASSIGN POP
            PUSH 77 RETURN
    )",
                             R"("store" int (int number, string text) at store, "outer" int (int a) at outer,)",
                             "globals { int answer, int number, string text }"));
    ASSERT_TRUE(machine.Initialize());
    // The offset of "inside", 18 bytes into "outer": the call is interrupted
    // with 11 on its stack.
    const SFunction* outer = machine.VM().GetProgram().FindFunctionByName("outer");
    ASSERT_NE(outer, nullptr);
    // Instructions take two bytes and an operand four more: PUSHLOCALPAGE 2, PUSH 0 6, REF 2, PUSH
    // 1 6 and PLUS 2 make 18. Any change to the code before inside needs a new sum, or the
    // callback never fires or fires elsewhere.
    CCallBack callBack(machine.VM(), outer->address + 18);
    machine.VM().SetTraceCallback(&callBack);
    machine.VM().RunUntilMessagePump();
    ASSERT_TRUE(callBack.done);
    EXPECT_EQ(machine.Global(0), 22) << "the interrupted call went on as before";
    EXPECT_EQ(machine.Global(1), 3);
    EXPECT_EQ(machine.GlobalString(2), "text");
    EXPECT_EQ(callBack.stored.type, typecode::Int);
    EXPECT_EQ(callBack.stored.value, 77);
    EXPECT_EQ(callBack.rate.type, typecode::Float);
    // A float travels as the bits of an integer word, so it is turned back with AsFloat before the
    // comparison.
    EXPECT_EQ(ops::AsFloat(callBack.rate.value), 1.0f);
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
}

// Runs from native code of functions and methods whose arguments are
// words, next to one whose argument is a text (always the general way): a
// profile sends them all the general way, so both runs must agree.
TEST(JaffaVMCalls, RunsFromNativeCodeHandOutTheSamePagesWhetherProfiledOrNot)
{
    // The numbers are 4 sum, 5 S@add, 6 named and 7 empty. The first three store the number of the
    // local page they ran on in globals 0 to 2, which lets the test compare pages across runs.
    // empty() is declared int but returns without pushing a value.
    const std::string program = Program(R"(
        main:
            CALLHLL "system" "Peek" void
        sum:
            PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE ASSIGN POP
            PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF PLUS RETURN
        add:
            PUSHGLOBALPAGE PUSH 1 PUSHLOCALPAGE ASSIGN POP
            PUSHSTRUCTPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF PLUS RETURN
        named:
            PUSHGLOBALPAGE PUSH 2 PUSHLOCALPAGE ASSIGN POP
            PUSH 1 RETURN
        empty:
            RETURN
    )",
                                        R"("sum" int (int a, bool b) at sum { int c }, "S@add" int (int n) at add,
                                           "named" bool (string s) at named, "empty" int () at empty,)",
                                        "globals { int one, int two, int three, struct S object } "
                                        "structs { \"S\" { int x } }");
    const auto run = [&program](bool profiled) {
        CMachine machine(program);
        EXPECT_TRUE(machine.Initialize());
        CJaffaVM& vm = machine.VM();
        if (profiled)
            vm.GetProfiler().StartProfile(false);
        const std::int32_t object = machine.Global(3);
        vm.GetPageTable().SetSlot(object, 0, 40);
        CHLLValue words[2];
        words[0].type = typecode::Int;
        words[0].value = 2;
        words[1].type = typecode::Bool;
        words[1].value = 1;
        CHLLValue text[1] = {CHLLValue("t")};
        std::vector<std::int32_t> seen;
        CHLLArg result;
        // Adds nine values after each run: result type and value, page count, five stack depths,
        // and the object's reference count. Value i of run k is therefore at 9 * k + i, with both
        // counted from 0.
        const auto note = [&] {
            seen.push_back(result.type);
            seen.push_back(result.value);
            seen.push_back(vm.GetPageTable().CountPages());
            seen.push_back(vm.GetLocalPageStack().Count());
            seen.push_back(vm.GetFrameKindStack().Count());
            seen.push_back(vm.GetStructPageStack().Count());
            seen.push_back(vm.GetReturnStack().Count());
            seen.push_back(static_cast<std::int32_t>(vm.GetOperandStack().Count()));
            const CPage* held = vm.GetPageTable().GetPage(object);
            seen.push_back(held ? held->GetRefCount() : -1);
        };
        vm.RunMethod(result, 4, -1, words);
        note();
        // The span passes only the first word, 2, because add() takes one argument. With x set to
        // 40 above, the result is 42.
        vm.RunMethod(result, 5, object, std::span<const CHLLValue>(words, 1));
        note();
        vm.RunMethod(result, 6, -1, text);
        note();
        vm.RunMethod(result, 4, -1, words);
        note();
        vm.RunMethod(result, 7, -1, {});
        note();
        for (int i = 0; i < 3; ++i)
            seen.push_back(machine.Global(i));
        seen.push_back(static_cast<std::int32_t>(machine.Reports().size()));
        text[0].Release();
        return seen;
    };
    const std::vector<std::int32_t> seen = run(false);
    EXPECT_EQ(seen, run(true));
    ASSERT_EQ(seen.size(), 5 * 9 + 4u);
    // With nine values a run, index 10 is the value from the method run and 17 its object's
    // reference count, 19 is the value from the text run, and 36 is the result type of the last
    // run. After those 45 values come three globals at 45 to 47 and the number of reports at 48.
    EXPECT_EQ(seen[0], typecode::Int);
    EXPECT_EQ(seen[1], 3) << "the words reach the function's slots";
    EXPECT_EQ(seen[10], 42) << "the method runs on its object";
    EXPECT_EQ(seen[17], 1) << "the object's reference is given back";
    EXPECT_EQ(seen[19], 1);
    EXPECT_EQ(seen[3], seen[30]) << "the frames are as before the runs";
    EXPECT_EQ(seen[36], -1) << "a function that leaves no value gives the invalid result";
    EXPECT_EQ(seen[45], seen[46]) << "the same page number comes back for every run";
    EXPECT_EQ(seen[45], seen[47]);
    EXPECT_EQ(seen[48], 1) << "only the missing value is reported";
}

TEST(JaffaVMCalls, ConstructorsOfGlobalsRunNested)
{
    // main does nothing but stop at the pump, so the 9 can only come from the constructor, which
    // runs on the page of the struct global. One reference must remain, the global's own.
    CMachine machine(Program(R"(
        main:
            CALLHLL "system" "Peek" void
        construct:
            PUSHSTRUCTPAGE PUSH 0 PUSH 9 ASSIGN POP
            RETURN
    )",
                             R"("S@0" void () at construct,)",
                             R"(globals { struct S object } structs { "S" ctor "S@0" { int x } })"));
    machine.RunToPump();
    const CStructPage* page = machine.VM().GetPageTable().GetStructPage(machine.Global(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetVarUnchecked(0), 9);
    EXPECT_EQ(page->GetRefCount(), 1);
}

TEST(JaffaVMCalls, AConstructorThatLetsGoOfThePageBeingBuiltDoesNotPullItAway)
{
    // The global page, then the outer object (one page number below the
    // inner one) lose their only reference while their members are made,
    // once or more often than they are held.
    for (const char* release : {"PUSHGLOBALPAGE DeletePage", "PUSHGLOBALPAGE DeletePage PUSHGLOBALPAGE DeletePage",
                                "PUSHSTRUCTPAGE PUSH 1 MINUS DeletePage"}) {
        // Inner is a member of Outer and Outer is a global, so when the constructor runs, three
        // pages are still being built: the global page, the outer object and the inner one.
        // Initialize has to end by returning false for each variant, which also shows that it came
        // back at all.
        CMachine machine(Program(std::string(R"(
            main:
                CALLHLL "system" "Peek" void
            construct:
            )") + release + " RETURN",
                                 R"("Inner@0" void () at construct,)",
                                 R"(globals { int before, struct Outer object }
                                    structs { "Inner" ctor "Inner@0" { int x }, "Outer" { int y, struct Inner inner } })"));
        EXPECT_FALSE(machine.Initialize()) << release;
    }
}

TEST(JaffaVMCalls, RunFunctionRefusesUnknownIds)
{
    CMachine machine(Program("main: CALLHLL \"system\" \"Peek\" void"));
    ASSERT_TRUE(machine.Initialize());
    CHLLArg result;
    // RunFunction takes a message function id, not a function number of the program, and 3 is no
    // known id. The refusal sets the result type to -1 and names the id in its report.
    machine.VM().RunFunction(result, 3, {});
    EXPECT_EQ(result.type, -1);
    EXPECT_EQ(machine.Reports(), Texts({"【 RunFunction 】命令\n関数情報の取得に失敗しました。関数ID = 3"}));
}

TEST(JaffaVMCalls, AnErrorStopsOnlyTheNestedRun)
{
    // The two raw bytes stand where an instruction is expected and make the machine report an
    // error. broken() and counted() are functions 4 and 5; the second has a value to return but
    // stops before the PUSH that would supply it.
    CMachine machine(Program(R"(
        main:
            CALLHLL "system" "Peek" void
        broken:
            bytes "\x2B\x00"
            RETURN
        counted:
            bytes "\x2B\x00"
            PUSH 1 RETURN
    )",
                             R"("broken" void () at broken, "counted" int () at counted,)"));
    ASSERT_TRUE(machine.Initialize());
    CHLLArg result;
    machine.VM().RunMethod(result, 4, -1, {});
    // The native caller goes on, with the machine polling.
    EXPECT_EQ(result.type, typecode::Slot);
    EXPECT_EQ(machine.Reports().size(), 1u);
    EXPECT_TRUE(machine.VM().IsNestedRun());
    EXPECT_EQ(machine.VM().GetState(), vmstate::Polling);
    // A function whose value is missing gives the invalid result.
    machine.VM().RunMethod(result, 5, -1, {});
    EXPECT_EQ(result.type, -1);
    // One report came from broken(). counted() adds two, first for the bytes and then for the
    // missing value, and the last of them carries the function's name.
    ASSERT_EQ(machine.Reports().size(), 3u);
    EXPECT_EQ(machine.Reports().back(), Cp932("【 RunSubroutine 】命令\n戻り値の取得に失敗しました。関数名 = counted"));
}

TEST(JaffaVMCalls, ARunFromNativeCodeEndsAtAFaultOnceTheMachineLeaves)
{
    // The window closes during the run; the fault after it is not reported,
    // but nothing after the fault runs either (at the end of the code it
    // would be met again and again).
    CMachine machine(Program(R"(
        main: RETURN
        leaving:
            CALLHLL "system" "Peek" void
            bytes "\x2B\x00"
            PUSHGLOBALPAGE PUSH 0 INC
            RETURN
    )",
                             R"("leaving" void () at leaving,)", "globals { int counted }"));
    ASSERT_TRUE(machine.Initialize());
    // With no pumps allowed before quitting, the Peek inside leaving() already puts the machine in
    // the Leave state, so the bad bytes are met afterwards. The INC behind them would make global
    // 0 one, which is how running on would be noticed.
    machine.MainSystem().pumpsBeforeQuit = 0;
    CHLLArg result;
    machine.VM().RunMethod(result, 4, -1, {});
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave);
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.Global(0), 0);
}

TEST(JaffaVMCalls, ArgumentsAreFoundByName)
{
    // The void entry is skipped, both in the type list and in the numbering, so index 2 is c.
    // Index 3 gives null because locals do not count as arguments, although the function has one.
    CMachine machine(Program("main: RETURN", R"("f" void (int a, ref int b, void, string c) at main { int local },)"));
    ASSERT_TRUE(machine.Initialize());
    std::vector<std::int32_t> types;
    ASSERT_TRUE(machine.VM().GetFunctionArgumentTypes("f", types));
    EXPECT_EQ(types, (std::vector<std::int32_t>{typecode::Int, typecode::RefInt, typecode::String}));
    const SVariable* third = machine.VM().GetFunctionArgumentRecord("f", 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name, "c");
    EXPECT_EQ(machine.VM().GetFunctionArgumentRecord("f", 3), nullptr);
    EXPECT_FALSE(machine.VM().GetFunctionArgumentTypes("missing", types));
}

TEST(JaffaVMCalls, DisplayNamesOfMethods)
{
    // The part after the separating @ picks the form: 0 repeats the type's name, 1 puts ~ before
    // it, 2 puts ! before it, and other text is kept as the method's name. A namespace is not
    // repeated. An @ inside brackets does not separate, so the unclosed bracket in the last case
    // leaves the name as it is. The bytes 83 40 are one two-byte character whose second byte
    // equals @, so names must be walked by character, not by byte.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"Point@0", "Point::Point"},
        {"Point@1", "Point::~Point"},
        {"Point@2", "Point::!Point"},
        {"Point@Move", "Point::Move"},
        {"ns::Point@0", "ns::Point::Point"},
        {"List<a@b>@Add", "List<a@b>::Add"},
        {"f(x@y)@1", "f(x@y)::~f(x@y)"},
        {"\x83\x40@Run", "\x83\x40::Run"},
        {"\x83\x40@0", "\x83\x40::\x83\x40"},
        {"open(@0", "open(@0"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(CJaffaVM::GetFunctionDisplayName(name), shown) << name;
}

} // namespace
