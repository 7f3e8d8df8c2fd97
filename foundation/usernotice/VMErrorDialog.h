#pragma once

#include "foundation/win32only/Dialog.h"

#include <string>
#include <vector>

namespace usernotice {

// The script machine's error dialog: the error text, the script functions on
// the call stack, and the choice between continuing and stopping. The user
// may also ask not to be shown the same error again.
class CVMErrorDialog : public win32only::CDialog {
public:
    // Control ids of the dialog.
    static constexpr int kMessageId = 1002;
    static constexpr int kCallStackId = 1001;
    static constexpr int kSkipId = 1004;
    static constexpr int kCopyId = 1003;
    static constexpr int kContinueId = 1;
    static constexpr int kStopId = 2;

    void SetMessage(std::string message) { m_message = std::move(message); }
    // For an error after which the script cannot go on.
    void SetCanContinue(bool canContinue) { m_canContinue = canContinue; }

    // Shows the dialog modally: 1 for continue, 0 for stop (also Escape),
    // platform::kDialogFailed when it could not be shown (the report then
    // goes to the log), platform::kDialogClosedForEnd when the system's
    // request to end closed it. In no-boxes mode it writes the report to the
    // log instead and answers 1.
    int Open(platform::WindowHandle owner, std::vector<std::string> callStack);

    int GetResult() const { return m_result; }
    // True when the user continued with the skip box ticked.
    bool IsSkipFromNowOn() const { return m_skipFromNowOn; }

    // The message, a blank line, the call-stack heading and one line per
    // frame: what the log and the clipboard receive.
    std::string BuildReport() const;

protected:
    std::intptr_t OnInitDialog(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t OnCommand(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    int m_result = 0;
    std::string m_message;
    std::vector<std::string> m_callStack;
    bool m_canContinue = true;
    bool m_skipFromNowOn = false;
};

} // namespace usernotice
