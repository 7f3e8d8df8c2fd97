#pragma once

#include "foundation/win32only/Dialog.h"

#include <string>

namespace usernotice {

// Asks before a web address is opened. It is shown in no-boxes mode too:
// whoever opens it decides whether to ask.
class COpenWebDlg : public win32only::CDialog {
public:
    static constexpr int kTextId = 2001;
    static constexpr int kNoteId = 2003;
    static constexpr int kCopyId = 2002;

    void SetTitle(std::string title) { m_title = std::move(title); }
    // The address; the copy button puts it on the clipboard.
    void SetText(std::string text) { m_text = std::move(text); }
    void SetNote(std::string note) { m_note = std::move(note); }

    // 1 for OK, 0 for cancel or closing, platform::kDialogFailed when it
    // could not be shown (its texts then go to the log),
    // platform::kDialogClosedForEnd when the system's request to end closed
    // it.
    int Show(platform::WindowHandle owner);

    int GetResult() const { return m_result; }

protected:
    std::intptr_t OnInitDialog(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t OnActivate(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t OnCommand(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t OnClose(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    int m_result = 0;
    std::string m_title;
    std::string m_text;
    std::string m_note;
};

} // namespace usernotice
