#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>

// Menus as data: a bar or popup holds items in order, each a text with a
// command id, a separator, or a popup that opens another menu. They are
// kept, changed and queried like the system's menus; this host does not
// draw them.
namespace platform {

struct SMenu;
using MenuHandle = SMenu*;

struct SMenuItem {
    enum class EKind { Text, Separator, Popup };
    EKind kind = EKind::Text;
    std::string text; // code page 932
    std::uint16_t id = 0;
    MenuHandle subMenu = nullptr; // owned by the item once inserted
    bool grayed = false;
    bool checked = false;
    bool radio = false;
};

// Items to insert: a command, a separator, a popup holding a menu.
SMenuItem MakeMenuItem(std::string text, std::uint16_t id);
SMenuItem MakeMenuSeparator();
SMenuItem MakeMenuPopup(std::string text, MenuHandle menu);

MenuHandle CreateMenu();
// Destroys the menu and the popups its items hold.
bool DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);

// Before the item at position; at or past the end it is appended.
bool InsertMenuItemAt(MenuHandle menu, int position, const SMenuItem& item);
// Takes the item off the menu; a popup it held is the caller's again.
bool RemoveMenuItemAt(MenuHandle menu, int position);
int GetMenuItemCount(MenuHandle menu);
// Null outside the menu.
const SMenuItem* GetMenuItemAt(MenuHandle menu, int position);
// The first item with the command id in the menu or its popups; null when
// there is none.
SMenuItem* FindMenuItem(MenuHandle menu, std::uint16_t id);

// The window's menu bar (null for none). Setting one does not destroy the
// one before; the bar still set when the window goes is destroyed with it.
bool SetWindowMenu(WindowHandle window, MenuHandle menu);
MenuHandle GetWindowMenu(WindowHandle window);
// The window's own system menu, made on first use and destroyed with it.
MenuHandle GetSystemMenu(WindowHandle window);
// Called by the window layer when a window goes.
void DestroyWindowMenus(WindowHandle window);

} // namespace platform
