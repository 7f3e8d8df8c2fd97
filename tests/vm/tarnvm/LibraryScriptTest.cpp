/*
 * Runs the built-in libraries on a real script machine, with callbacks that are script functions.
 * Two tests assemble a program, run it with RunToPump and then read what the script left in its
 * global variables, addressed by slot in the order the globals are declared. The third initialises
 * the machine and calls the array library straight from C++, so the comparator is entered from
 * outside a running script. The function numbers, the global slots and the program text depend on
 * one another and have to be changed together.
 */
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/ArrayLibrary.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace tarnvm;

// Functions are numbered from 4 after main and the message functions.
constexpr std::int32_t kLess = 4;

// The function less adds one to global 0 on each call, so a program that runs it needs an integer
// counter in its first global slot. The function even is true when the remainder by 2 is 0.
constexpr const char kCallbacks[] = R"(
    less:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    even:
        PUSHLOCALPAGE PUSH 0 REF PUSH 2 MOD PUSH 0 EQUALE RETURN
)";
// The order of the records sets the function numbers: less gets 4 and even gets 5. The record for
// Handler@call shares the code of even.
constexpr const char kCallbackRecords[] = R"("less" bool (int a, int b) at less, "even" bool (int n) at even,
    "Handler@call" void () at even,)";

// The libraries as a script calls them: arguments, results and callbacks
// through the library-call instruction.
TEST(LibraryScript, ScriptsCallTheValueLibraries)
{
    // The text has 6 bytes, two characters of two bytes and then "ab". Padding to 8 therefore adds
    // a single two-byte character, as the width counts bytes. The array gets 7, 4, 9, 2, is sorted
    // to 2, 4, 7, 9 and keeps 2 and 4. Callbacks are pushed as an object, here -1, followed by a
    // function number. DeletePage drops the array reference that QuickSortBy and KeepMatches leave
    // on the stack.
    const std::string code = std::string(R"(
        main:
            PUSHGLOBALPAGE PUSH 1 REF S_PUSH "\x82\x50\x82\x51ab" S_ASSIGN DeletePage
            PUSHGLOBALPAGE PUSH 2 PUSHGLOBALPAGE PUSH 1 REF CALLHLL "String" "Int" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 REF
            PUSHGLOBALPAGE PUSH 1 REF PUSH 8 PUSH 0x8140 CALLHLL "String" "PadLeftWith" void
            S_ASSIGN DeletePage

            PUSHGLOBALPAGE PUSH 3 REF PUSH 7 CALLHLL "Array" "AppendValue" int
            PUSHGLOBALPAGE PUSH 3 REF PUSH 4 CALLHLL "Array" "AppendValue" int
            PUSHGLOBALPAGE PUSH 3 REF PUSH 9 CALLHLL "Array" "AppendValue" int
            PUSHGLOBALPAGE PUSH 3 REF PUSH 2 CALLHLL "Array" "AppendValue" int
            PUSHGLOBALPAGE PUSH 3 REF PUSH -1 PUSH 4 CALLHLL "Array" "QuickSortBy" int DeletePage
            PUSHGLOBALPAGE PUSH 3 REF PUSH -1 PUSH 5 CALLHLL "Array" "KeepMatches" int DeletePage

            PUSHGLOBALPAGE PUSH 5 PUSHGLOBALPAGE PUSH 4 REF CALLHLL "TarnVM" "GetFunctionNames" void ASSIGN POP

            PUSHGLOBALPAGE PUSH 6 REF PUSH -1 PUSH 5 CALLHLL "Delegate" "AddToDelegate" void
            PUSHGLOBALPAGE PUSH 7 PUSHGLOBALPAGE PUSH 6 REF CALLHLL "Delegate" "DelegateCount" void ASSIGN POP
            CALLHLL "system" "Peek" void
    )") + kCallbacks;
    testsupport::SScriptProgram program;
    program.code = code;
    program.functions = kCallbackRecords;
    program.libraries = R"("system", "String", "Array", "Delegate", "TarnVM")";
    // Slots count from 0 in this order, so values is global 3, handler is 6 and entries is 7.
    // Inserting a global shifts the numbers in the script and in the checks below.
    program.tables = R"(
        delegates { "Handler" void () }
        globals { int comparisons, string s, int number, array<int> values, array<string> names, bool listed,
                  delegate Handler handler, int entries }
    )";
    vmtest::CMachine machine(vmtest::Program(program));
    machine.RunToPump();
    // The message is evaluated only when the check fails, so indexing the first report is valid
    // there.
    ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];

    EXPECT_EQ(machine.Global(2), 12);
    // The literal is split because a hex escape in C++ takes in all hex digits that follow, and
    // "a" and "b" are hex digits. The script above doesn't need the split.
    EXPECT_EQ(machine.GlobalString(1), "\x81\x40\x82\x50\x82\x51" "ab");
    const CPageTable& table = machine.VM().GetPageTable();
    const CArrayPage* values = table.GetArrayPage(machine.Global(3));
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->Count(), 2);
    EXPECT_EQ(values->GetVarUnchecked(0), 2);
    EXPECT_EQ(values->GetVarUnchecked(1), 4);
    // Putting four elements in order takes at least three comparisons, whatever pivot the sort
    // picks.
    EXPECT_GE(machine.Global(0), 3) << "the script comparator ran";

    EXPECT_EQ(machine.Global(5), 1);
    CArrayPage* names = table.GetArrayPage(machine.Global(4));
    std::vector<std::string> texts;
    for (int i = 0; i < names->GetCount(); ++i)
        texts.push_back(names->GetString(i)->Get());
    // Functions are listed in number order, which also confirms that less is 4 and even is 5.
    // Handler@call is not in the list.
    EXPECT_EQ(texts, (std::vector<std::string>{"main", "message", "message::detail::GetMessageSpeedRate",
                                                "message::detail::GetReadMessageTextColor", "less", "even"}));
    EXPECT_EQ(machine.Global(7), 1);
}

