#pragma once

#include "platform/WindowHandle.h"

#include <string>

namespace platform {

enum class EMessageBoxButtons { Ok, OkCancel, YesNo };

// A message box without an icon. Texts are code page 932.
struct SMessageBox {
    WindowHandle owner = nullptr;
    std::string text;
    std::string caption;
    EMessageBoxButtons buttons = EMessageBoxButtons::Ok;
    bool topmost = false;
    bool foreground = false;
};

constexpr int kMessageBoxFailed = 0;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Shows the box modally: kAnswerOk, kAnswerCancel, kAnswerYes or kAnswerNo
// as the buttons allow, or kMessageBoxFailed
// when no box could be shown. Without a screen the headless stand-in
// answers (platform/Headless.h).
int ShowMessageBox(const SMessageBox& box);

} // namespace platform
