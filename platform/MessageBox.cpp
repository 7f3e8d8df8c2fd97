#include "platform/MessageBox.h"

#include "platform/Headless.h"
#include "platform/SdlMessageBox.h"

namespace platform {

namespace {

// "キャンセル"
constexpr const char* kCancelLabel = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";

} // namespace

int ShowMessageBox(const SMessageBox& box)
{
    if (IsHeadless())
        return CHeadlessUi::Instance().ShowMessageBox(box);

    // SDL has no owner, topmost or foreground settings for its boxes; they
    // are modal to the whole program anyway.
    std::vector<SBoxButton> buttons;
    if (box.buttons == EMessageBoxButtons::OkCancel) {
        buttons.push_back({kAnswerOk, "OK", true, false});
        buttons.push_back({kAnswerCancel, kCancelLabel, false, true});
    } else {
        buttons.push_back({kAnswerOk, "OK", true, true});
    }
    const std::optional<int> chosen = ShowSdlMessageBox(box.caption, box.text, buttons);
    if (!chosen)
        return kMessageBoxFailed;
    // Closing the box answers like its Escape button.
    if (*chosen < 0)
        return box.buttons == EMessageBoxButtons::OkCancel ? kAnswerCancel : kAnswerOk;
    return *chosen;
}

} // namespace platform
