/*
 * Checks the script library "system" by running small assembled scripts on a test machine and then
 * looking at their globals, the recorded message boxes and reports, and the fake main system. A
 * script hands control to the host by calling Peek, the message pump, and SToPump ends its code
 * with that call so that a test can run up to it. Host settings and queued answers are set on the
 * machine after it is built and before it runs. A global that is counted up after a call shows
 * whether the script went on past it.
 */
#include "vm/tarnvm/SystemLibrary.h"

#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/vm/tarnvm/MachineFixture.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/JaffaVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;

// Scripts and checks use these by position: i is 0, j is 1, s is 2 and t is 3.
constexpr const char kGlobals[] = "globals { int i, int j, string s, string t }";

// Runs the code to the script's message pump, which it reaches at its end.
struct SToPump {
    // The pump call is added behind the code, so code that jumps has to come back to its end to
    // reach it.
    explicit SToPump(const std::string& code, std::string_view functions = "")
        : machine(Program("main: " + code + " CALLHLL \"system\" \"Peek\" void", functions, kGlobals))
    {
    }
    void Run() { machine.RunToPump(); }
    CMachine machine;
};

TEST(SystemLibrary, ThePumpRunsTheGameUntilTheWindowCloses)
{
    CMachine machine(Program(R"(
        main:
            CALLHLL "system" "Peek" void
            PUSHGLOBALPAGE PUSH 0 INC
            JUMP main
    )",
                             "", kGlobals));
    machine.MainSystem().pumpsBeforeQuit = 5;
    machine.Run();
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave);
    // Pumps 1 to 5 return and are each followed by INC; the sixth ends the game before its INC, so
    // the count stays at 5 while pumpCount is 6.
    EXPECT_EQ(machine.Global(0), 5) << "every pump but the last let the script go on";
    EXPECT_EQ(machine.MainSystem().pumpCount, 6);
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(SystemLibrary, ExitEndsTheRunAndTheGame)
{
    CMachine machine(Program(R"(
        main:
            PUSH 3 CALLHLL "system" "Exit" void
            PUSHGLOBALPAGE PUSH 0 INC
            RETURN
    )",
                             "", kGlobals));
    machine.MainSystem().pumpsBeforeQuit = -1;
    machine.Run();
    // INC stands directly behind the Exit call, so any further step of the script would show as 1.
    EXPECT_EQ(machine.Global(0), 0) << "nothing ran after the call";
    EXPECT_EQ(machine.MainSystem().shutdownRequests, 1);
    EXPECT_EQ(machine.VM().GetState(), vmstate::Leave) << "polled until the window closed";
    EXPECT_TRUE(machine.Reports().empty());
}

TEST(SystemLibrary, ResetHoldsTheMachineAndAsksForAReload)
{
    SToPump run(R"(CALLHLL "system" "Reset" void)");
    run.Run();
    EXPECT_TRUE(run.machine.MainSystem().reloadRequested);
    EXPECT_FALSE(run.machine.VM().IsRunning());
    EXPECT_EQ(run.machine.VM().GetState(), vmstate::Leave) << "the held machine's pump saw the reload";
}

TEST(SystemLibrary, SleepReturnsAndNegativeTimesDoNothing)
{
    // The counter behind the three calls shows that each of them returned, for -1, 0 and 1 alike.
    // How long they took is not measured.
    SToPump run(R"(
        PUSH -1 CALLHLL "system" "Sleep" void
        PUSH 0 CALLHLL "system" "Sleep" void
        PUSH 1 CALLHLL "system" "Sleep" void
        PUSHGLOBALPAGE PUSH 0 INC
    )");
    run.Run();
    EXPECT_EQ(run.machine.Global(0), 1);
}

TEST(SystemLibrary, TextsBoxesAndTheLog)
{
    for (const bool debugMode : {false, true}) {
        // Output and ScriptError give back their text, which S_ASSIGN stores and DeletePage then
        // drops from the stack. Slot 3 takes the plain word from IsDebugMode, so it is read with
        // Global and not GlobalString.
        SToPump run(R"(
            PUSHGLOBALPAGE PUSH 2 REF S_PUSH "logged" CALLHLL "system" "Output" void S_ASSIGN DeletePage
            S_PUSH "boxed" CALLHLL "system" "Error" void DeletePage
            PUSHGLOBALPAGE PUSH 0 S_PUSH "ok?" CALLHLL "system" "OkCancelBox" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 S_PUSH "ok?" CALLHLL "system" "OkCancelBox" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 3 CALLHLL "system" "IsDebugMode" void ASSIGN POP
        )");
        run.machine.MainSystem().debugMode = debugMode;
        run.machine.MainSystem().debugFunctionCount = 4;
        run.machine.MainSystem().hasOutputLog = true;
        // Answers are used up in the order the boxes open: the first OK closes the "boxed"
        // message, the second gives i its 1, and the cancel gives j its 0.
        platform::CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerOk);
        platform::CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerOk);
        platform::CHeadlessUi::Instance().QueueMessageBoxAnswer(platform::kAnswerCancel);
        run.Run();
        EXPECT_EQ(run.machine.GlobalString(2), "logged");
        EXPECT_EQ(run.machine.Boxes(), (std::vector<std::string>{"boxed", "ok?", "ok?"}));
        EXPECT_EQ(run.machine.Global(0), 1);
        EXPECT_EQ(run.machine.Global(1), 0) << "cancel";
        EXPECT_EQ(run.machine.Global(3), debugMode ? 1 : 0);
        const auto& log = run.machine.MainSystem().outputLog.texts;
        // hasOutputLog is set in both rounds, so debug mode alone decides whether the text reaches
        // the log.
        EXPECT_EQ(std::count(log.begin(), log.end(), "logged"), debugMode ? 1 : 0) << "the log in debug mode only";
    }
}

