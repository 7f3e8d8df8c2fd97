/*
 * Decides whether a screen can be used, and plays the user when there is none. Each Show method
 * records what it was asked to show, then takes the oldest scripted answer from its own queue or
 * falls back to a default, so it never blocks. Modal dialogs go further: their scripted actions
 * run through a real CDialogSession, so the dialog's own procedure does its work.
 */
#include "platform/Headless.h"

#include <cstdlib>
#include <cstring>

namespace platform {

// Another driver name does not settle the matter: the display variables are still looked at.
bool IsHeadless()
{
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
            return true;
    }
    return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

CHeadlessUi& CHeadlessUi::Instance()
{
    static CHeadlessUi instance;
    return instance;
}

void CHeadlessUi::Reset()
{
    *this = CHeadlessUi();
}

int CHeadlessUi::ShowMessageBox(const SMessageBox& box)
{
    m_boxes.push_back(box);
    if (m_boxAnswers.empty())
        return box.buttons == EMessageBoxButtons::YesNo ? kAnswerYes : kAnswerOk;
    const int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
}

EFileDialogResult CHeadlessUi::ShowFileDialog(const SFileDialog& dialog, std::string& path)
{
    m_fileDialogs.push_back(dialog);
    // Without a scripted answer, path is left as the caller passed it.
    if (m_fileAnswers.empty())
        return EFileDialogResult::Cancelled;
    path = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    return EFileDialogResult::Chosen;
}

int CHeadlessUi::ShowMenuChoice(const SMenuChoice& choice)
{
    m_menuChoices.push_back(choice);
    if (m_menuAnswers.empty())
        return kNoMenuChoice;
    const int answer = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    return answer;
}

namespace {

// The first default push button in template order wins; a template without one gets kIdOk.
int DefaultButton(const SDialogTemplate& dialog)
{
    for (const SDialogControl& control : dialog.controls) {
        if (control.kind == EControlKind::DefaultPushButton)
            return control.id;
    }
    return kIdOk;
}

} // namespace

int CHeadlessUi::ShowModalDialog(const SDialogTemplate& dialog, WindowHandle owner, IDialogProc& proc)
{
    std::vector<SAction> actions;
    // The script leaves the queue before the session starts, so a dialog opened by proc would take
    // the next script, not this one.
    if (!m_dialogActions.empty()) {
        actions = std::move(m_dialogActions.front());
        m_dialogActions.pop_front();
    }
    // A script queued with no actions counts as none and also presses the default button.
    if (actions.empty())
        actions.push_back({SAction::EKind::Click, DefaultButton(dialog)});

    CDialogSession session(dialog, proc);
    session.Start();
    for (const SAction& action : actions) {
        switch (action.kind) {
        case SAction::EKind::Click: session.Click(action.id); break;
        case SAction::EKind::Escape: session.PressEscape(); break;
        case SAction::EKind::Close: session.Close(); break;
        }
    }
    // Never wait for a user who is not there.
    if (!session.IsEnded())
        session.PressEscape();
    // A dialog that even Escape did not end reports kDialogFailed.
    const int result = session.IsEnded() ? session.GetResult() : kDialogFailed;

    // The record is taken after the last action, so it holds the texts, lists and focus as they
    // were left. Controls that share an id share one entry.
    SShownDialog shown;
    shown.resourceId = dialog.resourceId;
    shown.owner = owner;
    shown.title = session.GetTitle();
    for (const SDialogControl& control : dialog.controls) {
        shown.texts[control.id] = session.GetItemText(control.id);
        if (control.kind == EControlKind::ListBox)
            shown.lists[control.id] = session.GetListStrings(control.id);
        if (!session.IsItemEnabled(control.id))
            shown.disabled.insert(control.id);
    }
    shown.focus = session.GetFocus();
    shown.result = result;
    m_dialogs.push_back(std::move(shown));
    return result;
}

} // namespace platform
