/*
 * Drives a dialog session without a screen, through a small template and a procedure that records
 * commands. Start sends the procedure its init message, which fills the controls; clicks and
 * Escape then come back to it as commands until it ends the dialog. The tests compare the recorded
 * commands, the session's state and the form described from it. Each test builds its own procedure
 * and session, so only the constant template is shared.
 */
#include "platform/DialogForm.h"
#include "platform/ModalDialog.h"

#include <gtest/gtest.h>

namespace {

using platform::CDialogSession;
using platform::EControlKind;
using platform::EDialogMessage;

const platform::SDialogControl kControls[] = {
    {10, EControlKind::Edit, 0, 0, 10, 10, "edit"},
    {-1, EControlKind::Static, 0, 0, 10, 10, "label"},
    {11, EControlKind::ListBox, 0, 0, 10, 10, ""},
    {12, EControlKind::CheckBox, 0, 0, 10, 10, "tick"},
    {1, EControlKind::PushButton, 0, 0, 10, 10, "go"},
    {2, EControlKind::DefaultPushButton, 0, 0, 10, 10, "stop"},
};
const platform::SDialogTemplate kTemplate = {99, "T", 100, 100, "font", 9, false, kControls};

// Records every command and ends on 1 or 2, as most dialogs do.
class CRecordingProc : public platform::IDialogProc {
public:
    std::intptr_t OnMessage(platform::IDialogWindow& window, EDialogMessage message, std::uintptr_t wParam,
                            std::intptr_t) override
    {
        // Text goes to the edit control with a CR LF break, and one string goes to a control that
        // is no list, so the tests can see how both are treated.
        if (message == EDialogMessage::InitDialog) {
            window.SetItemText(10, "a\r\nb");
            window.AddListString(11, "x");
            window.AddListString(11, "y");
            window.AddListString(10, "not a list");
            if (disableGo)
                window.EnableItem(1, false);
        }
        if (message == EDialogMessage::Command) {
            // Only the low 16 bits are recorded, but the whole value must be 1 or 2 to end the
            // dialog, with result 10 or 20.
            commands.push_back(static_cast<int>(wParam & 0xFFFF));
            if (wParam == 1 || wParam == 2)
                window.EndDialog(static_cast<int>(wParam) * 10);
        }
        return 0;
    }

    bool disableGo = false;
    std::vector<int> commands;
};

TEST(ModalDialog, ClicksReachTheProcedureOnlyOnEnabledButtons)
{
    CRecordingProc proc;
    proc.disableGo = true;
    CDialogSession session(kTemplate, proc);
    session.Start();
    session.Click(1);  // disabled
    session.Click(10); // not a button
    session.Click(77); // no such control
    session.Click(12);
    EXPECT_TRUE(session.GetCheck(12));
    EXPECT_FALSE(session.IsEnded());
    session.PressEscape();
    // Escape arrives as command 2, so the result is 2 * 10 = 20.
    EXPECT_TRUE(session.IsEnded());
    EXPECT_EQ(session.GetResult(), 20);
    session.Click(12); // after the end
    EXPECT_EQ(proc.commands, (std::vector<int>{12, 2}));
    EXPECT_EQ(session.GetListStrings(11), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(session.GetListStrings(10).empty());
}

TEST(ModalDialog, FormShowsTextsAndEnabledButtons)
{
    CRecordingProc proc;
    proc.disableGo = true;
    CDialogSession session(kTemplate, proc);
    session.Start();

    platform::SDialogForm form = platform::DescribeDialogForm(session);
    EXPECT_EQ(form.title, "T");
    // Edit, static and list texts are joined in template order, one per line, with CR LF turned
    // into LF.
    EXPECT_EQ(form.message, "a\nb\nlabel\nx\ny");
    ASSERT_EQ(form.buttons.size(), 2u);
    EXPECT_EQ(form.buttons[0].text, "[ ] tick");
    EXPECT_EQ(form.buttons[1].text, "stop");
    EXPECT_TRUE(form.buttons[1].isDefault && form.buttons[1].isEscape);
    // Ids run parallel to the buttons; the disabled button 1 is in neither list.
    EXPECT_EQ(form.controlIds, (std::vector<int>{12, 2}));

    session.Click(12);
    form = platform::DescribeDialogForm(session);
    EXPECT_EQ(form.buttons[0].text, "[x] tick");
}

} // namespace
