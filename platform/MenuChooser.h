#pragma once

#include "platform/Menu.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// Menus are not drawn here: a window's menu opens as a chooser instead, one
// box per level (the bar's popups, then the chosen popup's items), offering
// only what can be chosen.
namespace platform {

// One level of the chooser.
struct SMenuChoice {
    struct SEntry {
        int position = 0; // in its menu
        std::string text; // code page 932, as the menu holds it
        std::uint16_t id = 0; // the command; 0 for a popup
        bool popup = false;
    };
    WindowHandle owner = nullptr;
    std::string title; // code page 932
    std::vector<SEntry> entries;
};

constexpr int kNoMenuChoice = -1;

// The entries of one menu that can be chosen: text items and popups, in
// order; separators and greyed items are left out.
std::vector<SMenuChoice::SEntry> GetMenuChoices(MenuHandle menu);

// Shows one level modally (an SDL message box with one button per entry
// and a cancel button; without a screen the headless stand-in answers):
// the chosen entry's position, or kNoMenuChoice.
int ShowMenuChoice(const SMenuChoice& choice);

enum class EMenuKind { Bar, System };

// Opens the window's menu bar or system menu as a chooser. WM_MENUSELECT
// tells the window when it opens and when it closes (HIWORD 0xFFFF, lParam
// 0); a chosen item is then posted as WM_COMMAND with HIWORD 0 (bar) or as
// WM_SYSCOMMAND (system menu). False when nothing was chosen.
bool TrackWindowMenu(WindowHandle window, EMenuKind kind);

} // namespace platform
