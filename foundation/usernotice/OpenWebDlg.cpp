/*
 * Shows a modal question with an address, a note and buttons for OK, cancel and copy. The setters
 * must be called before Show, because OnInitDialog copies the stored texts into the controls.
 * OnCommand and OnClose end the dialog with the number that Show stores and returns.
 */
#include "foundation/usernotice/OpenWebDlg.h"

#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/Clipboard.h"

namespace usernotice {

namespace {

using platform::EControlKind;

const platform::SDialogControl kControls[] = {
    {COpenWebDlg::kTextId, EControlKind::Edit, 6, 6, 318, 30, ""},
    {COpenWebDlg::kNoteId, EControlKind::Static, 6, 48, 318, 8, ""},
    {platform::kIdOk, EControlKind::DefaultPushButton, 144, 60, 50, 18, "O  K"},
    // "ｷｬﾝｾﾙ"
    {platform::kIdCancel, EControlKind::PushButton, 199, 60, 50, 18, "\xb7\xac\xdd\xbe\xd9"},
    // "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"
    {COpenWebDlg::kCopyId, EControlKind::PushButton, 253, 60, 72, 18,
     "\xb8\xd8\xaf\xcc\xdf\xce\xde\xb0\xc4\xde\x82\xc9\xba\xcb\xdf\xb0"},
};

const platform::SDialogTemplate kTemplate = {170, "", 330, 83, "MS UI Gothic", 9, true, kControls};

} // namespace

int COpenWebDlg::Show(platform::WindowHandle owner)
{
    m_result = DoModal(kTemplate, owner);
    // Nobody saw the dialog, so its three texts are logged, one line each.
    if (m_result == platform::kDialogFailed)
        LogNotShown({m_title, m_text, m_note});
    return m_result;
}

std::intptr_t COpenWebDlg::OnInitDialog(platform::IDialogWindow& window, std::uintptr_t, std::intptr_t)
{
    window.SetTitle(m_title);
    window.SetItemText(kTextId, m_text);
    window.SetItemText(kNoteId, m_note);
    return 1;
}

std::intptr_t COpenWebDlg::OnActivate(platform::IDialogWindow&, std::uintptr_t, std::intptr_t)
{
    return 1;
}

std::intptr_t COpenWebDlg::OnCommand(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t)
{
    switch (CommandId(wParam)) {
    case platform::kIdOk: window.EndDialog(1); break;
    case platform::kIdCancel: window.EndDialog(0); break;
    // Only the address is copied, without title or note, and the dialog stays open for an answer.
    case kCopyId: win32only::CClipboard().SetText(m_text); break;
    default: break;
    }
    return 0;
}

std::intptr_t COpenWebDlg::OnClose(platform::IDialogWindow& window, std::uintptr_t, std::intptr_t)
{
    // Closing the window gives the same 0 as cancel.
    window.EndDialog(0);
    return 1;
}

} // namespace usernotice
