/*
 * Turns the single message entry of a dialog procedure into one virtual call per message kind.
 * DoModal hands this object to the platform as the dialog's procedure, OnMessage switches on the
 * message, and the chosen handler's answer goes back unchanged. A derived dialog therefore
 * overrides only the handlers it needs.
 */
#include "foundation/win32only/Dialog.h"

namespace win32only {

using platform::EDialogMessage;
using platform::IDialogWindow;

std::intptr_t CDialog::OnMessage(IDialogWindow& window, EDialogMessage message, std::uintptr_t wParam,
                                 std::intptr_t lParam)
{
    switch (message) {
    case EDialogMessage::InitDialog: return OnInitDialog(window, wParam, lParam);
    case EDialogMessage::Activate: return OnActivate(window, wParam, lParam);
    case EDialogMessage::Command: return OnCommand(window, wParam, lParam);
    case EDialogMessage::Notify: return OnNotify(window, wParam, lParam);
    case EDialogMessage::Timer: return OnTimer(window, wParam, lParam);
    case EDialogMessage::Close: return OnClose(window, wParam, lParam);
    }
    // Reached only by a message value without a case above, which gets 0.
    return 0;
}

int CDialog::DoModal(const platform::SDialogTemplate& dialog, platform::WindowHandle owner)
{
    return platform::ShowModalDialog(dialog, owner, *this);
}

// The one base answer that is not 0. An override replaces it entirely, so it must return its own
// value.
std::intptr_t CDialog::OnInitDialog(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 1; }
std::intptr_t CDialog::OnActivate(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnCommand(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnNotify(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnTimer(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 0; }
std::intptr_t CDialog::OnClose(IDialogWindow&, std::uintptr_t, std::intptr_t) { return 0; }

} // namespace win32only
