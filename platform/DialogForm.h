#pragma once

#include "platform/ModalDialog.h"
#include "platform/SdlMessageBox.h"

#include <string>
#include <vector>

namespace platform {

// A dialog laid out as a message box, for a screen on which the dialog has
// no form of its own yet: the texts and lists become the message, the
// enabled buttons stay buttons, and each check box becomes a button that
// toggles it.
struct SDialogForm {
    std::string title;
    std::string message;
    std::vector<SBoxButton> buttons; // ids are indexes into controlIds
    std::vector<int> controlIds;     // the control each button clicks
};

SDialogForm DescribeDialogForm(const CDialogSession& session);

// Shows the session's form over its owner window until the dialog ends:
// what it ended with, kDialogFailed when no box could be shown, or
// kDialogClosedForEnd when the system's request to end closed it.
int RunDialogForm(CDialogSession& session, WindowHandle owner = nullptr);

} // namespace platform
