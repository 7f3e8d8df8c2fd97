#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/JaffaVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using namespace vmtest;

// Functions are numbered from 4 after main and the message functions.
constexpr const char kCallbacks[] = R"(
    less:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    memberLess:
        PUSHSTRUCTPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    fails:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHGLOBALPAGE PUSH 0 REF PUSH 3 EQUALE JUMP_IF_ZERO failsLater
        CALLFUNC 99
    failsLater:
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    grows:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHGLOBALPAGE PUSH 1 REF PUSHLOCALPAGE PUSH 0 REF CALLHLL "Array" "AppendValue" int
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    shrinks:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHGLOBALPAGE PUSH 0 REF PUSH 12 LT JUMP_IF_ZERO shrinksLater
        PUSHGLOBALPAGE PUSH 1 REF CALLHLL "Array" "DropLast" void
    shrinksLater:
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
    floatLess:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF F_LT RETURN
    compare:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSH 40 MINUS RETURN
    even:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSH 2 MOD PUSH 0 EQUALE RETURN
    throughHelper:
        PUSHGLOBALPAGE PUSH 0 INC
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF CALLFUNC 13 RETURN
    helperLess:
        PUSHLOCALPAGE PUSH 0 REF PUSHLOCALPAGE PUSH 1 REF LT RETURN
)";
constexpr const char kCallbackRecords[] = R"(
    "less" bool (int a, int b) at less, "S@memberLess" bool (int a, int b) at memberLess,
    "fails" bool (int a, int b) at fails, "grows" bool (int a, int b) at grows,
    "shrinks" bool (int a, int b) at shrinks, "floatLess" bool (float a, float b) at floatLess,
    "compare" int (int a) at compare, "even" bool (int n) at even,
    "throughHelper" bool (int a, int b) at throughHelper, "helperLess" bool (int a, int b) at helperLess,)";
constexpr const char kGlobals[] =
    "globals { int calls, array<int> values, array<float> reals, struct S object, int found, array<bool> flags } "
    "structs { \"S\" { int calls } }";

// Steps without looking at anything: while a trace callback is set, every
// callback takes the machine's general way in.
class CPassingTrace : public IVMTraceCallback {
public:
    bool OnStep(int) override { return true; }
};

struct SOutcome {
    std::vector<std::int32_t> ints;
    // The floats' bits: all of them are positive, so they sort as the
    // floats do.
    std::vector<std::int32_t> floats;
    // Bools as stored: 0, 1 and 2.
    std::vector<std::int32_t> flags;
    // Calls counted by the functions and by the method, the search's
    // answer, the pages, the four call stacks, the operand stack and the
    // machine's state.
    std::vector<std::int32_t> state;
    std::vector<std::string> reports;
    std::vector<std::string> boxes;
    bool operator==(const SOutcome&) const = default;
};

// The script runs `call` on 30 elements (ints in global 1, the same values
// as floats in global 2 and, as stored, 0, 1 or 2 in the bools of global
// 5), then reaches its pump.
SOutcome RunCallbacks(const std::string& call, bool traced)
{
    const std::string code = "main: " + call + " CALLHLL \"system\" \"Peek\" void " + kCallbacks;
    SProgram program;
    program.code = code;
    program.functions = kCallbackRecords;
    program.libraries = R"("system", "Array")";
    program.tables = kGlobals;
    CMachine machine(Program(program));
    SOutcome outcome;
    if (!machine.Initialize())
        return outcome;
    CJaffaVM& vm = machine.VM();
    CPageTable& pages = vm.GetPageTable();
    CArrayPage* ints = pages.GetArrayPage(machine.Global(1));
    CArrayPage* floats = pages.GetArrayPage(machine.Global(2));
    CArrayPage* flags = pages.GetArrayPage(machine.Global(5));
    if (!ints || !floats || !flags || !ints->Alloc(30) || !floats->Alloc(30) || !flags->Alloc(30))
        return outcome;
    for (int i = 0; i < 30; ++i) {
        const int value = (i * 17) % 31;
        ints->SetInt(i, value);
        floats->SetFloat(i, static_cast<float>(value) / 4.0f);
        flags->SetInt(i, value % 3);
    }
    CPassingTrace trace;
    if (traced)
        vm.SetTraceCallback(&trace);
    vm.RunUntilMessagePump();
    vm.SetTraceCallback(nullptr);

    for (CArrayPage* array : {ints, floats, flags}) {
        std::vector<std::int32_t>& elements = array == ints ? outcome.ints : array == floats ? outcome.floats : outcome.flags;
        for (int i = 0; i < array->GetCount(); ++i)
            elements.push_back(array->GetVarUnchecked(i));
    }
    std::int32_t memberCalls = -1;
    pages.GetSlot(machine.Global(3), 0, memberCalls);
    outcome.state = {machine.Global(0),
                     memberCalls,
                     machine.Global(4),
                     pages.CountPages(),
                     vm.GetLocalPageStack().Count(),
                     vm.GetFrameKindStack().Count(),
                     vm.GetStructPageStack().Count(),
                     vm.GetReturnStack().Count(),
                     static_cast<std::int32_t>(vm.GetOperandStack().Count()),
                     vm.GetState()};
    outcome.reports = machine.Reports();
    outcome.boxes = machine.Boxes();
    return outcome;
}

