/*
 * Checks how the script machine reports faults through its error dialog and what the answer then
 * does to the script. Small assembled programs run on a CMachine over a headless UI, which records
 * the dialogs shown and plays back queued button clicks; the tests then read those dialogs and the
 * machine's report texts. Answers have to be queued before the report that needs them, because a
 * dialog with nothing queued gets the default answer, which is stop.
 */
#include "vm/tarnvm/JaffaVM.h"

#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/vm/tarnvm/MachineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tarnvm;
using platform::CHeadlessUi;
using usernotice::CVMErrorDialog;
using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Program;
using vmtest::SProgram;
using EKind = CHeadlessUi::SAction::EKind;

// The tests count from zero, so each relies on the list of recorded dialogs being empty when it
// starts.
std::size_t DialogCount()
{
    return CHeadlessUi::Instance().GetDialogs().size();
}

// One call answers one dialog: its clicks are played in order, so Skip followed by Continue first
// marks the report and then closes the same box.
void AnswerNextDialog(std::vector<CHeadlessUi::SAction> actions)
{
    CHeadlessUi::Instance().QueueDialogActions(std::move(actions));
}

TEST(JaffaVMErrors, SkippedReportsAreRememberedByTextAndPlace)
{
    // The machine is initialized but not run, so it stays at its first instruction until the
    // Execute below moves it to another place.
    CMachine machine(Program("main: PUSH 1 PUSH 2 CALLHLL \"system\" \"Peek\" void"));
    ASSERT_TRUE(machine.Initialize());
    CJaffaVM& vm = machine.VM();

    AnswerNextDialog({{EKind::Click, CVMErrorDialog::kSkipId}, {EKind::Click, CVMErrorDialog::kContinueId}});
    EXPECT_TRUE(vm.ReportContinuableError("a"));
    EXPECT_TRUE(vm.IsErrorSkipped("a"));
    // False means here that the skipped report was dropped without a dialog. A stop answer gives
    // false too, so the dialog count is what tells the two apart.
    EXPECT_FALSE(vm.ReportContinuableError("a"));
    EXPECT_EQ(DialogCount(), 1u);
    // The continue button was enabled for these.
    EXPECT_FALSE(CHeadlessUi::Instance().GetDialogs()[0].disabled.contains(CVMErrorDialog::kContinueId));

    AnswerNextDialog({{EKind::Click, CVMErrorDialog::kContinueId}});
    EXPECT_TRUE(vm.ReportContinuableError("b"));
    EXPECT_EQ(DialogCount(), 2u);
    // The same text at another place is shown again, and was not skipped.
    vm.Execute();
    AnswerNextDialog({{EKind::Click, CVMErrorDialog::kContinueId}});
    vm.GetErrorMsgBox().Show("a");
    EXPECT_EQ(DialogCount(), 3u);
    EXPECT_FALSE(vm.IsErrorSkipped("a"));

    // Stop, the default answer, stops the script; later reports of this
    // kind are dropped.
    EXPECT_FALSE(vm.ReportContinuableError("c"));
    EXPECT_EQ(vm.GetState(), vmstate::Polling);
    EXPECT_FALSE(vm.IsNestedRun());
    EXPECT_FALSE(vm.ReportContinuableError("d"));
    EXPECT_EQ(DialogCount(), 4u);
}

TEST(JaffaVMErrors, PlainReportsStopTheScriptAndAreDroppedOnceTheMachineLeaves)
{
    CMachine machine(Program("main: PUSH 1 RETURN"));
    machine.Run();
    // Returning from main is itself reported, and that is the one dialog.
    ASSERT_EQ(DialogCount(), 1u);
    EXPECT_TRUE(CHeadlessUi::Instance().GetDialogs()[0].disabled.contains(CVMErrorDialog::kContinueId));
    EXPECT_FALSE(machine.VM().ReportError("late"));
    EXPECT_FALSE(machine.VM().ReportNamedError("X", "late"));
    EXPECT_EQ(DialogCount(), 1u);
}

