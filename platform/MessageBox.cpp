#include "platform/MessageBox.h"

#include "platform/Headless.h"
#include "platform/SdlMessageBox.h"

namespace platform {

namespace {

// "はい", "いいえ"
constexpr const char* kYesLabel = "\x82\xcd\x82\xa2";
constexpr const char* kNoLabel = "\x82\xa2\x82\xa2\x82\xa6";
// "キャンセル"
constexpr const char* kCancelLabel = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";

} // namespace

int ShowMessageBox(const SMessageBox& box)
{
    if (IsHeadless())
        return CHeadlessUi::Instance().ShowMessageBox(box);

    // SDL has no topmost or foreground settings for its boxes; they are
    // modal to the whole program anyway.
    std::vector<SBoxButton> buttons;
    if (box.buttons == EMessageBoxButtons::YesNo) {
        buttons.push_back({kAnswerYes, kYesLabel, true, false});
        buttons.push_back({kAnswerNo, kNoLabel, false, true});
    } else if (box.buttons == EMessageBoxButtons::OkCancel) {
        buttons.push_back({kAnswerOk, "OK", true, false});
        buttons.push_back({kAnswerCancel, kCancelLabel, false, true});
    } else {
        buttons.push_back({kAnswerOk, "OK", true, true});
    }
    const std::optional<int> chosen = ShowSdlMessageBox(box.caption, box.text, buttons, box.owner);
    if (!chosen)
        return kMessageBoxFailed;
    // Closing the box, the player's way or by the system's request to end,
    // answers like its Escape button.
    if (*chosen < 0) {
        switch (box.buttons) {
        case EMessageBoxButtons::OkCancel: return kAnswerCancel;
        case EMessageBoxButtons::YesNo: return kAnswerNo;
        case EMessageBoxButtons::Ok: return kAnswerOk;
        }
    }
    return *chosen;
}

} // namespace platform
