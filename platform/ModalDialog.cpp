/*
 * Keeps a dialog's state apart from its window: texts, list strings, check marks and disabled
 * items are held by control id, and user actions become messages to the dialog's procedure. The
 * procedure is called directly, so it can change the session through the setters before the action
 * returns. Once EndDialog has run, clicks, Escape and Close send nothing. In headless mode the
 * dialog goes to the headless UI instead.
 */
#include "platform/ModalDialog.h"

#include "platform/DialogForm.h"
#include "platform/Headless.h"

namespace platform {

namespace {

const std::vector<std::string> kNoStrings;

bool IsButton(EControlKind kind)
{
    return kind == EControlKind::PushButton || kind == EControlKind::DefaultPushButton ||
           kind == EControlKind::CheckBox;
}

} // namespace

CDialogSession::CDialogSession(const SDialogTemplate& dialog, IDialogProc& proc)
    : m_template(dialog), m_proc(proc), m_title(dialog.title ? dialog.title : "")
{
    // When ids repeat, emplace keeps the first text, that of the control FindControl returns.
    for (const SDialogControl& control : dialog.controls)
        m_texts.emplace(control.id, control.text ? control.text : "");
}

void CDialogSession::Start()
{
    Send(EDialogMessage::InitDialog, 0);
}

void CDialogSession::Click(int id)
{
    const SDialogControl* control = FindControl(id);
    if (m_ended || !control || !IsButton(control->kind) || !IsItemEnabled(id))
        return;
    // Toggles before the command goes out, so the procedure sees the new state: erase returns 0
    // for an unchecked box, which is then inserted.
    if (control->kind == EControlKind::CheckBox && !m_checked.erase(id))
        m_checked.insert(id);
    // The cast keeps the low 16 bits, so an id of -1 arrives as 65535.
    Send(EDialogMessage::Command, static_cast<std::uint16_t>(id));
}

void CDialogSession::PressEscape()
{
    // As the system does: the cancel command, unless its button is disabled.
    if (!m_ended && IsItemEnabled(kIdCancel))
        Send(EDialogMessage::Command, kIdCancel);
}

// Only asks: the session stays open unless the procedure calls EndDialog.
void CDialogSession::Close()
{
    if (!m_ended)
        Send(EDialogMessage::Close, 0);
}

const std::string& CDialogSession::GetItemText(int id) const
{
    static const std::string empty;
    auto it = m_texts.find(id);
    return it != m_texts.end() ? it->second : empty;
}

const std::vector<std::string>& CDialogSession::GetListStrings(int id) const
{
    auto it = m_lists.find(id);
    return it != m_lists.end() ? it->second : kNoStrings;
}

void CDialogSession::SetTitle(std::string_view title)
{
    m_title = title;
}

void CDialogSession::SetItemText(int id, std::string_view text)
{
    if (FindControl(id))
        m_texts[id] = text;
}

void CDialogSession::EnableItem(int id, bool enable)
{
    if (!FindControl(id))
        return;
    if (enable)
        m_disabled.erase(id);
    else
        m_disabled.insert(id);
}

void CDialogSession::AddListString(int id, std::string_view text)
{
    const SDialogControl* control = FindControl(id);
    if (control && control->kind == EControlKind::ListBox)
        m_lists[id].emplace_back(text);
}

// A later call replaces the result of an earlier one.
void CDialogSession::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
}

const SDialogControl* CDialogSession::FindControl(int id) const
{
    for (const SDialogControl& control : m_template.controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

void CDialogSession::Send(EDialogMessage message, std::uintptr_t wParam)
{
    m_proc.OnMessage(*this, message, wParam, 0);
}

int ShowModalDialog(const SDialogTemplate& dialog, WindowHandle owner, IDialogProc& proc)
{
    if (IsHeadless())
        return CHeadlessUi::Instance().ShowModalDialog(dialog, owner, proc);
    CDialogSession session(dialog, proc);
    // InitDialog is handled before the form runs, so the form starts from the state the procedure
    // has set up.
    session.Start();
    return RunDialogForm(session, owner);
}

} // namespace platform
