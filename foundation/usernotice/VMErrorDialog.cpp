/*
 * Presents a script error with its call stack and returns whether to continue or stop. Open stores
 * the stack, then either logs the report in no-boxes mode or runs the dialog, whose handlers fill
 * the controls and turn button presses into the result. SetMessage and SetCanContinue must come
 * before Open, since OnInitDialog reads what they stored. BuildReport gives the log and the
 * clipboard the same text.
 */
#include "foundation/usernotice/VMErrorDialog.h"

#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/Clipboard.h"

#include <utility>

namespace usernotice {

namespace {

using platform::EControlKind;

// "関数呼び出しスタック:\n"
constexpr const char* kReportHeading = "\x8a\xd6\x90\x94\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\x83\x58\x83\x5e\x83\x62\x83\x4e:\n";

const platform::SDialogControl kControls[] = {
    {CVMErrorDialog::kMessageId, EControlKind::Edit, 5, 5, 255, 50, ""},
    // "関数呼び出しｽﾀｯｸ"
    {-1, EControlKind::Static, 5, 60, 55, 8, "\x8a\xd6\x90\x94\x8c\xc4\x82\xd1\x8f\x6f\x82\xb5\xbd\xc0\xaf\xb8"},
    {CVMErrorDialog::kCallStackId, EControlKind::ListBox, 5, 70, 155, 50, ""},
    // "次回以降このｴﾗｰはｽｷｯﾌﾟする"
    {CVMErrorDialog::kSkipId, EControlKind::CheckBox, 6, 126, 106, 10,
     "\x8e\x9f\x89\xf1\x88\xc8\x8d\x7e\x82\xb1\x82\xcc\xb4\xd7\xb0\x82\xcd\xbd\xb7\xaf\xcc\xdf\x82\xb7\x82\xe9"},
    // "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"
    {CVMErrorDialog::kCopyId, EControlKind::PushButton, 102, 144, 65, 14,
     "\xb8\xd8\xaf\xcc\xdf\xce\xde\xb0\xc4\xde\x82\xc9\xba\xcb\xdf\xb0"},
    // "続行", "停止"
    {CVMErrorDialog::kContinueId, EControlKind::PushButton, 172, 144, 40, 14, "\x91\xb1\x8d\x73"},
    {CVMErrorDialog::kStopId, EControlKind::DefaultPushButton, 217, 144, 40, 14, "\x92\xe2\x8e\x7e"},
};

const platform::SDialogTemplate kTemplate = {
    150,
    "TarnVM\xb4\xd7\xb0", // "TarnVMｴﾗｰ"
    263,
    165,
    "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", // "ＭＳ Ｐゴシック"
    9,
    false,
    kControls,
};

// The edit box wants "\r\n" line ends.
std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    // Leaves room for one added character in eight; more line ends than that only make the string
    // grow again.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // "a\nb" becomes "a\r\nb": the return goes in just before the newline is copied.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

int CVMErrorDialog::Open(platform::WindowHandle owner, std::vector<std::string> callStack)
{
    m_callStack = std::move(callStack);
    // Cleared on each opening, so a tick from an earlier error does not carry over.
    m_skipFromNowOn = false;
    if (IsNoBoxes()) {
        LogInsteadOfBox("CVMErrorDialog::Open", {BuildReport()});
        // kContinueId is 1, the same number the continue button ends the dialog with.
        m_result = kContinueId;
        return m_result;
    }
    m_result = DoModal(kTemplate, owner);
    if (m_result == platform::kDialogFailed)
        LogNotShown({BuildReport()});
    return m_result;
}

std::string CVMErrorDialog::BuildReport() const
{
    // With message "E" and frames "f" and "g" the result is "E", an empty line, the heading, "f"
    // and "g", each frame ending in a newline.
    std::string report = m_message;
    report += "\n\n";
    report += kReportHeading;
    for (const std::string& frame : m_callStack) {
        report += frame;
        report += '\n';
    }
    return report;
}

std::intptr_t CVMErrorDialog::OnInitDialog(platform::IDialogWindow& window, std::uintptr_t, std::intptr_t)
{
    if (!m_canContinue)
        window.EnableItem(kContinueId, false);
    window.SetItemText(kMessageId, WithCarriageReturns(m_message));
    for (const std::string& frame : m_callStack)
        window.AddListString(kCallStackId, frame);
    window.SetFocus(kStopId);
    return 1;
}

std::intptr_t CVMErrorDialog::OnCommand(platform::IDialogWindow& window, std::uintptr_t wParam, std::intptr_t)
{
    switch (CommandId(wParam)) {
    case kContinueId:
        // Read while the dialog still exists; stopping leaves the flag false even when the box is
        // ticked.
        m_skipFromNowOn = window.IsItemChecked(kSkipId);
        window.EndDialog(1);
        return 1;
    // Escape arrives here too, as kStopId has the value of the system's cancel id.
    case kStopId:
        window.EndDialog(0);
        return 1;
    case kCopyId:
        win32only::CClipboard().SetText(BuildReport());
        return 1;
    default:
        return 0;
    }
}

} // namespace usernotice
