/*
 * Checks the instructions that address memory by page number and index: assignments, stored
 * references, swaps, page copies and reference counts. Code that should succeed runs through SRun,
 * after which the tests read globals, stack and page table. For code that should fail, FirstReport
 * returns the error text for an exact comparison. The global page is page 0, so slot n in a script
 * is Global(n) in a test.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Bits;
using vmtest::FloatPush;
using vmtest::Program;

// Runs `code` in a program whose global page holds `globals`; the test's
// code ends in the message pump, so that pages survive for inspection.
struct SRun {
    explicit SRun(const std::string& code, const std::string& globals = "int a, int b, int c, int d",
                  const std::string& tables = "")
        : machine(Program("main: " + code + " CALLHLL \"system\" \"Peek\" void", "",
                          "globals { " + globals + " } " + tables))
    {
        machine.RunToPump();
    }
    CMachine machine;
};

// The first report of a program that stops on it.
std::string FirstReport(const std::string& code, const std::string& globals = "int a",
                        const std::string& tables = "")
{
    CMachine machine(Program("main: " + code + " RETURN", "", "globals { " + globals + " } " + tables));
    machine.Run();
    // The placeholder turns a run without errors into a readable mismatch. The text is returned by
    // value because the reports go away with the machine.
    return machine.Reports().empty() ? "<no report>" : machine.Reports()[0];
}

TEST(JaffaVMReferences, CompoundAssignmentsStoreAndPushTheNewValue)
{
    struct SCase {
        // Floats are given as their bits, so the comparison also tells 0.0 from -0.0.
        std::int32_t initial;
        std::string operation; // operand and instruction
        std::int32_t expected;
    };
    // INT_MAX + 1 wraps to INT_MIN, and INT_MIN / -1 stays INT_MIN with remainder 0. Dividing by
    // zero gives 0 without a report, for floats too. Division rounds toward zero, so 7 / -2 is -3,
    // and -7 % 2 is -1. A shift by 33 acts as a shift by 1, turning 1 into 2, and a right shift
    // keeps the sign, turning -8 into -4.
    const SCase cases[] = {
        {INT_MAX, "PUSH 1 PLUSA", INT_MIN},
        {5, "PUSH 7 MINUSA", -2},
        {-3, "PUSH 7 MULA", -21},
        {7, "PUSH 0 DIVA", 0},
        {7, "PUSH -2 DIVA", -3},
        {INT_MIN, "PUSH -1 DIVA", INT_MIN},
        {7, "PUSH 0 MODA", 0},
        {-7, "PUSH 2 MODA", -1},
        {INT_MIN, "PUSH -1 MODA", 0},
        {12, "PUSH 10 ANDA", 8},
        {12, "PUSH 10 ORA", 14},
        {12, "PUSH 10 XORA", 6},
        {1, "PUSH 33 LSHIFTA", 2},
        {-8, "PUSH 1 RSHIFTA", -4},
        {Bits(1.0f), FloatPush(-0.0f) + "F_DIVA", Bits(0.0f)},
        {Bits(1.5f), FloatPush(2.0f) + "F_MULA", Bits(3.0f)},
        {Bits(1.5f), FloatPush(2.0f) + "F_PLUSA", Bits(3.5f)},
        {Bits(1.5f), FloatPush(2.0f) + "F_MINUSA", Bits(-0.5f)},
    };
    for (const SCase& c : cases) {
        // Global 1's address goes on the stack before the operation, so the last ASSIGN stores
        // what the operation pushed. For 5 and PUSH 7 MINUSA the stack goes from 0, 1, 0, 0, 7 to
        // 0, 1, -2.
        SRun run("PUSHGLOBALPAGE PUSH 0 PUSH " + std::to_string(c.initial) + " ASSIGN POP " +
                 "PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 " + c.operation + " ASSIGN POP");
        EXPECT_EQ(run.machine.Global(0), c.expected) << c.operation;
        EXPECT_EQ(run.machine.Global(1), c.expected) << c.operation;
        EXPECT_TRUE(run.machine.Reports().empty()) << c.operation;
    }
}

TEST(JaffaVMReferences, IncrementAndDecrementWrap)
{
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 PUSH 2147483647 ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHGLOBALPAGE PUSH 1 DEC
        PUSHGLOBALPAGE PUSH 1 DEC
    )");
    EXPECT_EQ(run.machine.Global(0), INT_MIN);
    EXPECT_EQ(run.machine.Global(1), -2);
}

TEST(JaffaVMReferences, StoredReferencesAreReadAndWrittenAsPairs)
{
    // A reference fills two slots, page and index, and void declares the second, so r is slots 0
    // and 1 and target is slot 3. R_ASSIGN stores the pair 0, 3 and pushes both back, hence two
    // POPs. REFREF then loads that pair as the address for ASSIGN.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 3 R_ASSIGN POP POP
        PUSHGLOBALPAGE PUSH 0 REFREF PUSH 5 ASSIGN POP
        PUSH -1 PUSH 0 PUSH 8 PUSH 9 R_ASSIGN
    )",
             "ref int r, void, int spare, int target");
    EXPECT_EQ(run.machine.Global(3), 5) << "written through the stored reference";
    EXPECT_EQ(run.machine.Global(1), 3);
    // A reference stored into no page stores nothing and is pushed back.
    const auto& stack = run.machine.VM().GetOperandStack();
    ASSERT_EQ(stack.Count(), 2u);
    EXPECT_EQ(stack[0], 8);
    EXPECT_EQ(stack[1], 9);
}

TEST(JaffaVMReferences, OutOfRangeAccessIsReportedWithThePageSize)
{
    // Page 0 is the global page, page 1 the array global's (no elements),
    // page 2 the main function's local page (no variables).
    EXPECT_EQ(FirstReport("PUSHLOCALPAGE PUSH -1 REF", "int a, array<int> list"),
              Cp932("【 REF 】命令\n範囲外アクセスエラー\n(Page = 2, Index = -1)\n要素数 = 0"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 1 REF PUSH -1 REF", "int a, array<int> list"),
              Cp932("【 REF 】命令\n配列への範囲外アクセスエラー\n(Page : 1, Index : -1)\n要素数 = 0"));
    // Without a page there is no element count, so the report shows -1.
    EXPECT_EQ(FirstReport("PUSH 77 PUSH 0 REF"), Cp932("【 REF 】命令\n範囲外アクセスエラー\n(Page = 77, Index = 0)\n要素数 = -1"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 1 PUSH 5 ASSIGN"),
              Cp932("【 ASSIGN 】命令\n変数代入エラー\nData(Page : 0, Index : 1) = 5\nPageの最大インデックス = 1"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 1 REF PUSH 0 PUSH 5 ASSIGN", "int a, array<int> list"),
              Cp932("【 ASSIGN 】命令\n配列への範囲外代入エラー\nData(Page : 1, Index : 0) = 5\n要素数 = 0"));
    // A reference needs its slot and the next one. Slot 0 exists but slot 1 does not, so the
    // report names index 1.
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 REFREF"), Cp932("【 REFREF 】命令\n取得範囲外エラー Page=0,Index=1\n"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 PUSH 1 PUSH 2 R_ASSIGN"),
              Cp932("【 R_ASSIGN 】命令\n変数範囲外エラー Page=0,Index=1"));
    // From here the texts tell two causes apart: ページエラー when the page does not exist, 変数エラー when
    // it exists but has no such index.
    EXPECT_EQ(FirstReport("PUSH -1 PUSH 0 PUSH 1 PLUSA"), Cp932("ページエラー：命令コード【 PLUSA 】"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 9 PUSH 1 RSHIFTA"), Cp932("変数エラー：命令コード【 RSHIFTA 】"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 9 INC"), Cp932("変数エラー：命令コード【 INC 】"));
    EXPECT_EQ(FirstReport("PUSH 5 PUSH 0 DEC"), Cp932("ページエラー：命令コード【 DEC 】"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 9 PUSH 1 F_ASSIGN"), Cp932("変数エラー：命令コード【 F_ASSIGN 】"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 9 PUSH 1 F_PLUSA"), Cp932("変数エラー：命令コード【 F_PLUSA 】"));
}

TEST(JaffaVMReferences, AFailedAssignmentStillLeavesTheValue)
{
    // The local page has no variables, so the store fails. FirstReport would not do here, as it
    // discards the stack.
    CMachine machine(Program("main: PUSHLOCALPAGE PUSH 0 PUSH 5 ASSIGN RETURN"));
    machine.Run();
    const auto& stack = machine.VM().GetOperandStack();
    ASSERT_EQ(stack.Count(), 1u);
    EXPECT_EQ(stack[0], 5);
}

TEST(JaffaVMReferences, SwapsExchangeValuesByType)
{
    // A string global holds a page number, so REF fetches that page for S_ASSIGN to fill. Only the
    // first struct's x is set, to 40; the other keeps 0, which makes the swap visible.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 PUSH 1 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 PUSH 2 ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1 OBJSWAP int
        PUSHGLOBALPAGE PUSH 2 REF S_PUSH "left" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF S_PUSH "right" S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 3 OBJSWAP string
        PUSHGLOBALPAGE PUSH 4 REF PUSH 0 PUSH 40 ASSIGN POP
        PUSHGLOBALPAGE PUSH 4 PUSHGLOBALPAGE PUSH 5 OBJSWAP struct
    )",
             "int a, int b, string s, string t, struct S u, struct S v", R"(structs { "S" { int x } })");
    CMachine& machine = run.machine;
    EXPECT_EQ(machine.Global(0), 2);
    EXPECT_EQ(machine.Global(1), 1);
    EXPECT_EQ(machine.GlobalString(2), "right");
    EXPECT_EQ(machine.GlobalString(3), "left");
    const CPageTable& pages = machine.VM().GetPageTable();
    // Looked up through the globals after the swap, so this holds whether page numbers or contents
    // were exchanged.
    EXPECT_EQ(pages.GetStructPage(machine.Global(4))->GetVarUnchecked(0), 0);
    EXPECT_EQ(pages.GetStructPage(machine.Global(5))->GetVarUnchecked(0), 40);
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMReferences, SwapsRefuseWhatTheyCannotExchange)
{
    const std::string globals = "int a, string s, struct S u, struct T v";
    const std::string structs = R"(structs { "S" { int x }, "T" { string y } })";
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1 OBJSWAP type(63)", globals, structs),
              Cp932("【 OBJSWAP 】命令\n未対応の型です"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 1 OBJSWAP string", globals, structs),
              Cp932("【 OBJSWAP 】命令\nメモリイメージのスワップに失敗しました\nPage = 0, 1"));
    // Objects of different structs would leave each with the other's
    // members.
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 3 OBJSWAP struct", globals, structs),
              Cp932("【 OBJSWAP 】命令\nメモリイメージのスワップに失敗しました\nPage = 2, 3"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 PUSHGLOBALPAGE PUSH 9 OBJSWAP int", globals, structs),
              Cp932("【 OBJSWAP 】命令\nデータ取得に失敗しました\nPage = 0, Index = 9"));
}

TEST(JaffaVMReferences, PageReferencesByHand)
{
    // SP_INC and DeletePage accept page -1 and do nothing, so only the second SP_INC counts.
    // PAGE_COPY pushes the new page's number, which ASSIGN puts directly into global 1.
    SRun run(R"(
        PUSH -1 SP_INC
        PUSHGLOBALPAGE PUSH 0 REF SP_INC
        PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF PAGE_COPY ASSIGN POP
        PUSH -1 DeletePage
    )",
             "string s, string copy");
    CMachine& machine = run.machine;
    const CPageTable& pages = machine.VM().GetPageTable();
    EXPECT_EQ(pages.GetPage(machine.Global(0))->GetRefCount(), 2);
    // The copy took the place of the global's own page, which stays behind
    // unreferenced by the script (it was never released).
    EXPECT_NE(machine.Global(1), machine.Global(0));
    // A copy starts with one reference, and a plain ASSIGN adds none.
    EXPECT_EQ(pages.GetPage(machine.Global(1))->GetRefCount(), 1);
    EXPECT_TRUE(machine.Reports().empty());

    EXPECT_EQ(FirstReport("PUSH 99 SP_INC"), Cp932("命令コード【 SP_INC 】\nページ99をインクリメントできません"));
    EXPECT_EQ(FirstReport("PUSHLOCALPAGE PAGE_COPY"), Cp932("【 PAGE_COPY 】命令\nページ1のコピーに失敗しました"));
    EXPECT_EQ(FirstReport("PUSH 99 DeletePage"), Cp932("【 DeletePage 】命令\nページ削除に失敗しました Page = 99"));
    // Page 0 exists, so it is refused for the kind of page it is, not for its number.
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSHPARENTPAGE"), Cp932("【 PUSHPARENTPAGE 】命令\nページ取得エラー\nページ番号 = 0"));
}

TEST(JaffaVMReferences, WholeStructsAndArraysAreCopied)
{
    // The destination is pushed before the source. Both arrays are empty, so for A_ASSIGN this
    // shows only that such a copy raises no report.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 REF PUSH 0 PUSH 7 ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 0 REF SR_ASSIGN POP
        PUSHGLOBALPAGE PUSH 3 REF PUSHGLOBALPAGE PUSH 2 REF A_ASSIGN POP
    )",
             "struct S from, struct S to, array<int> list, array<int> other", R"(structs { "S" { int x } })");
    CMachine& machine = run.machine;
    const CPageTable& pages = machine.VM().GetPageTable();
    EXPECT_EQ(pages.GetStructPage(machine.Global(1))->GetVarUnchecked(0), 7);
    EXPECT_NE(machine.Global(0), machine.Global(1));
    EXPECT_TRUE(machine.Reports().empty());

    // Neither page exists, and the destination, 50, is the one reported. In the next case the
    // destination is valid, so the source, 51, is named.
    EXPECT_EQ(FirstReport("PUSH 50 PUSH 51 SR_ASSIGN"), Cp932("【 SR_ASSIGN 】命令\nページ取得エラー\nページ番号 = 50"));
    EXPECT_EQ(FirstReport("PUSHGLOBALPAGE PUSH 0 REF PUSH 51 A_ASSIGN", "array<int> list"),
              Cp932("【 A_ASSIGN 】命令\nページ取得エラー\nページ番号 = 51"));
}

} // namespace