// Calls made while a profile runs are counted, those before it are not; a
// second start and a second stop fail.
TEST(LibraryScript, TheProfilerCountsTheCallsOfAProfile)
{
    // One call of even comes before the profile and three come during it, so a count of 4 would
    // mean that the early call was included.
    const std::string code = std::string(R"(
        main:
            PUSH 1 CALLFUNC "even" POP
            PUSHGLOBALPAGE PUSH 0 CALLHLL "TarnVM" "StartProfiler" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 CALLHLL "TarnVM" "StartProfiler" void ASSIGN POP
            PUSH 2 CALLFUNC "even" POP
            PUSH 3 CALLFUNC "even" POP
            PUSH 4 CALLFUNC "even" POP
            PUSHGLOBALPAGE PUSH 2 CALLHLL "TarnVM" "StopProfiler" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 CALLHLL "TarnVM" "StopProfiler" void ASSIGN POP
            CALLHLL "system" "Peek" void
    )") + kCallbacks;
    testsupport::SScriptProgram program;
    program.code = code;
    program.functions = kCallbackRecords;
    program.libraries = R"("system", "TarnVM")";
    program.tables = "globals { bool started, bool startedAgain, bool stopped, bool stoppedAgain }";
    vmtest::CMachine machine(vmtest::Program(program));
    // The profile is printed to stderr, so capturing has to begin before the script runs.
    testing::internal::CaptureStderr();
    machine.RunToPump();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];

    EXPECT_EQ(machine.Global(0), 1);
    EXPECT_EQ(machine.Global(1), 0);
    EXPECT_EQ(machine.Global(2), 1);
    EXPECT_EQ(machine.Global(3), 0);
    // The blanks are part of the match: the count stands right-aligned in its column.
    EXPECT_NE(log.find("            3 "), std::string::npos) << log;
    EXPECT_NE(log.find(" | even(int)\n"), std::string::npos) << log;
    // The refused second start is itself a library call made during the profile, so library calls
    // are listed beside script functions.
    EXPECT_NE(log.find(" | TarnVM.StartProfiler\n"), std::string::npos) << log;
    // No call of less is made in this program, and functions that were not called stay out of the
    // log.
    EXPECT_EQ(log.find("less("), std::string::npos) << log;
}

TEST(LibraryScript, QuickSortByRunsAScriptComparator)
{
    vmtest::CMachine machine(vmtest::Program("main: RETURN" + std::string(kCallbacks), kCallbackRecords,
                                             "globals { int comparisons }"));
    ASSERT_TRUE(machine.Initialize());
    CPageTable& table = machine.VM().GetPageTable();
    const std::int32_t page = table.NewArrayPage(typecode::Int, -1, 0);
    CArrayPage* array = table.GetArrayPage(page);
    // A fixed seed gives the same 300 values on each run. They lie between 0 and 999 and may
    // repeat, which doesn't matter because equal integers can't be told apart after sorting.
    std::mt19937 random(3);
    std::vector<int> values(300);
    for (int& value : values)
        value = static_cast<int>(random() % 1000);
    ASSERT_TRUE(array->Alloc(static_cast<int>(values.size())));
    for (std::size_t i = 0; i < values.size(); ++i)
        array->SetInt(static_cast<int>(i), values[i]);

    // Taken before the sort, so that a local page left behind by a comparator call shows up as a
    // difference afterwards.
    const int frames = machine.VM().GetLocalPageStack().Count();
    std::vector<CHLLArg> arguments{{typecode::RefArray, 0, page, 0}, {typecode::Method, kLess, -1, 0}};
    CHLLValue result;
    ArrayDispatch(&result, 34, &arguments);
    EXPECT_EQ(result.type, typecode::RefArray);
    // Gives back the reference that the returned array carries; the test goes on reading the array
    // through its own pointer.
    result.Release();

    std::sort(values.begin(), values.end());
    for (int i = 0; i < array->GetCount(); ++i)
        ASSERT_EQ(*array->GetIntPtr(i), values[static_cast<std::size_t>(i)]) << i;
    // Sorting 300 elements takes at least 299 comparisons, so a low count would mean that the
    // script comparator was bypassed.
    EXPECT_GT(machine.Global(0), 300);
    EXPECT_TRUE(machine.Reports().empty());
    EXPECT_EQ(machine.VM().GetLocalPageStack().Count(), frames) << "every local page was given back";
}

} // namespace
