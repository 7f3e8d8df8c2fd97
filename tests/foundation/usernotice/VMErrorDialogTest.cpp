/*
 * Runs CVMErrorDialog through the headless UI and checks its answer, its skip flag, what it shows
 * and the report it builds. Each test sets the message, queues actions and then calls Open with
 * the call stack; GetResult, IsSkipFromNowOn and BuildReport are read afterwards and speak of that
 * last Open. With boxes switched off, Open shows nothing and logs the report instead.
 */
#include "foundation/usernotice/UserNotice.h"
#include "foundation/usernotice/VMErrorDialog.h"
#include "platform/Headless.h"
#include "tests/support/FakeMainSystem.h"

#include <gtest/gtest.h>

namespace {

using platform::CHeadlessUi;
using usernotice::CVMErrorDialog;
using EKind = CHeadlessUi::SAction::EKind;

// "関数呼び出しスタック:\n"
const std::string kHeading = "\x8a\xd6\x90\x94\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x83\x58\x83\x5e\x83\x62\x83\x4e:\n";

class VMErrorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        usernotice::SetNoBoxes(false);
    }
    void TearDown() override { usernotice::SetNoBoxes(false); }

    // Call this only after an Open that showed a dialog, since back() needs a list that is not
    // empty.
    static const CHeadlessUi::SShownDialog& LastDialog() { return CHeadlessUi::Instance().GetDialogs().back(); }
};

TEST_F(VMErrorDialog, AnswersAndSkipFollowTheUsersChoice)
{
    struct SCase {
        const char* name;
        bool canContinue;
        std::vector<CHeadlessUi::SAction> actions;
        int result;
        bool skip;
    };
    // Skip counts only together with continue: ticking 1004 and then stopping leaves it false, and
    // ticking it twice clears it. In the last case the click on the disabled button 1 does not end
    // the dialog, so the Escape behind it does, with 0.
    const std::vector<SCase> cases = {
        {"default button is stop", true, {}, 0, false},
        {"continue", true, {{EKind::Click, 1}}, 1, false},
        {"continue with skip ticked", true, {{EKind::Click, 1004}, {EKind::Click, 1}}, 1, true},
        {"skip ticked twice is clear", true, {{EKind::Click, 1004}, {EKind::Click, 1004}, {EKind::Click, 1}}, 1, false},
        {"stop with skip ticked", true, {{EKind::Click, 1004}, {EKind::Click, 2}}, 0, false},
        {"escape", true, {{EKind::Escape}}, 0, false},
        {"continue disabled", false, {{EKind::Click, 1004}, {EKind::Click, 1}, {EKind::Escape}}, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the tick and result of one from reaching the next.
        CVMErrorDialog dialog;
        dialog.SetMessage("error");
        dialog.SetCanContinue(c.canContinue);
        CHeadlessUi::Instance().QueueDialogActions(c.actions);
        EXPECT_EQ(dialog.Open(nullptr, {"f"}), c.result);
        EXPECT_EQ(dialog.GetResult(), c.result);
        EXPECT_EQ(dialog.IsSkipFromNowOn(), c.skip);
        EXPECT_EQ(LastDialog().disabled.contains(1), !c.canContinue);
    }
}

TEST_F(VMErrorDialog, ShowsMessageWithCarriageReturnsAndCopiesTheReport)
{
    CVMErrorDialog dialog;
    dialog.SetMessage("first\nsecond");
    // Copying with 1003 does not close the dialog; the click on 2 does.
    CHeadlessUi::Instance().QueueDialogActions({{EKind::Click, 1003}, {EKind::Click, 2}});
    EXPECT_EQ(dialog.Open(nullptr, {"inner", "outer"}), 0);

    const auto& shown = LastDialog();
    EXPECT_EQ(shown.resourceId, 150);
    EXPECT_EQ(shown.title, "TarnVM\xb4\xd7\xb0");
    // The text control gets "\r\n" for each "\n", but the clipboard report below keeps the
    // message's own line breaks.
    EXPECT_EQ(shown.texts.at(1002), "first\r\nsecond");
    EXPECT_EQ(shown.lists.at(1001), (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(shown.focus, 2);
    // The report is the message, an empty line, the heading, then one line for each stack entry in
    // the order given to Open.
    EXPECT_EQ(CHeadlessUi::Instance().GetClipboardText(), "first\nsecond\n\n" + kHeading + "inner\nouter\n");
}

TEST_F(VMErrorDialog, EmptyCallStackStillHasTheHeading)
{
    CVMErrorDialog dialog;
    dialog.SetMessage("m");
    dialog.Open(nullptr, {});
    EXPECT_EQ(dialog.BuildReport(), "m\n\n" + kHeading);
    EXPECT_TRUE(LastDialog().lists.at(1001).empty());
}

TEST_F(VMErrorDialog, OpenClearsTheEarlierSkip)
{
    CVMErrorDialog dialog;
    CHeadlessUi::Instance().QueueDialogActions({{EKind::Click, 1004}, {EKind::Click, 1}});
    dialog.Open(nullptr, {});
    ASSERT_TRUE(dialog.IsSkipFromNowOn());
    // Nothing is queued for this second Open, so the default button stops it with 0, and the tick
    // from the first must be gone.
    EXPECT_EQ(dialog.Open(nullptr, {}), 0);
    EXPECT_FALSE(dialog.IsSkipFromNowOn());
}

TEST_F(VMErrorDialog, NoBoxesModeLogsTheReportAndContinues)
{
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.hasOutputLog = true;
    usernotice::SetNoBoxes(true);
    ::testing::internal::CaptureStderr();

    CVMErrorDialog dialog;
    dialog.SetMessage("bad");
    // Continuing is forbidden here, yet Open answers 1 below: without boxes nobody can choose, and
    // the run goes on regardless.
    dialog.SetCanContinue(false);
    EXPECT_EQ(dialog.Open(nullptr, {"main"}), 1);
    EXPECT_FALSE(dialog.IsSkipFromNowOn());
    ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(CHeadlessUi::Instance().GetDialogs().empty());
    const std::string banner = ".============== CVMErrorDialog::Open ";
    // The report already ends in a newline and the log adds another, hence the two after "main".
    EXPECT_EQ(mainSystem.outputLog.texts,
              (std::vector<std::string>{banner + "\x8f\x6f\x97\xcd\x8a\x4a\x8e\x6e\n", "bad\n\n" + kHeading + "main\n\n",
                                        banner + "\x8f\x6f\x97\xcd\x8f\x49\x97\xb9\n"}));
}

} // namespace
