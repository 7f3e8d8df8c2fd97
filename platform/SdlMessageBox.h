#pragma once

#include "platform/WindowHandle.h"

#include <optional>
#include <span>
#include <string>

namespace platform {

struct SBoxButton {
    int id;
    std::string text; // code page 932
    bool isDefault = false; // Enter
    bool isEscape = false;
};

// What a box closed by the system's request to end answers
// (platform/Window.h): no button the player chose.
constexpr int kBoxClosedForEnd = -2;

// Shows a modal SDL message box without an icon, its texts converted to
// UTF-8, over its owner window when one is given: the window manager keeps
// it above that window, also when it raises the window. The chosen
// button's id, -1 when the player closed the box without one,
// kBoxClosedForEnd when the system's request to end closed it or came
// before it, or nothing when no box could be shown.
std::optional<int> ShowSdlMessageBox(const std::string& title, const std::string& text,
                                     std::span<const SBoxButton> buttons, WindowHandle owner = nullptr);

} // namespace platform
