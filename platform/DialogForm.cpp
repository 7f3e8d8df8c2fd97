/*
 * Plays a dialog as a series of message boxes. Each round describes the session afresh, shows it
 * and turns the answer into a click, a close or an escape on the session, until the session has
 * ended. Whatever an answer changes in texts, checks or enabled controls therefore shows in the
 * next box. The form's buttons and controlIds grow together, which is how an answer finds its
 * control again.
 */
#include "platform/DialogForm.h"

namespace platform {

namespace {

// Empty lines are dropped, so an empty edit box leaves no gap in the message.
void AppendLine(std::string& message, const std::string& line)
{
    if (line.empty())
        return;
    if (!message.empty())
        message += '\n';
    message += line;
}

// Edit boxes show "\r\n" line ends; a message box wants "\n".
std::string WithoutCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    return out;
}

} // namespace

SDialogForm DescribeDialogForm(const CDialogSession& session)
{
    SDialogForm form;
    form.title = session.GetTitle();
    auto addButton = [&form](int controlId, std::string label, bool isDefault, bool isEscape) {
        // The id is the list's size before the control is appended: the first button gets 0, the
        // next 1. Swapping the two steps would make every id one too high.
        form.buttons.push_back({static_cast<int>(form.controlIds.size()), std::move(label), isDefault, isEscape});
        form.controlIds.push_back(controlId);
    };
    for (const SDialogControl& control : session.GetTemplate().controls) {
        const std::string& text = session.GetItemText(control.id);
        // A disabled button or check box is left out, so the ids count the buttons shown and not
        // the template's controls. Texts and lists appear whether enabled or not.
        const bool enabled = session.IsItemEnabled(control.id);
        switch (control.kind) {
        case EControlKind::Edit:
        case EControlKind::Static:
            AppendLine(form.message, WithoutCarriageReturns(text));
            break;
        case EControlKind::ListBox:
            for (const std::string& entry : session.GetListStrings(control.id))
                AppendLine(form.message, entry);
            break;
        case EControlKind::CheckBox:
            // The state is part of the label: a checked "Sound" reads "[x] Sound", and after a
            // click that clears it the next round shows "[ ] Sound".
            if (enabled)
                addButton(control.id, (session.GetCheck(control.id) ? "[x] " : "[ ] ") + text, false, false);
            break;
        case EControlKind::PushButton:
        case EControlKind::DefaultPushButton:
            if (enabled)
                addButton(control.id, text, control.kind == EControlKind::DefaultPushButton, control.id == kIdCancel);
            break;
        }
    }
    return form;
}

int RunDialogForm(CDialogSession& session, WindowHandle owner)
{
    while (!session.IsEnded()) {
        const SDialogForm form = DescribeDialogForm(session);
        const std::optional<int> chosen = ShowSdlMessageBox(form.title, form.message, form.buttons, owner);
        if (!chosen)
            return kDialogFailed;
        // Nobody answered: no closing of the player's, which the dialog
        // might take for one of its answers.
        if (*chosen == kBoxClosedForEnd)
            return kDialogClosedForEnd;
        // An id outside the list belongs to no button and counts as dismissing the box. The
        // session decides whether that ends it; if not, the loop shows the box again.
        if (*chosen < 0 || *chosen >= static_cast<int>(form.controlIds.size())) {
            if (session.GetTemplate().hasCloseBox)
                session.Close();
            else
                session.PressEscape();
            continue;
        }
        session.Click(form.controlIds[static_cast<std::size_t>(*chosen)]);
    }
    return session.GetResult();
}

} // namespace platform