// Sorts and searches with a script callback come out the same whether the
// machine runs the callback straight from the elements' words or takes its
// general way (as it does while a debugger traces it): the callback as a
// method, one that stops the machine part-way, one that grows the array
// (moving its elements), one that shrinks it under the sort and one that
// answers through a function of its own.
TEST(ScriptCallback, CallbacksGiveTheSameOutcomeOnEitherWay)
{
    const std::string ints = "PUSHGLOBALPAGE PUSH 1 REF ";
    const std::string sort = " CALLHLL \"Array\" \"QuickSortBy\" int DeletePage";
    const std::string intoFound = "PUSHGLOBALPAGE PUSH 4 " + ints + "PUSH -1 ";
    enum EExpect { Sorted, FloatsSorted, FlagsSorted, Stops, Grows, Shrinks, Answers };
    struct SCase {
        const char* name;
        std::string call;
        EExpect expect;
    };
    const std::vector<SCase> cases = {
        {"function", ints + "PUSH -1 PUSH 4" + sort, Sorted},
        {"method", ints + "PUSHGLOBALPAGE PUSH 3 REF PUSH 5" + sort, Sorted},
        {"fails", ints + "PUSH -1 PUSH 6" + sort, Stops},
        {"grows", ints + "PUSH -1 PUSH 7" + sort, Grows},
        {"shrinks", ints + "PUSH -1 PUSH 8" + sort, Shrinks},
        {"through a helper", ints + "PUSH -1 PUSH 12" + sort, Sorted},
        {"floats", "PUSHGLOBALPAGE PUSH 2 REF PUSH -1 PUSH 9" + sort, FloatsSorted},
        // The callback is given each bool as 0 or 1.
        {"bools", "PUSHGLOBALPAGE PUSH 5 REF PUSH -1 PUSH 4" + sort, FlagsSorted},
        {"stable", ints + "PUSH -1 PUSH 4 CALLHLL \"Array\" \"StableSortBy\" int DeletePage", Sorted},
        {"lower bound", intoFound + "PUSH 10 CALLHLL \"Array\" \"LowerBoundBy\" int ASSIGN POP", Answers},
        {"count", intoFound + "PUSH 11 CALLHLL \"Array\" \"CountMatches\" int ASSIGN POP", Answers},
    };
    for (const SCase& test : cases) {
        const SOutcome direct = RunCallbacks(test.call, false);
        EXPECT_EQ(direct, RunCallbacks(test.call, true)) << test.name;
        ASSERT_EQ(direct.state.size(), 10u) << test.name;
        EXPECT_GT(direct.state[0] + direct.state[1], 0) << test.name << ": the callback ran";
        // The run that fails is reported by its instruction; each question
        // after it reports the missing result.
        EXPECT_EQ(direct.reports.empty(), test.expect != Stops) << test.name;
        EXPECT_EQ(direct.boxes.empty(), test.expect != Shrinks) << test.name << ": missing elements are told";
        if (test.expect == Sorted) {
            EXPECT_TRUE(std::is_sorted(direct.ints.begin(), direct.ints.end())) << test.name;
        }
        if (test.expect == FloatsSorted) {
            EXPECT_TRUE(std::is_sorted(direct.floats.begin(), direct.floats.end())) << test.name;
        }
        if (test.expect == FlagsSorted) {
            EXPECT_TRUE(std::is_sorted(direct.flags.begin(), direct.flags.end(), [](int a, int b) { return !a && b; }));
            EXPECT_NE(std::find(direct.flags.begin(), direct.flags.end(), 2), direct.flags.end());
        }
        if (test.expect == Grows) {
            EXPECT_GT(direct.ints.size(), 30u) << test.name;
        }
        if (test.expect == Answers) {
            EXPECT_GT(direct.state[2], 0) << test.name;
        }
    }
}

} // namespace
