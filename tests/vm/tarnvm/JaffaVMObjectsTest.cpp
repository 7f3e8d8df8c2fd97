/*
 * Assembles small script programs, runs them on the virtual machine and checks what they leave
 * behind: globals, operand stack, live pages, reports and message boxes. Programs whose pages are
 * to be inspected end in the "system" "Peek" call and go through RunToPump; those ending in RETURN
 * use Run. Script globals are the main channel for results, since they outlast the functions that
 * write them. Some tests then call host functions such as GetMessageSpeedRate, which run script
 * code on the machine that is still alive.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "platform/Headless.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/MessageFunctions.h"
#include "vm/tarnvm/Operators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;

// Each switch target leaves its number in global 0; falling through leaves
// 100.
constexpr const char kSwitchTargets[] = R"(
        PUSHGLOBALPAGE PUSH 0 PUSH 100 ASSIGN POP JUMP end
    one: PUSHGLOBALPAGE PUSH 0 PUSH 1 ASSIGN POP JUMP end
    two: PUSHGLOBALPAGE PUSH 0 PUSH 2 ASSIGN POP JUMP end
    other: PUSHGLOBALPAGE PUSH 0 PUSH 3 ASSIGN POP JUMP end
    end: CALLHLL "system" "Peek" void
)";
// A table's position is the number the switch instruction takes: 0 and 1 have int cases, 2 and 3
// string cases, each with and without a default, and 4 is neither kind. The tests rely on this
// order.
constexpr const char kSwitches[] = R"(
    globals { int target }
    switches {
        int default other { 1: one, 2: two },
        int default none { 1: one },
        string default other { "one": one, "two": two },
        string default none { "one": one },
        7 { 1: one },
    }
)";

// Runs one switch as soon as it is built. "PUSH 2" with table 0 gives main: PUSH 2 CMD_SWITCH 0,
// followed directly by the code storing 100. kSwitchTargets must begin with white space, or its
// first word would stick to the table number.
struct SSwitchRun {
    explicit SSwitchRun(const std::string& push, int number, const char* instruction = "CMD_SWITCH")
        : machine(Program("main: " + push + " " + instruction + " " + std::to_string(number) + kSwitchTargets, "",
                          kSwitches))
    {
        machine.RunToPump();
    }
    CMachine machine;
};

TEST(JaffaVMObjects, SwitchesJumpToTheirCasesOrFallThrough)
{
    struct SCase {
        const char* push;
        int number;
        const char* instruction;
        int target;
    };
    const SCase cases[] = {
        {"PUSH 2", 0, "CMD_SWITCH", 2},
        {"PUSH 9", 0, "CMD_SWITCH", 3},           // no case: the default
        {"PUSH 9", 1, "CMD_SWITCH", 100},         // no case, no default
        {"PUSH 1", 4, "CMD_SWITCH", 100},         // neither int nor string cases
        {"PUSH 1", 2, "CMD_SWITCH", 100},         // string cases: the value is only popped
        {"S_PUSH \"two\"", 2, "STRSWITCH", 2},
        {"S_PUSH \"six\"", 2, "STRSWITCH", 3},
        {"S_PUSH \"six\"", 3, "STRSWITCH", 100},
        {"S_PUSH \"one\"", 0, "STRSWITCH", 100},  // int cases: no jump, not even to the default
    };
    for (const SCase& c : cases) {
        SSwitchRun run(c.push, c.number, c.instruction);
        EXPECT_EQ(run.machine.Global(0), c.target) << c.instruction << " " << c.push << " " << c.number;
        EXPECT_TRUE(run.machine.Reports().empty());
        EXPECT_EQ(run.machine.VM().GetOperandStack().Count(), 0u) << "the value was taken";
        // The string was a temporary, released whether a case matched or not.
        EXPECT_EQ(run.machine.VM().GetPageTable().CountPages(), 2) << "the global and local pages alone";
    }
}

TEST(JaffaVMObjects, SwitchesWithBadOperands)
{
    // Tables are numbered 0 to 4, so 5 is the first invalid one. The temporary machine lives until
    // the comparison is done.
    EXPECT_EQ(SSwitchRun("PUSH 1", 5).machine.Reports(),
              std::vector<std::string>{Cp932("無効なswitchテーブルです。命令コード【 CMD_SWITCH 】")});
    EXPECT_EQ(SSwitchRun("S_PUSH \"one\"", -1, "STRSWITCH").machine.Reports(),
              std::vector<std::string>{Cp932("無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】")});
    // A string switch takes its operand as a string's page number. No page 55 exists, so the
    // lookup fails although table 2 has a default.
    EXPECT_EQ(SSwitchRun("PUSH 55", 2, "STRSWITCH").machine.Reports(),
              std::vector<std::string>{Cp932("ページの取得に失敗：命令コード【 CMD_STRSWITCH】")});
}

// "message" keeps what it was given in globals 0 to 2; the colour function
// writes 11 and 33 through its first and last references.
constexpr const char kMessageBodies[] = R"(
    message_body:
        PUSHGLOBALPAGE PUSH 0 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        PUSHGLOBALPAGE PUSH 1 PUSHLOCALPAGE PUSH 1 REF ASSIGN POP
        PUSHGLOBALPAGE PUSH 2 REF PUSHLOCALPAGE PUSH 2 REF S_ASSIGN POP
        RETURN
    rate_body: F_PUSH 0.5
        RETURN
    color_body:
        PUSHLOCALPAGE PUSH 0 REFREF PUSH 11 ASSIGN POP
        PUSHLOCALPAGE PUSH 4 REFREF PUSH 33 ASSIGN POP
        RETURN
)";

TEST(JaffaVMObjects, MessagesGoToTheScriptsMessageFunction)
{
    // Message numbers count from 0, so MSG_CALL 1 picks "second". The body receives 1, 2 and that
    // text as its arguments.
    SProgram program;
    program.code = R"(main: MSG_CALL 1 CALLHLL "system" "Peek" void)";
    program.messageBodies = kMessageBodies;
    program.tables = R"(globals { int number, int count, string text } messages { "first", "second" })";
    CMachine machine(Program(program));
    machine.RunToPump();
    EXPECT_EQ(machine.Global(0), 1);
    EXPECT_EQ(machine.Global(1), 2);
    EXPECT_EQ(machine.GlobalString(2), "second");
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);

    // No machine is passed, yet the 0.5 comes from rate_body, so the machine above must stay
    // alive. AsFloat is needed because value holds the float's bits.
    CHLLArg rate;
    GetMessageSpeedRate(rate);
    EXPECT_EQ(rate.type, typecode::Float);
    EXPECT_EQ(ops::AsFloat(rate.value), 0.5f);

    // A reference fills two local slots, so the three references start at slots 0, 2 and 4. That
    // is why color_body reaches the last colour through slot 4.
    int colors[3] = {1, 2, 3};
    CHLLArg result;
    GetReadMessageTextColor(result, &colors[0], nullptr, &colors[2]);
    EXPECT_EQ(result.type, typecode::Slot);
    EXPECT_EQ(colors[0], 11);
    EXPECT_EQ(colors[1], 2) << "no int to pass: an invalid value went, nothing came back";
    EXPECT_EQ(colors[2], 33);
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMObjects, ColoursTheScriptLeavesAloneStayAsTheyWere)
{
    CMachine machine(Program(R"(main: CALLHLL "system" "Peek" void)"));
    machine.RunToPump();
    // Counted after the run but before the call, so the comparison below sees only pages that the
    // colour call made and kept.
    const int pages = machine.VM().GetPageTable().CountPages();
    int colors[3] = {7, 8, 9};
    CHLLArg result;
    GetReadMessageTextColor(result, &colors[0], &colors[1], &colors[2]);
    EXPECT_EQ(colors[0], 7);
    EXPECT_EQ(colors[1], 8);
    EXPECT_EQ(colors[2], 9);
    EXPECT_EQ(machine.VM().GetPageTable().CountPages(), pages) << "the three arrays are gone again";
}

// ASSERT takes the condition, the expression's text, the file and the line. A condition of 1 opens
// no box. With 0, OK continues to the INC and global 0 becomes 1, while Cancel ends the program
// first and leaves 0.
TEST(JaffaVMObjects, AssertionsAskWhetherToGoOn)
{
    const std::string ask = Cp932("【 file.jaf(12) 】\n\nＶＭを続行しますか？");
    const std::string askInDebugMode = Cp932("【 file.jaf(12) 】\n\nx > 0\n\nＶＭを続行しますか？");
    struct SCase {
        int condition;
        bool debugMode;
        int answer;
        std::vector<std::string> boxes;
        int reached;
    };
    const SCase cases[] = {
        {1, false, platform::kAnswerOk, {}, 1},
        {0, false, platform::kAnswerOk, {ask}, 1},
        {0, true, platform::kAnswerOk, {askInDebugMode}, 1},
        {0, false, platform::kAnswerCancel, {ask}, 0},
    };
    for (const SCase& c : cases) {
        CMachine machine(Program("main: PUSH " + std::to_string(c.condition) + R"( S_PUSH "x > 0" S_PUSH "file.jaf"
            PUSH 12 ASSERT
            PUSHGLOBALPAGE PUSH 0 INC
            CALLHLL "system" "Peek" void)",
                                 "", "globals { int reached }"));
        machine.MainSystem().debugMode = c.debugMode;
        machine.MainSystem().debugFunctionCount = 4;
        // The answer must be queued before the run, because the box is opened and answered in the
        // middle of RunToPump.
        platform::CHeadlessUi::Instance().QueueMessageBoxAnswer(c.answer);
        machine.RunToPump();
        EXPECT_EQ(machine.Boxes(), c.boxes);
        EXPECT_EQ(machine.Global(0), c.reached);
        EXPECT_TRUE(machine.Reports().empty());
        EXPECT_EQ(machine.VM().GetPageTable().CountPages(), 2) << "both texts were released";
    }
}

// A point whose constructor takes two ints, and a method summing them.
constexpr const char kPoint[] = R"(
    structs {
        "Point" pairs (1 5) { int x, int y },
        "Other",
    }
    globals { int object }
)";
constexpr const char kPointFunctions[] = R"(
    "Point@make" void (int a, int b) at make,
    "Point@sum" int () at sum,
)";
// Arguments sit in the local page and members in the struct page, both in declaration order. sum
// returns its result by leaving it on the stack.
constexpr const char kPointBodies[] = R"(
    make:
        PUSHSTRUCTPAGE PUSH 0 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        PUSHSTRUCTPAGE PUSH 1 PUSHLOCALPAGE PUSH 1 REF ASSIGN POP
        RETURN
    sum:
        PUSHSTRUCTPAGE PUSH 0 REF PUSHSTRUCTPAGE PUSH 1 REF PLUS RETURN
)";

TEST(JaffaVMObjects, NewRunsTheConstructorAndLeavesTheObject)
{
    // The 99 is a marker under everything else. Before NEW the stack is 99, global page, 0, 3, 4.
    // NEW replaces 3 and 4 with the object's page number, ASSIGN stores it in global 0 and POP
    // drops the copy, leaving 99 alone.
    CMachine machine(Program(std::string(R"(
        main:
            PUSH 99
            PUSHGLOBALPAGE PUSH 0
            PUSH 3 PUSH 4 NEW "Point" "Point@make"
            ASSIGN POP
            CALLHLL "system" "Peek" void
    )") + kPointBodies,
                             kPointFunctions, kPoint));
    machine.RunToPump();
    EXPECT_TRUE(machine.Reports().empty());
    const CStructPage* point = machine.VM().GetPageTable().GetStructPage(machine.Global(0));
    ASSERT_NE(point, nullptr);
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_TRUE(point->GetVar(0, x) && point->GetVar(1, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    ASSERT_EQ(machine.VM().GetOperandStack().Count(), 1u) << "exactly the two arguments were taken";
    EXPECT_EQ(machine.VM().GetOperandStack()[0], 99);

    // A method reference of a library argument runs on its object.
    const SFunction* sum = machine.VM().GetProgram().FindFunctionByName("Point@sum");
    ASSERT_NE(sum, nullptr);
    CHLLArg result;
    CHLLArg{typecode::Method, sum->number, machine.Global(0), 0}.Call(result, {});
    EXPECT_EQ(result.type, typecode::Int);
    EXPECT_EQ(result.value, 7);
    // result still holds Int and 7 from the call before, so the -1 shows that Call sets the type
    // even when it refuses.
    CHLLArg{typecode::Int, sum->number, machine.Global(0), 0}.Call(result, {});
    EXPECT_EQ(result.type, -1) << "only method references can be called";
}

TEST(JaffaVMObjects, NewWithAMissingConstructor)
{
    CMachine machine(Program(std::string(R"(main: NEW "Point" 77 RETURN)").append(kPointBodies), kPointFunctions, kPoint));
    machine.Run();
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("存在しない関数番号77：命令コード【 NEW 】")});
}

// AS leaves three values: the object's page, a number and 0 on a match, otherwise -1, 0, -1. The
// number is 0 for the object's own struct and 5 for struct 1, from Point's pair (1 5). Struct 2 is
// in no pair, so it fails to match without a report.
TEST(JaffaVMObjects, AsTestsTheStructAndItsPairs)
{
    struct SCase {
        const char* code;
        std::vector<std::int32_t> pushed; // -2: the object's page
    };
    const SCase cases[] = {
        {"PUSH -1 AS 0", {-1, 0, -1}},
        {"PUSHGLOBALPAGE PUSH 0 REF AS 0", {-2, 0, 0}},
        {"PUSHGLOBALPAGE PUSH 0 REF AS 1", {-2, 5, 0}},
        {"PUSHGLOBALPAGE PUSH 0 REF AS 2", {-1, 0, -1}},
    };
    for (const SCase& c : cases) {
        CMachine machine(Program(std::string(R"(
            main:
                PUSHGLOBALPAGE PUSH 0 NEW "Point" -1 ASSIGN POP
                )") + c.code + R"(
                CALLHLL "system" "Peek" void
        )" + kPointBodies,
                                 kPointFunctions, kPoint));
        machine.RunToPump();
        std::vector<std::int32_t> expected = c.pushed;
        std::replace(expected.begin(), expected.end(), -2, machine.Global(0));
        const auto& stack = machine.VM().GetOperandStack();
        EXPECT_EQ(std::vector<std::int32_t>(stack.Data(), stack.Data() + stack.Count()), expected) << c.code;
        EXPECT_TRUE(machine.Reports().empty());
    }
    CMachine machine(
        Program(std::string(R"(main: S_PUSH "not an object" AS 0 RETURN)") + kPointBodies, kPointFunctions, kPoint));
    machine.Run();
    ASSERT_FALSE(machine.Reports().empty());
    // With position 0, rfind matches only at the very start, so 0 means the report begins with
    // this text. The page number after it is not compared.
    EXPECT_EQ(machine.Reports()[0].rfind(Cp932("【 AS 】命令\nページ取得エラー\nページ番号 = "), 0), 0u);
}

} // namespace
