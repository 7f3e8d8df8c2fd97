/*
 * Runs short assembled programs that exercise the machine's string instructions and checks what
 * they leave behind. Success cases go through SRun, which stops at the message pump while globals,
 * pages and the operand stack can still be read. Failure cases go through FirstReport, which lets
 * main return and keeps the first reported text. A string variable holds a page number, so the
 * tests look at the identity and count of pages as well as at the text.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "tests/vm/tarnvm/MachineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;

// Runs `code` to the message pump with string globals s, t and an int r.
struct SRun {
    // Peek is appended as the stopping point, because the end of main would release the globals
    // and empty the operand stack before a test could read them.
    explicit SRun(const std::string& code)
        : machine(Program("main: " + code + " CALLHLL \"system\" \"Peek\" void", "",
                          "globals { string s, string t, int r }"))
    {
        machine.RunToPump();
    }
    CMachine machine;
};

std::string FirstReport(const std::string& code)
{
    CMachine machine(Program("main: " + code + " RETURN", "", "globals { string s }"));
    machine.Run();
    // When the expected failure does not happen, main's normal end is the first report, so the
    // caller's comparison still fails.
    return machine.Reports().empty() ? "<no report>" : machine.Reports()[0];
}

TEST(JaffaVMStrings, JoiningChangesTheVariableInPlaceOrMakesAValue)
{
    // S_ADD leaves its target's page number on the stack, so the second S_ADD extends s again:
    // "ab", then "abc". POP drops that number.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "ab" S_ADD
        S_PUSH "c" S_ADD POP
        PUSHGLOBALPAGE PUSH 2
        PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 0 REF PAGE_COPY S_PLUSA2
        ASSIGN POP
    )");
    CMachine& machine = run.machine;
    EXPECT_EQ(machine.GlobalString(0), "abc");
    // S_PLUSA2 joined t itself and pushed a page of its own.
    EXPECT_EQ(machine.GlobalString(1), "abc");
    const std::int32_t value = machine.Global(2);
    EXPECT_NE(value, machine.Global(1));
    ASSERT_NE(machine.VM().GetPageTable().GetStringPage(value), nullptr);
    EXPECT_STREQ(machine.VM().GetPageTable().GetStringPage(value)->Text(), "abc");
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMStrings, AssignmentCopiesIntoTheTargetsOwnPage)
{
    // S_ASSIGN leaves the source page on the stack. A literal's page is a temporary and goes with
    // DeletePage; s's own page may only be popped, or s would lose its text. The last line assigns
    // s to itself.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "text" S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 1 REF PUSHGLOBALPAGE PUSH 0 REF S_ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 0 REF S_ASSIGN POP
    )");
    EXPECT_EQ(run.machine.GlobalString(0), "text");
    EXPECT_EQ(run.machine.GlobalString(1), "text");
    EXPECT_NE(run.machine.Global(0), run.machine.Global(1));
}

TEST(JaffaVMStrings, ComparisonsAreBytewiseAndConsumeBothOperands)
{
    struct SCase {
        const char* left;
        const char* right;
        const char* instruction;
        int expected;
    };
    // 0x82 is greater than 'A' (0x41) only as an unsigned byte; as a signed char it would be -126
    // and S_GT would give 0.
    const SCase cases[] = {
        {"ab", "abc", "S_LT", 1},     {"b", "ab", "S_LT", 0},       {"\\x82\\xA0", "A", "S_GT", 1},
        {"ab", "ab", "S_EQUALE", 1},  {"ab", "aB", "S_EQUALE", 0},  {"ab", "ab", "S_NOTE", 0},
        {"", "a", "S_NOTE", 1},       {"ab", "ab", "S_LTE", 1},     {"b", "a", "S_LTE", 0},
        {"ab", "ab", "S_GTE", 1},     {"a", "b", "S_GTE", 0},       {"abc", "ab", "S_GT", 1},
    };
    for (const SCase& c : cases) {
        SRun run(std::string("PUSHGLOBALPAGE PUSH 2 S_PUSH \"") + c.left + "\" S_PUSH \"" + c.right + "\" " +
                 c.instruction + " ASSIGN POP");
        EXPECT_EQ(run.machine.Global(2), c.expected) << c.left << ' ' << c.instruction << ' ' << c.right;
        // Only the globals' own pages and the two locals' are left.
        EXPECT_EQ(run.machine.VM().GetPageTable().CountPages(), 4) << c.instruction;
    }
}

TEST(JaffaVMStrings, CharactersAreCountedWhole)
{
    // The bytes 82 A0 form one character, so index 1 reads 0x82A0 and "b" has index 2. Storing
    // 0x43 at index 1 replaces two bytes by one.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 REF S_PUSH "a\x82\xA0b" S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 0 REF PUSH 1 C_REF ASSIGN POP
        PUSHGLOBALPAGE PUSH 0 REF PUSH 5 C_REF
        PUSHGLOBALPAGE PUSH 0 REF PUSH 1 PUSH 0x43 C_ASSIGN
    )");
    CMachine& machine = run.machine;
    EXPECT_EQ(machine.Global(2), 0x82A0);
    EXPECT_EQ(machine.GlobalString(0), "aCb");
    const auto& stack = machine.VM().GetOperandStack();
    ASSERT_EQ(stack.Count(), 2u);
    EXPECT_EQ(stack[0], 0) << "past the end";
    EXPECT_EQ(stack[1], 0x43);
}

TEST(JaffaVMStrings, FormattingFillsOneConversionPerInstruction)
{
    // Each S_MOD fills the first conversion still open: "%d/%d" becomes "3/%d", then "3/4". Its
    // operand tells how to read the value and has to suit what was pushed.
    SRun run(R"(
        PUSHGLOBALPAGE PUSH 0 REF
        S_PUSH "%d/%d" PUSH 3 S_MOD 2 PUSH 4 S_MOD 2
        S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 1 REF
        S_PUSH "[%s|%.1f|%b]" S_PUSH "ab" S_MOD 4 F_PUSH 0.5 S_MOD 3 PUSH 1 S_MOD 48
        S_ASSIGN DeletePage
    )");
    EXPECT_EQ(run.machine.GlobalString(0), "3/4");
    EXPECT_EQ(run.machine.GlobalString(1), "[ab|0.5|true]");
    EXPECT_EQ(run.machine.VM().GetPageTable().CountPages(), 4) << "every temporary was consumed";
    EXPECT_TRUE(run.machine.Reports().empty());
}

TEST(JaffaVMStrings, FailuresAreReported)
{
    EXPECT_EQ(FirstReport("S_PUSH 5"), Cp932("存在しない文字列データ5：命令コード【 S_PUSH 】"));
    EXPECT_EQ(FirstReport("S_PUSH \"x\" PUSH 1 S_MOD 10"), Cp932("【 S_MOD 】命令\n未対応の型が現れました"));
    EXPECT_EQ(FirstReport("S_PUSH \"x\" PUSHGLOBALPAGE S_EQUALE"),
              Cp932("【 S_EQUALE 】命令\n文字列ページの取得に失敗0"));
    // For S_ASSIGN the digit after the failure text names the operand: 1 for the target below, 2
    // for the source on top.
    EXPECT_EQ(FirstReport("PUSH 0 S_PUSH \"x\" S_ADD"), Cp932("ページの取得に失敗１：命令コード【 S_ADD 】"));
    EXPECT_EQ(FirstReport("PUSH 0 S_PUSH \"x\" S_ASSIGN"), Cp932("ページの取得に失敗１:0：命令コード【 S_ASSIGN 】"));
    EXPECT_EQ(FirstReport("S_PUSH \"x\" PUSH 0 S_ASSIGN"), Cp932("ページの取得に失敗２：命令コード【 S_ASSIGN 】"));
    EXPECT_EQ(FirstReport("PUSH 0 S_PUSH \"x\" S_PLUSA2"), Cp932("【 S_PLUSA2 】命令\nページ【 0 】の取得に失敗しました"));
    EXPECT_EQ(FirstReport("PUSH 0 PUSH 0 C_REF"), Cp932("ページエラー：命令コード【 C_REF 】"));
    EXPECT_EQ(FirstReport("PUSH 0 PUSH 0 PUSH 65 C_ASSIGN"), Cp932("ページエラー：命令コード【 C_ASSIGN 】"));
}

} // namespace
