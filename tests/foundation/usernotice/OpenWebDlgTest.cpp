/*
 * Plays queued user actions into COpenWebDlg through the headless UI and checks the answer, the
 * recorded texts and the clipboard. Actions have to be queued before Show, which runs through them
 * and returns. The fixture resets the shared CHeadlessUi first, so nothing recorded by an earlier
 * test is counted.
 */
#include "foundation/usernotice/OpenWebDlg.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

namespace {

using platform::CHeadlessUi;
using usernotice::COpenWebDlg;
using EKind = CHeadlessUi::SAction::EKind;

class OpenWebDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHeadlessUi::Instance().Reset();
        dialog.SetTitle("title");
        dialog.SetText("https://example.invalid/");
        dialog.SetNote("note");
    }

    COpenWebDlg dialog;
};

TEST_F(OpenWebDlg, ShowsItsTextsAndAnswers)
{
    struct SCase {
        std::vector<CHeadlessUi::SAction> actions;
        int result;
    };
    // No action at all gives 1, the same as a click on button 1, so that is the default answer.
    const std::vector<SCase> cases = {
        {{}, 1},
        {{{EKind::Click, 1}}, 1},
        {{{EKind::Click, 2}}, 0},
        {{{EKind::Close}}, 0},
        {{{EKind::Escape}}, 0},
    };
    for (const SCase& c : cases) {
        CHeadlessUi::Instance().QueueDialogActions(c.actions);
        EXPECT_EQ(dialog.Show(nullptr), c.result);
    }
    const auto& shown = CHeadlessUi::Instance().GetDialogs().front();
    EXPECT_EQ(shown.resourceId, 170);
    EXPECT_EQ(shown.title, "title");
    EXPECT_EQ(shown.texts.at(2001), "https://example.invalid/");
    EXPECT_EQ(shown.texts.at(2003), "note");
}

TEST_F(OpenWebDlg, CopyPutsTheAddressNotTheNoteOnTheClipboard)
{
    // The copy button 2002 leaves the dialog open, so a click on 2 must follow to end it with 0.
    CHeadlessUi::Instance().QueueDialogActions({{EKind::Click, 2002}, {EKind::Click, 2}});
    EXPECT_EQ(dialog.Show(nullptr), 0);
    EXPECT_EQ(CHeadlessUi::Instance().GetClipboardText(), "https://example.invalid/");
}

TEST_F(OpenWebDlg, IsShownEvenInNoBoxesMode)
{
    usernotice::SetNoBoxes(true);
    EXPECT_EQ(dialog.Show(nullptr), 1);
    // The fixture has no TearDown that clears this process-wide switch, so it is put back here.
    usernotice::SetNoBoxes(false);
    EXPECT_EQ(CHeadlessUi::Instance().GetDialogs().size(), 1u);
}

} // namespace
