#pragma once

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

// Shows a modal SDL message box without an icon, its texts converted to
// UTF-8. The chosen button's id, -1 when the box was closed without one
// (also by the system's request to end, platform/Window.h), or nothing when
// no box could be shown.
std::optional<int> ShowSdlMessageBox(const std::string& title, const std::string& text,
                                     std::span<const SBoxButton> buttons);

} // namespace platform
