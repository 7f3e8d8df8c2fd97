/*
 * Drives whole programs through the machine and checks its life cycle: initialisation, the run
 * loop, the stop at the message pump, errors, tracing and the debugger's views. The fixture
 * assembles a program text, plays the main system and collects reports, message boxes, pump calls
 * and shutdown requests. machine.Run() and RunToPump() can be called on a fresh fixture, whereas
 * tests that use machine.VM() to run call Initialize() first, which also gives them a chance to
 * install hooks or save page numbers. Settings on MainSystem() are made before Initialize() where
 * start-up depends on them.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/common/InterfaceIds.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/Instructions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;

// Reports come out in code page 932 while the literals here are UTF-8, so expected texts have to
// be converted before they are compared.
std::vector<std::string> Texts(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> texts;
    for (const char* text : utf8)
        texts.push_back(Cp932(text));
    return texts;
}

// Counts the instructions run and records where each left off.
class CTrace : public IVMTraceCallback {
public:
    // The offset is where the machine goes on, not where the finished instruction began: PUSH
    // takes six bytes, so a PUSH at offset 0 is heard as 6, and a jump as its target.
    bool OnStep(int codeOffset) override
    {
        offsets.push_back(codeOffset);
        return true;
    }
    std::vector<int> offsets;
};

TEST(JaffaVM, GlobalConstructorRunsBeforeMain)
{
    // main copies global 0 into global 1, so the 7 can arrive there only if the constructor ran
    // first. Nothing in main calls the constructor; it is entered in the function table under the
    // name "0".
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 0 REF ASSIGN POP
            RETURN
        constructor:
            PUSHGLOBALPAGE PUSH 0 PUSH 7 ASSIGN POP
            RETURN
    )",
                             R"("0" void () at constructor,)", "globals { int made, int seen }"));
    machine.Run();
    EXPECT_EQ(machine.Global(1), 7);
    EXPECT_EQ(machine.Reports(), Texts({"main関数の処理が終わりました"}));
    EXPECT_EQ(machine.Init().calls, 1);
}

TEST(JaffaVM, MainEndReleasesTheGlobalsAndStopsUntilTheWindowCloses)
{
    CMachine machine(Program("main: PUSH 5 RETURN", "", "globals { string s }"));
    ASSERT_TRUE(machine.Initialize());
    // The page number is saved now because the global that holds it is gone once main has ended.
    const std::int32_t text = machine.Global(0);
    EXPECT_NE(machine.VM().GetPageTable().GetStringPage(text), nullptr);
    EXPECT_TRUE(machine.VM().Run());
    // The 5 that main left behind is dropped as well, so an empty stack here does not mean that
    // PUSH was skipped.
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u);
    EXPECT_EQ(machine.VM().GetPageTable().GetStringPage(text), nullptr);
    EXPECT_EQ(machine.VM().GetPageTable().GetGlobalPageNumber(), -1);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave);
    // The machine pumped every 32nd pass until the pump answered false.
    EXPECT_EQ(machine.MainSystem().pumpCount, 3);
}

TEST(JaffaVM, InitializeReportsWhatItLacks)
{
    {
        CMachine machine(Program("main: RETURN"));
        EXPECT_FALSE(machine.VM().Initialize(&machine.MainSystem(), nullptr));
        EXPECT_EQ(machine.Reports(), Texts({"MainSystemからインターフェイスの取得に失敗しました"}));
    }
    {
        CMachine machine(Program("main: RETURN"));
        // Hiding one interface gives the same report as passing no second argument above; the text
        // does not tell which one is lacking.
        machine.MainSystem().hidden.push_back(IID_IDebugMode);
        EXPECT_FALSE(machine.Initialize());
        EXPECT_EQ(machine.Reports(), Texts({"MainSystemからインターフェイスの取得に失敗しました"}));
    }
    {
        // The set-up phase reports its own failures.
        CMachine machine(Program("main: RETURN"));
        machine.Init().succeed = false;
        EXPECT_FALSE(machine.Initialize());
        EXPECT_TRUE(machine.Reports().empty());
    }
    {
        // Cuts the line that names the main function out of the generated text and puts the
        // version line back. This relies on Program() starting with exactly those two lines.
        // Without the name the main function's number stays -1, which is the number reported.
        CMachine machine("version 12\n" + Program("main: RETURN").substr(std::string("version 12\nmain \"main\"\n").size()));
        EXPECT_FALSE(machine.Initialize());
        EXPECT_EQ(machine.Reports(), Texts({"存在しない関数番号-1：命令コード【 CreateMainFunc 】"}));
    }
}

TEST(JaffaVM, AProgramWithoutAMessageFunctionCannotStart)
{
    // Written out in full because Program() would add the message functions that this test needs
    // to be absent. The particular cause goes to the reports, the general failure to a message
    // box.
    CMachine machine(R"(
        version 12
        main "main"
        code { main: RETURN }
        functions { "main" void () at main }
    )");
    EXPECT_FALSE(machine.Initialize());
    EXPECT_EQ(machine.Reports(), Texts({"関数【 message 】の情報取得に失敗しました"}));
    EXPECT_EQ(machine.Boxes(), Texts({"VMの初期化に失敗しました"}));
}

TEST(JaffaVM, MessageFunctionsAreCheckedSlotBySlot)
{
    // The "message" entry is accepted, so checking moves on to the next function. That one is
    // declared int, which is reported as type 10 where 11 is required.
    CMachine machine(R"(
        version 12
        main "main"
        code { main: RETURN }
        functions {
            "main" void () at main,
            "message" void (int a, int b, string c) at main,
            "message::detail::GetMessageSpeedRate" int () at main,
        }
    )");
    EXPECT_FALSE(machine.Initialize());
    EXPECT_EQ(machine.Reports(),
              Texts({"関数【 message::detail::GetMessageSpeedRate 】の戻り値の型が一致しません\n要求型 = 11, 実装型 = 10"}));
}

TEST(JaffaVM, UndefinedOpcodesAreReportedWithTheirNumber)
{
    // Opcodes are two bytes, low byte first: 2B 00 is 43, and 06 01 is 0x0106, which is 262. The
    // second case would look like opcode 6 if the high byte were ignored.
    for (const char* bytes : {"\\x2B\\x00", "\\x06\\x01"}) {
        CMachine machine(Program(std::string("main: bytes \"") + bytes + "\" PUSH 1 RETURN"));
        machine.Run();
        // The strings hold a backslash, an x and hex digits as text, so index 2 is the first
        // digit: '2' for the first case, '0' for the second.
        const int opcode = bytes[2] == '2' ? 43 : 262;
        EXPECT_EQ(machine.Reports(),
                  std::vector<std::string>{Cp932("未定義命令コード【 " + std::to_string(opcode) +
                                                 " 】が現れました\nMerelRun.exeが最新かどうか確認してください")});
        EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u) << "nothing ran after the report";
    }
}

// Where no window can be closed by anyone (no display, as in these tests),
// a script stopped by an error asks the program to end in order; the main
// function's end is no error and waits as before.
TEST(JaffaVM, AnErrorWithoutADisplayEndsTheProgramInOrder)
{
    // There is one global, so index 999 lies outside the global page and REF stops the script
    // before RETURN.
    CMachine machine(Program("main: PUSHGLOBALPAGE PUSH 999 REF RETURN", "", "globals { int a }"));
    machine.Run();
    ASSERT_EQ(machine.Reports().size(), 1u);
    EXPECT_TRUE(machine.VM().IsStoppedByError());
    EXPECT_EQ(machine.VM().GetStopText(), machine.Reports()[0]);
    EXPECT_EQ(machine.MainSystem().shutdownRequests, 1);

    // The counterpart: main's normal end also makes a report, but it neither counts as an error
    // nor asks for a shutdown.
    CMachine ended(Program("main: RETURN"));
    ended.Run();
    EXPECT_EQ(ended.Reports(), Texts({"main関数の処理が終わりました"}));
    EXPECT_FALSE(ended.VM().IsStoppedByError());
    EXPECT_EQ(ended.MainSystem().shutdownRequests, 0);
}

TEST(JaffaVM, StackInstructions)
{
    CMachine machine(Program(R"(
        main:
            PUSH 0xFFFFFFFF                   ; -1
            PUSH 1 PUSH 2 DUP_PAIR            ; -1 1 2 1 2
            SWAP                              ; -1 1 2 2 1
            PUSH 9 DUP_UNDER_PAIR             ; -1 1 2 [2 1 9] -> [9 2 1 9]
            CALLHLL "system" "Peek" void
    )"));
    // Stopping at the pump keeps the cells; a RETURN from main would have emptied the stack.
    machine.RunToPump();
    const auto& stack = machine.VM().GetOperandStack();
    ASSERT_EQ(stack.Count(), 7u);
    // Cell 0 is the bottom of the stack, so the expected list reads in the order of the program's
    // comments, with the top at the right.
    const std::vector<int> cells(stack.Data(), stack.Data() + stack.Count());
    EXPECT_EQ(cells, (std::vector<int>{-1, 1, 2, 9, 2, 1, 9}));
}

TEST(JaffaVM, RunUntilMessagePumpStopsInFrontOfThePumpOnly)
{
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 PUSH 1 ASSIGN POP
            CALLHLL "system" "Peek" void
        after:
            PUSHGLOBALPAGE PUSH 0 PUSH 2 ASSIGN POP
            PUSH 0 CALLHLL "system" "Exit" void
    )",
                             "", "globals { int step }"));
    machine.RunToPump();
    EXPECT_EQ(machine.Global(0), 1);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Run);
    EXPECT_TRUE(machine.Reports().empty());
    // The instruction pointer is past the whole call: the next run goes on
    // after it, and runs a call of any other function of library 0.
    EXPECT_TRUE(machine.VM().RunUntilMessagePump());
    EXPECT_EQ(machine.Global(0), 2);
    EXPECT_TRUE(machine.Reports().empty());
    // This run ends without reaching another Peek: Exit is carried out, asks the main system for a
    // shutdown and takes the state from Run to Polling.
    EXPECT_EQ(machine.MainSystem().shutdownRequests, 1);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Polling);
}

TEST(JaffaVM, JumpToZeroAndTheTraceSeesTheTarget)
{
    // Execution starts at "main", offset 6, so the jump at offset 0 runs only when JUMP 0 leads
    // there. The comparison gives 1 after laps 1 and 2 and 0 after lap 3, hence two jumps back.
    CMachine machine(Program(R"(
        top:
            JUMP main
        main:
            PUSHGLOBALPAGE PUSH 0 INC
            PUSHGLOBALPAGE PUSH 0 REF PUSH 3 LT JUMP_IF_ZERO done
            JUMP 0
        done:
            CALLHLL "system" "Peek" void
    )",
                             "", "globals { int laps }"));
    ASSERT_TRUE(machine.Initialize());
    CTrace trace;
    machine.VM().SetTraceCallback(&trace);
    machine.VM().RunUntilMessagePump();
    EXPECT_EQ(machine.Global(0), 3);
    // JUMP 0 is reported with the offset it jumped to.
    int jumpsToStart = 0;
    for (int offset : trace.offsets)
        jumpsToStart += offset == 0;
    EXPECT_EQ(jumpsToStart, 2);
    // Every instruction was traced: ten on each of the first two laps, the
    // jump back to "main" after them, nine on the last lap; not the pump.
    EXPECT_EQ(trace.offsets.size(), 10u + 1 + 10 + 1 + 9);
}

// The hook narrowed to some offsets hears of exactly the instructions a hook
// of every instruction hears of there, also inside a run of instructions
// the loop does in one step, at jump targets and at the first one's offset
// reached again; never of the one the run starts at.
TEST(JaffaVM, ANarrowedTraceHearsWhatTheFullTraceHearsThere)
{
    // An instruction without an operand takes two bytes and one with an operand six. From "main"
    // at 6 the first comparison operand is fetched by REF at 24, which puts PUSH 3 at 26, LT at 32
    // and the conditional jump at 34.
    const std::string program = Program(R"(
        top:
            JUMP main
        main:
            PUSHGLOBALPAGE PUSH 0 INC
            PUSHGLOBALPAGE PUSH 0 REF PUSH 3 LT JUMP_IF_ZERO done
            JUMP 0
        done:
            CALLHLL "system" "Peek" void
    )",
                                        "", "globals { int laps }");
    // 0: the first instruction and JUMP 0's target; 6: "main"; 26: PUSH 3,
    // inside the comparison's run; 34: the conditional jump; the rest lie
    // outside the code.
    const std::vector<int> offsets = {26, 0, 6, 34, -1, 1 << 20};
    // The expectation is filtered out of a full trace of the same program and then compared with a
    // written list, so an error shared by both kinds of trace would still show.
    std::vector<int> expected;
    {
        CMachine machine(program);
        ASSERT_TRUE(machine.Initialize());
        CTrace trace;
        machine.VM().SetTraceCallback(&trace);
        machine.VM().RunUntilMessagePump();
        for (int offset : trace.offsets) {
            if (std::find(offsets.begin(), offsets.end(), offset) != offsets.end())
                expected.push_back(offset);
        }
    }
    // The first lap contributes only 26 and 34, because the run starts at 6 and that offset is not
    // announced. The next two laps come through JUMP 0 and add 0 and 6 in front.
    ASSERT_EQ(expected, (std::vector<int>{26, 34, 0, 6, 26, 34, 0, 6, 26, 34}));
    CMachine machine(program);
    ASSERT_TRUE(machine.Initialize());
    CTrace trace;
    machine.VM().SetTraceCallback(&trace);
    // The list is deliberately unsorted and contains offsets outside the code; neither may disturb
    // the hook or the program.
    machine.VM().TraceOnlyAt(offsets);
    machine.VM().RunUntilMessagePump();
    EXPECT_EQ(machine.Global(0), 3);
    EXPECT_EQ(trace.offsets, expected);

    // Back to every instruction, and narrowed to nothing.
    for (bool narrowed : {false, true}) {
        CMachine again(program);
        ASSERT_TRUE(again.Initialize());
        CTrace all;
        again.VM().SetTraceCallback(&all);
        // Narrowing first makes the following call a change of an existing selection, not a
        // setting on an untouched hook. An empty list silences the hook, and the program's result
        // stays the same either way.
        again.VM().TraceOnlyAt(offsets);
        if (narrowed)
            again.VM().TraceOnlyAt({});
        else
            again.VM().TraceEveryInstruction();
        again.VM().RunUntilMessagePump();
        EXPECT_EQ(again.Global(0), 3);
        EXPECT_EQ(all.offsets.size(), narrowed ? 0u : 10u + 1 + 10 + 1 + 9);
    }
}

// Has to equal the literal 100000 in the program below, since PumpMessages() uses it to tell that
// the loop is finished.
constexpr std::int32_t kPauseLaps = 100000;

// A hook that holds the machine at its offset holds it before that
// instruction, which runs first when the machine goes on; a long narrowed
// run still pumps the window, so that a pause request is heard.
TEST(JaffaVM, ANarrowedTraceHoldsBeforeItsInstructionAndTheRunStillPumps)
{
    // Plays the window and the debugger at once, so both can hold and release the machine through
    // the same debug view. It is declared before the machine and therefore outlives it, which
    // matters because the machine keeps pointers to it.
    class CPauses : public IWinMsg, public IVMTraceCallback {
    public:
        // Works as a toggle: a running machine is held, a held one released. After the hook's hold
        // the first pump therefore releases, the second holds and the third releases again. Once
        // the laps are complete it answers false, which lets the run end.
        bool PumpMessages() override
        {
            const std::int32_t laps = machine->Global(0);
            if (laps >= kPauseLaps)
                return false;
            pumpedAt.push_back(laps);
            // A pause request, then the debugger lets it go on.
            if (debug->IsRunning())
                debug->Break();
            else
                debug->Continue();
            return true;
        }
        bool OnStep(int codeOffset) override
        {
            heard.push_back(codeOffset);
            heardAtLap.push_back(machine->Global(0));
            // Only the first call holds the machine. Were the hook told again after the release,
            // the list would grow to two entries and the test would notice.
            if (heard.size() == 1)
                debug->Break();
            return true;
        }
        // Both pointers are filled in after Initialize(), since the debug view is asked for then.
        // PumpMessages() and OnStep() use them unchecked, so neither may be called earlier.
        CMachine* machine = nullptr;
        IVMDebug* debug = nullptr;
        std::vector<std::int32_t> pumpedAt;
        std::vector<int> heard;
        std::vector<std::int32_t> heardAtLap;
    } pauses;
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 INC
            PUSHGLOBALPAGE PUSH 0 REF PUSH 100000 LT JUMP_IF_ZERO done
            PUSHGLOBALPAGE PUSH 0 REF PUSH 2 EQUALE JUMP_IF_ZERO main
            PUSH 7 POP
            JUMP main
        done:
            RETURN
    )",
                             "", "globals { int laps }"));
    machine.MainSystem().debugMode = true;
    machine.MainSystem().debugFunctionCount = 4;
    // The window interface has to be on offer before Initialize(), which fetches its interfaces
    // from the main system.
    machine.MainSystem().provided.push_back({IID_IWinMsg, static_cast<IWinMsg*>(&pauses)});
    ASSERT_TRUE(machine.Initialize());
    pauses.machine = &machine;
    pauses.debug = static_cast<IVMDebug*>(machine.VM().QueryInterface(IID_IVMDebug));
    auto* setTrace = static_cast<IVMSetTraceCallback*>(machine.VM().QueryInterface(IID_IVMSetTraceCallback));
    ASSERT_NE(pauses.debug, nullptr);
    ASSERT_NE(setTrace, nullptr);
    setTrace->SetTraceCallback(&pauses);
    // "PUSH 7": in the second lap only.
    constexpr int kPushSeven = 58;
    setTrace->TraceOnlyAt(std::vector<int>{kPushSeven});
    machine.VM().Run();

    EXPECT_EQ(machine.Global(0), kPauseLaps);
    ASSERT_EQ(pauses.heard, (std::vector<int>{kPushSeven}));
    EXPECT_EQ(pauses.heardAtLap, (std::vector<std::int32_t>{2}));
    // Held there by the hook: the first pump sees the second lap, and its
    // release runs PUSH 7 without telling the hook again.
    ASSERT_GE(pauses.pumpedAt.size(), 3u);
    EXPECT_EQ(pauses.pumpedAt[0], 2);
    // Then a pause asked while the loop ran, and its release: no lap ran
    // in between.
    EXPECT_GT(pauses.pumpedAt[1], 2);
    EXPECT_LT(pauses.pumpedAt[1], kPauseLaps);
    EXPECT_EQ(pauses.pumpedAt[2], pauses.pumpedAt[1]) << "held";
}

// Once the script's pump has reported that the machine leaves (the window
// closed), the debugger's polling run, narrowed to no offset, runs no
// further instruction: anything the script ran then would run after the
// engines were finalised.
TEST(JaffaVM, ANarrowedTraceLeavesOnceTheScriptsPumpSaysSo)
{
    CMachine machine(Program(R"(
        main:
            PUSHGLOBALPAGE PUSH 0 INC
            CALLHLL "system" "Peek" void
            PUSHGLOBALPAGE PUSH 1 INC
            JUMP main
    )",
                             "", "globals { int laps, int pumped }"));
    machine.MainSystem().debugMode = true;
    machine.MainSystem().debugFunctionCount = 4;
    // Five pumps answer true and the sixth false. In lap 6 the first counter therefore reaches 6,
    // the pump says quit, and the second counter stays at 5.
    machine.MainSystem().pumpsBeforeQuit = 5;
    ASSERT_TRUE(machine.Initialize());
    auto* setTrace = static_cast<IVMSetTraceCallback*>(machine.VM().QueryInterface(IID_IVMSetTraceCallback));
    ASSERT_NE(setTrace, nullptr);
    CTrace trace;
    setTrace->SetTraceCallback(&trace);
    setTrace->TraceOnlyAt(std::vector<int>{});
    ASSERT_EQ(machine.VM().GetState(), vmstate::Polling);
    machine.VM().Run();
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave);
    EXPECT_EQ(machine.Global(0), 6);
    EXPECT_EQ(machine.Global(1), 5) << "nothing after the pump that said quit";
    EXPECT_TRUE(trace.offsets.empty());
}

TEST(JaffaVM, SteppingRunsOneInstructionPerRelease)
{
    CMachine machine(Program("main: PUSH 1 PUSH 2 PUSH 3 CALLHLL \"system\" \"Peek\" void"));
    ASSERT_TRUE(machine.Initialize());
    CTrace trace;
    machine.VM().SetTraceCallback(&trace);
    // With stepping on, Execute() runs one instruction and then clears the running flag itself;
    // SetRunning(true) releases the machine for exactly one more.
    machine.VM().SetStepping(true);
    EXPECT_TRUE(machine.VM().Execute());
    EXPECT_FALSE(machine.VM().IsRunning());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 1u);
    machine.VM().SetRunning(true);
    EXPECT_TRUE(machine.VM().Execute());
    EXPECT_FALSE(machine.VM().IsRunning());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 2u);
    // Held: the machine pumps until the debugger lets it go again; here the
    // window closes first, and nothing more runs.
    machine.MainSystem().pumpsBeforeQuit = 0;
    EXPECT_FALSE(machine.VM().Execute());
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave);
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 2u);
    EXPECT_EQ(trace.offsets, (std::vector<int>{6, 12}));
}

TEST(JaffaVM, DebugViewStepsOneInstructionAndBreaks)
{
    CMachine machine(Program("main: PUSH 1 PUSH 2 PUSH 3 CALLHLL \"system\" \"Peek\" void"));
    machine.MainSystem().debugMode = true;
    // Kept equal to the number of functions in the program. Program() supplies four, numbered 0 to
    // 3; tests that add one of their own set 5 and find it under number 4.
    machine.MainSystem().debugFunctionCount = 4;
    ASSERT_TRUE(machine.Initialize());
    auto* setTrace = static_cast<IVMSetTraceCallback*>(machine.VM().QueryInterface(IID_IVMSetTraceCallback));
    auto* debug = static_cast<IVMDebug*>(machine.VM().QueryInterface(IID_IVMDebug));
    ASSERT_NE(setTrace, nullptr);
    ASSERT_NE(debug, nullptr);
    CTrace trace;
    setTrace->SetTraceCallback(&trace);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Polling);

    debug->Break();
    EXPECT_FALSE(debug->IsRunning());
    // Step() releases a held machine for one instruction, after which it is held again; Continue()
    // further down leaves it running after Execute().
    debug->Step();
    EXPECT_TRUE(machine.VM().Execute());
    EXPECT_FALSE(debug->IsRunning());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 1u);
    EXPECT_EQ(trace.offsets, (std::vector<int>{6}));
    EXPECT_EQ(debug->GetCodeOffset(), 6);

    // Without the hook the next instructions tell nobody.
    setTrace->SetTraceCallback(nullptr);
    debug->Continue();
    EXPECT_TRUE(machine.VM().Execute());
    EXPECT_TRUE(debug->IsRunning());
    EXPECT_EQ(machine.VM().GetOperandStack().Count(), 2u);
    EXPECT_EQ(trace.offsets.size(), 1u);
}

TEST(JaffaVM, DebugPageViewShowsTheCallStacks)
{
    // The pump is reached inside "inner", while main's call is still open, so both functions have
    // entries on the stacks. The argument 4 and the function number 4 checked below are unrelated.
    CMachine machine(Program(R"(
        main:
            PUSH 4 CALLFUNC "inner" RETURN
        inner:
            PUSH 1 CALLHLL "system" "Peek" void
    )", R"("inner" void (int a) at inner)"));
    machine.MainSystem().debugMode = true;
    machine.MainSystem().debugFunctionCount = 5;
    ASSERT_TRUE(machine.Initialize());
    for (const GUID& iid : {IID_IVMDebugPage, IID_IVMDebugPage2, IID_IVMDebugPage3})
        ASSERT_NE(machine.VM().QueryInterface(iid), nullptr);
    auto* pages = static_cast<IVMDebugPage*>(machine.VM().QueryInterface(IID_IVMDebugPage));
    ASSERT_NE(pages, nullptr);
    machine.RunToPump();
    // The streamed message is evaluated only when the assertion fails, so element 0 is not touched
    // while the list is empty.
    ASSERT_TRUE(machine.Reports().empty()) << machine.Reports()[0];

    const int depth = pages->GetLocalPageStackDepth();
    ASSERT_GT(depth, 2);
    const int top = pages->GetCurrentLocalPage();
    // Entries are counted from the top: 0 is the current page and depth - 1 the oldest. Since -1
    // is both the initial entry and the answer outside the range, a caller needs the depth to tell
    // them apart.
    EXPECT_EQ(pages->GetLocalPageStackEntry(0), top);
    EXPECT_EQ(pages->GetLocalPageStackEntry(depth - 1), -1) << "the initial entry";
    EXPECT_EQ(pages->GetLocalPageStackEntry(depth), -1);
    EXPECT_EQ(pages->GetLocalPageStackEntry(-1), -1);
    EXPECT_EQ(pages->GetFuncPageFunction(top), 4);
    EXPECT_EQ(pages->GetPageKind(top), pagekind::Local);
    EXPECT_EQ(pages->GetPageRefCount(top), 1);
    // "inner" is a plain function, not a method, so there is no object page here and none on the
    // struct stack below.
    EXPECT_EQ(pages->GetFuncPageThis(top), -1);
    EXPECT_NE(pages->GetPageMemory(top), nullptr);
    EXPECT_EQ(pages->GetPageKind(pages->GetGlobalPageNumber()), pagekind::Global);
    EXPECT_EQ(pages->GetArrayDepth(top), -1) << "not an array";
    // The page count is the first number past the table. Bad page numbers are answered with -1 or
    // a null pointer, without a report.
    EXPECT_EQ(pages->GetPageKind(pages->GetPageCount()), -1);
    EXPECT_EQ(pages->GetPageMemory(-5), nullptr);
    EXPECT_EQ(pages->GetCurrentStructPage(), -1);
    EXPECT_EQ(pages->GetStructPageStackEntry(0), -1);
    EXPECT_GE(pages->GetReturnStackDepth(), 2);
    EXPECT_EQ(pages->GetReturnStackEntry(pages->GetReturnStackDepth()), -1);
}

TEST(JaffaVM, DebugProgramViewShowsTheTables)
{
    // The void parameter takes up a slot of its own: a is 0, r is 1, void is 2, and so the local
    // variable grid has index 3 and the count is 4.
    CMachine machine(Program("main: RETURN f: RETURN", R"("f" int (int a, ref int r, void) at f { array<array<string>> grid },)",
                             R"(structs { "T" { int y }, "S" { float x, struct T inner } } globals { string name, struct S object })"));
    machine.MainSystem().debugMode = true;
    machine.MainSystem().debugFunctionCount = 5;
    ASSERT_TRUE(machine.Initialize()) << machine.Reports().front();
    auto* view = static_cast<IVMDebugAinFile*>(machine.VM().QueryInterface(IID_IVMDebugAinFile));
    ASSERT_NE(view, nullptr);

    EXPECT_STREQ(view->GetFunctionName(4), "f");
    EXPECT_EQ(view->GetFunctionName(5), nullptr);
    EXPECT_EQ(view->GetFunctionVarCount(4), 4);
    EXPECT_STREQ(view->GetFunctionVarName(4, 3), "grid");
    IDebugFileObjType* grid = view->GetFunctionVarType(4, 3);
    ASSERT_NE(grid, nullptr);
    // Asking twice gives the same pointer, so a caller can hold on to a type record and compare
    // records by address.
    EXPECT_EQ(grid, view->GetFunctionVarType(4, 3)) << "one record per type, kept";
    EXPECT_EQ(grid->GetTypeCode(), typecode::Array);
    EXPECT_STREQ(grid->GetName(), "");
    ASSERT_EQ(grid->GetSubTypeCount(), 1);
    ASSERT_NE(grid->GetSubType(0), nullptr);
    // array<array<string>> is a chain in which each array has one sub type, so two steps down from
    // grid lead to the string.
    EXPECT_EQ(grid->GetSubType(0)->GetSubType(0)->GetTypeCode(), typecode::String);
    EXPECT_EQ(grid->GetSubType(1), nullptr);
    EXPECT_EQ(grid->GetSubType(-1), nullptr);
    EXPECT_EQ(view->GetFunctionVarType(4, 4), nullptr);
    EXPECT_EQ(view->GetFunctionVarName(-1, 0), nullptr);

    EXPECT_EQ(view->GetGlobalCount(), 2);
    EXPECT_STREQ(view->GetGlobalName(1), "object");
    EXPECT_EQ(view->GetGlobalName(-1), nullptr);
    EXPECT_EQ(view->GetGlobalType(2), nullptr);
    EXPECT_EQ(view->GetGlobalType(0)->GetTypeCode(), typecode::String);

    EXPECT_STREQ(view->GetStructName(1), "S");
    EXPECT_EQ(view->GetStructName(2), nullptr);
    EXPECT_EQ(view->GetStructMemberCount(1), 2);
    // For a struct number outside the table the count is 0, while names and types come back as
    // null pointers.
    EXPECT_EQ(view->GetStructMemberCount(2), 0);
    EXPECT_STREQ(view->GetStructMemberName(1, 1), "inner");
    EXPECT_EQ(view->GetStructMemberType(1, 1)->GetTypeCode(), typecode::Struct);
    EXPECT_EQ(view->GetStructMemberType(1, 2), nullptr);
    EXPECT_EQ(view->GetStructMemberName(1, 2), nullptr);
}

TEST(JaffaVM, DebugViewsOutsideDebugMode)
{
    CMachine machine(Program("main: PUSH 1 RETURN"));
    ASSERT_TRUE(machine.Initialize());
    EXPECT_EQ(machine.VM().QueryInterface(IID_IVMDebug), nullptr);
    EXPECT_EQ(machine.VM().QueryInterface(IID_IVMDebugPage), nullptr);
    EXPECT_EQ(machine.VM().QueryInterface(IID_IVMDebugAinFile), nullptr);
    // The trace interface is handed out in either mode, unlike the three debug views above, and
    // setting a hook does not move the state from Run to Polling.
    auto* setTrace = static_cast<IVMSetTraceCallback*>(machine.VM().QueryInterface(IID_IVMSetTraceCallback));
    ASSERT_NE(setTrace, nullptr);
    CTrace trace;
    setTrace->SetTraceCallback(&trace);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Run);
    // Break outside debug mode holds the machine but keeps its run state.
    CVMDebug debug(machine.VM());
    debug.Break();
    EXPECT_FALSE(debug.IsRunning());
    EXPECT_EQ(machine.VM().GetState(), vmstate::Run);
    // trace is declared after the machine and destroyed before it, so the hook is taken off while
    // both still exist.
    setTrace->SetTraceCallback(nullptr);
}

TEST(JaffaVM, BreakFileHoldsTheMachineBeforeItsFirstInstruction)
{
    for (bool debug : {false, true}) {
        CMachine machine(Program("main: PUSH 1 RETURN"));
        // The file has to be in the folder before Initialize(), because the machine is already
        // held when that call returns.
        machine.Folder().WriteHostFile("Break.Inf", "");
        machine.MainSystem().debugMode = debug;
        machine.MainSystem().debugFunctionCount = 4;
        ASSERT_TRUE(machine.Initialize());
        EXPECT_FALSE(machine.VM().IsRunning());
        EXPECT_EQ(machine.VM().GetState(), debug ? vmstate::Polling : vmstate::Run);
        machine.VM().Run();
        EXPECT_EQ(machine.VM().GetOperandStack().Count(), 0u) << "nothing ran while held";
        // Not even the end of main is reported: Run() leaves when the window closes, with the
        // script still held at its start.
        EXPECT_TRUE(machine.Reports().empty());
    }
}

TEST(JaffaVM, QueryInterfaceHandsOutItsViews)
{
    CMachine machine(Program("main: RETURN", "", "globals { int g }"));
    // The view of the globals is available only after Initialize(); before that the same request
    // gives a null pointer.
    EXPECT_EQ(machine.VM().QueryInterface(IID_IVMGlobal), nullptr);
    ASSERT_TRUE(machine.Initialize());
    auto* globals = static_cast<IVMGlobal*>(machine.VM().QueryInterface(IID_IVMGlobal));
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->GetCount(), 1);
    EXPECT_EQ(machine.VM().QueryInterface(IID_IErrorMsgBox), &machine.VM().GetErrorMsgBox());
    // The window interface is something the machine gets from the main system, and it does not
    // pass it on to others.
    EXPECT_EQ(machine.VM().QueryInterface(IID_IWinMsg), nullptr);
}

} // namespace
