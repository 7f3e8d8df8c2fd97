/*
 * Tests delegates, lists of object and function pairs that script code calls as one. The shared
 * tables and function bodies below are joined with each test's code by DelegateProgram, and AddTo
 * and CallDelegate write the instruction sequences for adding an entry and for calling. A test
 * sets up its delegates, often stops at a Peek to note page and frame counts, and resumes to make
 * the calls. It then checks the globals the functions wrote and that nothing was left behind on
 * the stacks or in the page table.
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

// Functions 4 to 6 each keep the text they were given in their global
// (1 to 3), change their own copy, and return their name; 7 adds 8 to
// delegate 6 while it runs; 8 counts its calls in global 5.
constexpr const char kFunctions[] = R"(
    "f1" string (string s) at f1,
    "f2" string (string s) at f2,
    "f3" string (string s) at f3,
    "adder" int (string s) at adder,
    "count" int (string s) at count,
    "inc" int (int n) at inc,
    "S@plus" int (int n) at plus,
    "pair" int (int a, int b) at plus,
    "S@pair" int (int a, int b) at plus,
    "named" string (int n) at named,
)";
// Function 9, inc, keeps its argument in global 5 and returns it plus one. Function 10, S@plus,
// adds its argument to the object's x. Functions 11 and 12 share that body but are declared with
// two arguments, and 13 returns a text for an int; these three serve the cases where a call must
// be refused.
constexpr const char kBodies[] = R"(
    f1: PUSHGLOBALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 0 REF S_ASSIGN POP
        PUSHLOCALPAGE PUSH 0 REF S_PUSH "!" S_ADD POP
        S_PUSH "r1" RETURN
    f2: PUSHGLOBALPAGE PUSH 2 REF PUSHLOCALPAGE PUSH 0 REF S_ASSIGN POP
        PUSHLOCALPAGE PUSH 0 REF S_PUSH "!" S_ADD POP
        S_PUSH "r2" RETURN
    f3: PUSHGLOBALPAGE PUSH 3 REF PUSHLOCALPAGE PUSH 0 REF S_ASSIGN POP
        PUSHLOCALPAGE PUSH 0 REF S_PUSH "!" S_ADD POP
        S_PUSH "r3" RETURN
    adder:
        PUSHGLOBALPAGE PUSH 6 REF PUSH -1 PUSH 8 DG_NEW_FROM_METHOD DG_PLUSA DeletePage
        PUSH 1 RETURN
    count:
        PUSHGLOBALPAGE PUSH 5 INC
        PUSH 2 RETURN
    inc:
        PUSHGLOBALPAGE PUSH 5 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
        PUSHLOCALPAGE PUSH 0 REF PUSH 1 PLUS RETURN
    plus:
        PUSHSTRUCTPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 0 REF PLUS RETURN
    named:
        S_PUSH "n" RETURN
)";
// The bodies and tests use positions in these lists, so new entries belong at the end. Among the
// globals d is 0, result 4, counted 5, n 6, number 7, object 8, o 9, sum 10 and none 11. The
// delegate types are 0 to 2.
constexpr const char kTables[] = R"(
    structs { "S" { int x } }
    delegates { "Text" string (string s), "Number" int (string s), "Other" int (int n) }
    globals { delegate Text d, string r1, string r2, string r3, string result, int counted, delegate Number n,
              int number, struct S object, delegate Other o, int sum, delegate Other none }
)";

std::string DelegateProgram(std::string_view code)
{
    // The closing Peek keeps main from running on into f1, whose code follows directly. A test may
    // therefore resume the machine only as often as its own code contains a Peek; one more time
    // would run past the end of main.
    return Program(std::string("main:\n") + std::string(code) + "\nCALLHLL \"system\" \"Peek\" void\n" + kBodies,
                   kFunctions, kTables);
}

// Calls delegate `global` of type `type` with the text, leaving the value
// of the call on the stack.
std::string CallDelegate(int global, const char* type, const char* label)
{
    // DG_CALLBEGIN prepares the call once. DG_CALL then runs one entry each time it is reached,
    // and the JUMP leads back to it until no entry is left and it goes to the end label itself.
    // The label must be unique within a program, as both jump targets are made from it.
    const std::string l = label;
    return "PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF S_PUSH \"x\" DG_CALLBEGIN \"" + type + "\"\n" + l +
           ": DG_CALL \"" + type + "\" " + l + "_end\nJUMP " + l + "\n" + l + "_end:\n";
}

std::string AddTo(int global, int function)
{
    // Makes a delegate of the function with object -1, that is without an object, and adds it to
    // the one in the global. DeletePage drops the page that DG_PLUSA leaves on the stack.
    return "PUSHGLOBALPAGE PUSH " + std::to_string(global) + " REF PUSH -1 PUSH " + std::to_string(function) +
           " DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n";
}

TEST(JaffaVMDelegates, EveryEntryGetsItsOwnCopyAndTheLastValueIsTheCalls)
{
    // Each function stores its text before appending "!" to its own argument. Were the argument
    // shared, global 2 would hold "x!" and global 3 "x!!". The Peek between setup and call lets
    // the page count be taken once the entries exist, so a difference afterwards can only come
    // from the call.
    CMachine machine(DelegateProgram(AddTo(0, 4) + AddTo(0, 5) + AddTo(0, 6) + "CALLHLL \"system\" \"Peek\" void\n" +
                                     "PUSHGLOBALPAGE PUSH 4 REF " + CallDelegate(0, "Text", "call") +
                                     "S_ASSIGN DeletePage"));
    machine.RunToPump();
    const int pages = machine.VM().GetPageTable().CountPages();
    EXPECT_EQ(machine.VM().GetPageTable().GetDelegatePage(machine.Global(0))->Count(), 3);
    machine.VM().RunUntilMessagePump();
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.GlobalString(1), "x");
    EXPECT_EQ(machine.GlobalString(2), "x") << "no entry saw another's change";
    EXPECT_EQ(machine.GlobalString(3), "x");
    EXPECT_EQ(machine.GlobalString(4), "r3");
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
    EXPECT_EQ(machine.VM().GetPageTable().CountPages(), pages)
        << "argument copies and the earlier return values were released";
}

// Delegates whose arguments and value are plain words take their calls
// without leaving the dispatch loop; a function and a method entry, then an
// empty delegate, must come out as the general calls do.
TEST(JaffaVMDelegates, PlainWordDelegatesCallFunctionsAndMethods)
{
    // Both entries receive 2. inc() stores it in global 5 and returns 3, which is discarded for
    // the value of the last entry, 40 + 2 = 42. Global 7 is set to 5 before the empty delegate is
    // called, so the 0 found there later must have been written by that call and is not just its
    // starting value.
    const std::string call = "PUSHGLOBALPAGE PUSH 10 PUSHGLOBALPAGE PUSH 9 REF PUSH 2 DG_CALLBEGIN \"Other\"\n"
                             "call: DG_CALL \"Other\" call_end\nJUMP call\ncall_end: ASSIGN POP\n"
                             "PUSHGLOBALPAGE PUSH 7 PUSH 5 ASSIGN POP\n"
                             "PUSHGLOBALPAGE PUSH 7 PUSHGLOBALPAGE PUSH 11 REF PUSH 2 DG_CALLBEGIN \"Other\"\n"
                             "none: DG_CALL \"Other\" none_end\nJUMP none\nnone_end: ASSIGN POP\n";
    CMachine machine(DelegateProgram(
        "PUSHGLOBALPAGE PUSH 8 REF PUSH 0 PUSH 40 ASSIGN POP\n" + AddTo(9, 9) +
        "PUSHGLOBALPAGE PUSH 9 REF PUSHGLOBALPAGE PUSH 8 REF PUSH 10 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
        "CALLHLL \"system\" \"Peek\" void\n" +
        call));
    machine.RunToPump();
    const int pages = machine.VM().GetPageTable().CountPages();
    // The frame count is taken with main stopped at its first Peek, so it must be the same again
    // at the final one, once the frames of both entries are gone.
    const int frames = machine.VM().GetFrameKindStack().Count();
    machine.VM().RunUntilMessagePump();
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.Global(5), 2) << "the function entry ran once with the argument";
    EXPECT_EQ(machine.Global(10), 42) << "the method entry ran on its object, and its value is the call's";
    EXPECT_EQ(machine.Global(7), 0) << "an empty delegate gives 0";
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
    EXPECT_EQ(machine.VM().GetFrameKindStack().Count(), frames);
    EXPECT_EQ(machine.VM().GetPageTable().CountPages(), pages);
    EXPECT_EQ(machine.VM().GetPageTable().GetPage(machine.Global(8))->GetRefCount(), 1)
        << "the method call gave back the reference it took on its object";
}

TEST(JaffaVMDelegates, AnEmptyDelegateGivesTheDefaultValue)
{
    // Neither delegate has an entry, so DG_CALL goes to its end label the first time. The caller
    // still finds a value to store, 0 for int and an empty text for string. No callee takes over
    // the text argument here, so the call itself has to release it.
    CMachine machine(DelegateProgram("CALLHLL \"system\" \"Peek\" void\n"
                                     "PUSHGLOBALPAGE PUSH 7 " +
                                     CallDelegate(6, "Number", "ints") + "ASSIGN POP\n" + "PUSHGLOBALPAGE PUSH 4 REF " +
                                     CallDelegate(0, "Text", "texts") + "S_ASSIGN DeletePage"));
    machine.RunToPump();
    const int pages = machine.VM().GetPageTable().CountPages();
    machine.VM().RunUntilMessagePump();
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.Global(7), 0);
    EXPECT_EQ(machine.GlobalString(4), "");
    EXPECT_EQ(machine.VM().GetPageTable().CountPages(), pages) << "the argument was released";
}

TEST(JaffaVMDelegates, EntriesAddedDuringACallWaitForTheNext)
{
    // adder() is the only entry at the start and adds count() while it runs. Its own value 1 stays
    // the result of the call; had count() run as well, the result would be 2 and global 5 would be
    // 1. The new entry is still in the list afterwards.
    CMachine machine(DelegateProgram(AddTo(6, 7) + "PUSHGLOBALPAGE PUSH 7 " + CallDelegate(6, "Number", "first") +
                                     "ASSIGN POP"));
    machine.RunToPump();
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.Global(7), 1);
    EXPECT_EQ(machine.Global(5), 0) << "\"count\" was added during the call and did not run in it";
    EXPECT_EQ(machine.VM().GetPageTable().GetDelegatePage(machine.Global(6))->Count(), 2);
}

TEST(JaffaVMDelegates, AssignmentsAndRemovals)
{
    // The two Peeks here and the one DelegateProgram appends split the code into three stages,
    // with 2, 1 and 1 entries in d. The last two counts are equal, so Contains is needed to show
    // that the assignment replaced f2 by f3. Global 7 is an int that merely holds the page number
    // of the new delegate, so that the test can find it.
    CMachine machine(DelegateProgram(AddTo(0, 4) + AddTo(0, 5) +
                                     // d = d keeps both entries.
                                     "PUSHGLOBALPAGE PUSH 0 REF PUSHGLOBALPAGE PUSH 0 REF DG_ASSIGN POP\n"
                                     "CALLHLL \"system\" \"Peek\" void\n"
                                     // d -= f1
                                     "PUSHGLOBALPAGE PUSH 0 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_MINUSA DeletePage\n"
                                     "CALLHLL \"system\" \"Peek\" void\n"
                                     // d = (new delegate of f3)
                                     "PUSHGLOBALPAGE PUSH 0 REF PUSH -1 PUSH 6 DG_NEW_FROM_METHOD DG_ASSIGN DeletePage\n"
                                     // A function below 1 leaves a new delegate empty.
                                     "PUSHGLOBALPAGE PUSH 7 PUSH -1 PUSH 0 DG_NEW_FROM_METHOD ASSIGN POP"));
    const auto count = [&machine] {
        return machine.VM().GetPageTable().GetDelegatePage(machine.Global(0))->Count();
    };
    machine.RunToPump();
    EXPECT_EQ(count(), 2);
    machine.VM().RunUntilMessagePump();
    EXPECT_EQ(count(), 1);
    machine.VM().RunUntilMessagePump();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(machine.VM().GetPageTable().GetDelegatePage(machine.Global(0))->Contains(-1, 6));
    EXPECT_EQ(machine.VM().GetPageTable().GetDelegatePage(machine.Global(7))->Count(), 0);
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMDelegates, FunctionsByNameForADelegateType)
{
    // A lookup gives the function's number, 5 for f2, only when both the arguments and the return
    // type fit the delegate type. The last three lookups are added to a 1 left on the stack: 1 + 0
    // + 0 + 0 = 1. That one cell checks them together and also shows that each lookup leaves
    // exactly one value.
    CMachine machine(DelegateProgram(R"(
        PUSHGLOBALPAGE PUSH 7 S_PUSH "f2" DG_STR_TO_METHOD "Text" ASSIGN POP
        PUSHGLOBALPAGE PUSH 5 S_PUSH "f2" DG_STR_TO_METHOD "Number" ASSIGN POP
        PUSH 1 S_PUSH "f2" DG_STR_TO_METHOD "Other" PLUS
        S_PUSH "nothing" DG_STR_TO_METHOD "Text" PLUS
        S_PUSH "f2" DG_STR_TO_METHOD 9 PLUS
    )"));
    machine.RunToPump();
    EXPECT_EQ(machine.Global(7), 5);
    EXPECT_EQ(machine.Global(5), 0) << "same arguments, another return type";
    ASSERT_EQ(machine.VM().GetOperandStack().Count(), 1u);
    EXPECT_EQ(machine.VM().GetOperandStack()[0], 1) << "other arguments, an unknown name, an unknown type: 0";
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(JaffaVMDelegates, BadOperandsAreReported)
{
    struct SCase {
        const char* code;
        const char* report;
    };
    // In the first cases 9 is no delegate type and 5 is not a delegate's page. DG_PLUSA finds its
    // target below the delegate to add, while for DG_ASSIGN the 5 on top is the source. In the
    // later cases adding the entry succeeds and only DG_CALL refuses it, with different texts for
    // functions and methods. The last one puts inc, which takes and returns an int, in a delegate
    // of texts.
    const SCase cases[] = {
        {"PUSH 5 DG_CALLBEGIN 9", "【 DG_CALLBEGIN 】命令\ndelegate型情報取得エラー\ndelegate型番号 = 9"},
        {"PUSH 5 PUSH 1 DG_CALLBEGIN \"Other\"", "【 DG_CALLBEGIN 】命令\nページ取得エラー\nページ番号 = 5"},
        {"PUSH 1 PUSH 5 PUSH 0 DG_CALL \"Other\" 0", "【 DG_CALL 】命令\nページ取得エラー\nページ番号 = 5"},
        {"PUSH 5 DG_NEW DG_PLUSA", "【 DG_PLUSA 】命令\nページ取得エラー\nページ番号 = 5"},
        {"DG_NEW PUSH 5 DG_ASSIGN", "【 DG_ASSIGN 】命令\nページ取得エラー\nページ番号 = 5"},
        // Entries whose function takes two words, called by a type of one.
        {"PUSHGLOBALPAGE PUSH 9 REF PUSH -1 PUSH 11 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
         "PUSHGLOBALPAGE PUSH 9 REF PUSH 2 DG_CALLBEGIN \"Other\" DG_CALL \"Other\" 0",
         "【 DG_CALL 】命令\n関数の呼び出しに失敗しました"},
        {"PUSHGLOBALPAGE PUSH 9 REF PUSHGLOBALPAGE PUSH 8 REF PUSH 12 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
         "PUSHGLOBALPAGE PUSH 9 REF PUSH 2 DG_CALLBEGIN \"Other\" DG_CALL \"Other\" 0",
         "【 DG_CALL 】命令\nメソッドの呼び出しに失敗しました"},
        // Entries of the right count whose words are of other kinds: a
        // callee taking a page where the type passes an int would release
        // a page it does not own; one returning a page where the type wants
        // an int, or an int where it wants a page, would do so later.
        {"PUSHGLOBALPAGE PUSH 9 REF PUSH -1 PUSH 4 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
         "PUSHGLOBALPAGE PUSH 9 REF PUSH 2 DG_CALLBEGIN \"Other\" DG_CALL \"Other\" 0",
         "【 DG_CALL 】命令\n関数の呼び出しに失敗しました"},
        {"PUSHGLOBALPAGE PUSH 9 REF PUSH -1 PUSH 13 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
         "PUSHGLOBALPAGE PUSH 9 REF PUSH 2 DG_CALLBEGIN \"Other\" DG_CALL \"Other\" 0",
         "【 DG_CALL 】命令\n関数の呼び出しに失敗しました"},
        {"PUSHGLOBALPAGE PUSH 0 REF PUSH -1 PUSH 9 DG_NEW_FROM_METHOD DG_PLUSA DeletePage\n"
         "PUSHGLOBALPAGE PUSH 0 REF S_PUSH \"x\" DG_CALLBEGIN \"Text\" DG_CALL \"Text\" 0",
         "【 DG_CALL 】命令\n関数の呼び出しに失敗しました"},
    };
    for (const SCase& c : cases) {
        CMachine machine(DelegateProgram(c.code));
        machine.RunToPump();
        // The complete list is compared, so the refused instruction must be the only thing
        // reported: no second report may follow from it.
        EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932(c.report)}) << c.code;
    }
}

} // namespace
