#pragma once

#include "platform/ModalDialog.h"

#include <cstdint>

namespace win32only {

// Base of the engine's modal dialogs: routes the dialog's messages to one
// handler each. Handlers a dialog does not override answer as the base.
class CDialog : public platform::IDialogProc {
public:
    virtual ~CDialog() = default;

    std::intptr_t OnMessage(platform::IDialogWindow& window, platform::EDialogMessage message, std::uintptr_t wParam,
                            std::intptr_t lParam) final;

protected:
    // Shows the dialog modally with this object as its procedure; what it
    // ended with, or platform::kDialogFailed.
    int DoModal(const platform::SDialogTemplate& dialog, platform::WindowHandle owner);

    virtual std::intptr_t OnInitDialog(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnActivate(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnCommand(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnNotify(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnTimer(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);
    virtual std::intptr_t OnClose(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam);

    // The control id of a command.
    static int CommandId(std::uintptr_t wParam) { return static_cast<int>(wParam & 0xFFFF); }
};

} // namespace win32only