TEST(SystemLibrary, ScriptErrorsMayBeContinued)
{
    SToPump run(R"(
        PUSHGLOBALPAGE PUSH 2 REF S_PUSH "careful" CALLHLL "system" "ScriptError" void S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 0 INC
    )");
    // This must be queued before the run, because the error dialog opens in the middle of it and
    // takes its click from the queue.
    platform::CHeadlessUi::Instance().QueueDialogActions(
        {{platform::CHeadlessUi::SAction::EKind::Click, usernotice::CVMErrorDialog::kContinueId}});
    run.Run();
    EXPECT_EQ(run.machine.Reports(), std::vector<std::string>{"careful"});
    EXPECT_EQ(run.machine.GlobalString(2), "careful");
    EXPECT_EQ(run.machine.Global(0), 1) << "the user chose to go on";

    // No click on Continue is queued this time, so the script stops at the error: the counter
    // stays at 0 and the machine is left polling, short of its pump.
    SToPump stopped(R"(
        S_PUSH "stop here" CALLHLL "system" "ScriptError" void DeletePage
        PUSHGLOBALPAGE PUSH 0 INC
    )");
    stopped.Run();
    EXPECT_EQ(stopped.machine.Global(0), 0) << "the user stopped the script";
    EXPECT_EQ(stopped.machine.VM().GetState(), vmstate::Polling);
}

TEST(SystemLibrary, HostFacts)
{
    SToPump run(R"(
        S_PUSH "https://example.invalid/" CALLHLL "system" "OpenWeb" void
        PUSHGLOBALPAGE PUSH 2 REF CALLHLL "system" "GetSaveFolderName" void S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 3 REF CALLHLL "system" "GetGameName" void S_ASSIGN DeletePage
        PUSHGLOBALPAGE PUSH 0 CALLHLL "system" "GetTime" void ASSIGN POP
    )");
    // The values are set after the script is assembled but before it runs, since the calls ask the
    // host only when they are reached.
    run.machine.MainSystem().saveRoot = "C:\\Saves\\";
    run.machine.MainSystem().saveFolder = "Game";
    run.machine.MainSystem().gameName = "Title";
    run.machine.MainSystem().time = 1234;
    run.Run();
    EXPECT_EQ(run.machine.MainSystem().openedAddresses, std::vector<std::string>{"https://example.invalid/"});
    // The root already ends in a backslash, so the joined name has just one between its parts.
    EXPECT_EQ(run.machine.GlobalString(2), "C:\\Saves\\Game");
    EXPECT_EQ(run.machine.GlobalString(3), "Title");
    EXPECT_EQ(run.machine.Global(0), 1234);
}

TEST(SystemLibrary, FunctionsByNameAndOnTheCallStack)
{
    // Inside inner, level 0 is inner itself and level 1 its caller, main. Global 0 starts as the
    // result of ExistsFunc and is then ANDed with the checks that levels 2 and -1 give empty
    // names, so it ends as 1 only if all three hold. The jump to done keeps main from falling into
    // inner and leads it to the added pump.
    SToPump run(R"(
            PUSHGLOBALPAGE PUSH 0 S_PUSH "main" CALLHLL "system" "ExistsFunc" void ASSIGN POP
            PUSHGLOBALPAGE PUSH 1 S_PUSH "MAIN" CALLHLL "system" "ExistsFunc" void ASSIGN POP
            CALLFUNC "inner"
            JUMP done
        inner:
            PUSHGLOBALPAGE PUSH 2 REF PUSH 1 CALLHLL "system" "GetFuncStackName" void S_ASSIGN DeletePage
            PUSHGLOBALPAGE PUSH 3 REF PUSH 0 CALLHLL "system" "GetFuncStackName" void S_ASSIGN DeletePage
            PUSHGLOBALPAGE PUSH 0
            PUSHGLOBALPAGE PUSH 0 REF
            PUSH 2 CALLHLL "system" "GetFuncStackName" void S_PUSH "" S_EQUALE AND
            PUSH -1 CALLHLL "system" "GetFuncStackName" void S_PUSH "" S_EQUALE AND
            ASSIGN POP
            RETURN
        done:
    )",
                R"("inner" void () at inner,)");
    run.Run();
    EXPECT_EQ(run.machine.Global(0), 1) << "main exists, and levels outside the stack give no name";
    EXPECT_EQ(run.machine.Global(1), 0) << "names are matched exactly";
    EXPECT_EQ(run.machine.GlobalString(2), "main");
    EXPECT_EQ(run.machine.GlobalString(3), "inner");
    EXPECT_EQ(run.machine.Reports(), std::vector<std::string>{});
}

TEST(SystemLibrary, UnknownFunctionsFail)
{
    // Functions are numbered from 0, so 24 is the first number past the end.
    CMachine machine(Program(R"(main: CALLHLL 0 24 void RETURN)", "", kGlobals));
    machine.Run();
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("HLL関数情報の取得に失敗：命令コード【 CALLHLL 】")})
        << "the catalogue declares 24 functions";

    std::vector<CHLLArg> none;
    CHLLValue result;
    // Calling the dispatcher directly passes by the machine's own lookup, which already fails in
    // the script above. An unknown number is then marked by type -1.
    SystemDispatch(&result, 24, &none);
    EXPECT_EQ(result.type, -1);
    SystemDispatch(&result, 0, &none);
    EXPECT_EQ(result.type, typecode::Bool) << "a resume save that reaches the library saves nothing";
    EXPECT_EQ(result.value, 0);
}

} // namespace