TEST(JaffaVMErrors, TheCallStackListIsShownInDebugModeOnly)
{
    // Both passes read dialog 0, each for its own machine. The innermost call is listed first and
    // main last, with Box@1 shown as the destructor.
    for (bool debug : {false, true}) {
        CMachine machine(Program(R"(
            main: CALLFUNC "Box@open" RETURN
            open: CALLFUNC "Box@1" RETURN
            close: CODE_END_MARK
        )",
                                 R"("Box@open" void () at open, "Box@1" void () at close,)"));
        machine.MainSystem().debugMode = debug;
        machine.MainSystem().debugFunctionCount = 6;
        machine.Run();
        ASSERT_FALSE(CHeadlessUi::Instance().GetDialogs().empty());
        const auto& lists = CHeadlessUi::Instance().GetDialogs()[0].lists;
        const auto found = lists.find(CVMErrorDialog::kCallStackId);
        // A missing list counts as an empty one, so either passes without debug mode.
        const std::vector<std::string> shown = found == lists.end() ? std::vector<std::string>{} : found->second;
        if (debug)
            EXPECT_EQ(shown, (std::vector<std::string>{"Box::~Box", "Box::open", "main"}));
        else
            EXPECT_TRUE(shown.empty());
    }
}

// Code that a damaged or hostile file may hold: every case ends in a plain
// report, never in a read or write outside the code or the stack.
TEST(JaffaVMErrors, DamagedCodeIsReportedNotFollowed)
{
    struct SCase {
        const char* code;
        // Set where the case's bytes must be the end of the code, so that reading on runs off it.
        bool last;
        const char* report;
    };
    // The order is code cut short, jumps out of the code, too few words on the stack, and a loop
    // that fills it. A lone byte is reported without an instruction name, while three bytes
    // already name PUSH, whose operand is incomplete.
    const SCase cases[] = {
        {"main: PUSH 1", true, "ファイルの終端に処理が到達しました"},
        {"main: bytes \"\\x00\"", true, "ファイルの終端に処理が到達しました"},
        {"main: bytes \"\\x00\\x00\\x01\"", true, "【 PUSH 】命令\nファイルの終端に処理が到達しました"},
        {"main: bytes \"\\x5A\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x00\\x00\"", true,
         "【 CALLHLL 】命令\nファイルの終端に処理が到達しました"},
        {"main: JUMP 100000", false, "範囲外のアドレス100000へのジャンプ：命令コード【 JUMP 】"},
        {"main: PUSH 0 JUMP_IF_ZERO -4", false, "範囲外のアドレス-4へのジャンプ：命令コード【 JUMP_IF_ZERO 】"},
        {"main: PUSH 1 PUSH 2 LT JUMP_IF_NONZERO 100000", false,
         "範囲外のアドレス100000へのジャンプ：命令コード【 JUMP_IF_NONZERO 】"},
        {"main: POP", false, "スタックが枯渇：命令コード【 POP 】"},
        {"main: PUSH 1 PLUS", false, "スタックが枯渇：命令コード【 PLUS 】"},
        {"main: PUSH 1 PUSH 2 ASSIGN", false, "スタックが枯渇：命令コード【 ASSIGN 】"},
        {"main: PUSH 1 PUSH 2 PUSH 3 R_EQUALE", false, "スタックが枯渇：命令コード【 R_EQUALE 】"},
        {"main: JUMP_IF_NONZERO main", false, "スタックが枯渇：命令コード【 JUMP_IF_NONZERO 】"},
        {"main: PUSH 1 CALLFUNC \"two\"", false, "スタックが枯渇：命令コード【 CALLFUNC 】"},
        {"main: S_ADD", false, "スタックが枯渇：命令コード【 S_ADD 】"},
        {"main: PUSH 1 PUSH 2 SWAP SWAP POP POP POP", false, "スタックが枯渇：命令コード【 POP 】"},
        {"main: loop: PUSH 1 JUMP loop", false, "スタックが溢れました：命令コード【 PUSH 】"},
    };
    for (const SCase& c : cases) {
        SProgram program;
        program.code = c.code;
        program.codeLast = c.last;
        // Two parameters make the CALLFUNC case run short with its single pushed word.
        program.functions = R"("two" void (int a, int b) at main,)";
        CMachine machine(Program(program));
        machine.Run();
        // Ends the test when nothing was reported, since the next check reads the first report.
        ASSERT_FALSE(machine.Reports().empty()) << c.code;
        EXPECT_EQ(machine.Reports()[0], Cp932(c.report)) << c.code;
    }
}

} // namespace
