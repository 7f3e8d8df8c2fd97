/*
 * Shows message boxes, or writes their text to the log when no-boxes mode is on. The public
 * functions check that mode first and otherwise go through ShowBox, which adds the shared owner
 * window and, unless given another, the shared caption. A box that fails to appear is logged
 * there, so callers need only deal with the answer.
 */
#include "foundation/usernotice/UserNotice.h"

#include "foundation/debuglog/DebugLog.h"
#include "platform/MessageBox.h"

#include <utility>

namespace usernotice {

namespace {

constexpr std::string_view kBanner = ".============== ";
// " 出力開始", " 出力終了"
constexpr std::string_view kBegins = " \x8f\x6f\x97\xcd\x8a\x4a\x8e\x6e";
constexpr std::string_view kEnds = " \x8f\x6f\x97\xcd\x8f\x49\x97\xb9";
// "強制的にIDOKを返します"
constexpr std::string_view kForcedOk =
    ".============== \x8b\xad\x90\xa7\x93\x49\x82\xc9\x49\x44\x4f\x4b\x82\xf0\x95\xd4\x82\xb5\x82\xdc\x82\xb7";

bool g_noBoxes = false;
platform::WindowHandle g_owner = nullptr;

std::string& Caption()
{
    // Built on first use, so the caption can be set or read even while other statics are still
    // being initialised.
    static std::string caption;
    return caption;
}

int ShowBox(const std::string& text, platform::EMessageBoxButtons buttons, bool pushy,
            const std::string& caption = Caption())
{
    platform::SMessageBox box;
    box.owner = g_owner;
    box.text = text;
    box.caption = caption;
    box.buttons = buttons;
    // One flag drives both settings: the error boxes pass true, questions and plain messages
    // false.
    box.topmost = pushy;
    box.foreground = pushy;
    const int answer = platform::ShowMessageBox(box);
    // The failure value is still returned after logging, which lets Ask tell it from a "no".
    if (answer == platform::kMessageBoxFailed)
        LogNotShown({text});
    return answer;
}

} // namespace

void SetNoBoxes(bool noBoxes) { g_noBoxes = noBoxes; }
bool IsNoBoxes() { return g_noBoxes; }

void SetOwnerWindow(platform::WindowHandle owner) { g_owner = owner; }
platform::WindowHandle GetOwnerWindow() { return g_owner; }

void SetCaption(std::string caption) { Caption() = std::move(caption); }
const std::string& GetCaption() { return Caption(); }

void LogInsteadOfBox(std::string_view source, std::initializer_list<std::string_view> lines)
{
    // Both banner lines share this start; for "usernotice::Error" it is ".==============
    // usernotice::Error", and only the ending differs.
    std::string banner(kBanner);
    banner += source;
    WriteDebugLogLine(banner + std::string(kBegins));
    for (std::string_view line : lines)
        WriteDebugLogLine(std::string(line));
    WriteDebugLogLine(banner + std::string(kEnds));
}

void LogNotShown(std::initializer_list<std::string_view> lines)
{
    LogInsteadOfBox("usernotice: the box could not be shown", lines);
}

bool Error(const std::string& text)
{
    if (g_noBoxes)
        LogInsteadOfBox("usernotice::Error", {text});
    else
        ShowBox(text, platform::EMessageBoxButtons::Ok, true);
    return false;
}

int ErrorOkCancel(const std::string& text)
{
    if (g_noBoxes) {
        // The extra line records that the OK was forced and not chosen by a user.
        LogInsteadOfBox("usernotice::ErrorOkCancel", {text, kForcedOk});
        return platform::kAnswerOk;
    }
    return ShowBox(text, platform::EMessageBoxButtons::OkCancel, true);
}

bool AskYesNo(const std::string& text, const std::string& caption)
{
    // A box that could not be shown counts as false here; callers that must tell it from a "no"
    // use Ask.
    return Ask(text, caption) == EAnswer::Yes;
}

EAnswer Ask(const std::string& text, const std::string& caption)
{
    if (g_noBoxes) {
        LogInsteadOfBox("MessageBox", {text});
        return EAnswer::Yes;
    }
    switch (ShowBox(text, platform::EMessageBoxButtons::YesNo, false, caption)) {
    case platform::kAnswerYes: return EAnswer::Yes;
    case platform::kMessageBoxFailed: return EAnswer::NotShown;
    // Whatever is neither yes nor a failure counts as "no".
    default: return EAnswer::No;
    }
}

void ShowMessage(const std::string& text)
{
    if (g_noBoxes)
        LogInsteadOfBox("usernotice::ShowMessage", {text});
    else
        ShowBox(text, platform::EMessageBoxButtons::Ok, false);
}

} // namespace usernotice
