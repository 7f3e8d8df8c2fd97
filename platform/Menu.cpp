/*
 * Menus live on the heap and their addresses serve as handles, which a registry set vouches for
 * before they are followed. CreateMenu enters a menu there and DestroyMenu takes it out, together
 * with the popups below it. A second table ties a window to its bar and system menu, and
 * DestroyWindowMenus ends both when the window goes. Neither table has a lock, so calls must not
 * overlap between threads.
 */
#include "platform/Menu.h"

#include "platform/Window.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace platform {

struct SMenu {
    std::vector<SMenuItem> items;
};

namespace {

struct SWindowMenus {
    MenuHandle bar = nullptr;
    MenuHandle system = nullptr;
};

std::set<MenuHandle>& Menus()
{
    static std::set<MenuHandle> menus;
    return menus;
}

std::map<WindowHandle, SWindowMenus>& WindowMenus()
{
    static std::map<WindowHandle, SWindowMenus> windows;
    return windows;
}

} // namespace

SMenuItem MakeMenuItem(std::string text, std::uint16_t id)
{
    SMenuItem item;
    item.text = std::move(text);
    item.id = id;
    return item;
}

SMenuItem MakeMenuSeparator()
{
    SMenuItem item;
    item.kind = SMenuItem::EKind::Separator;
    return item;
}

SMenuItem MakeMenuPopup(std::string text, MenuHandle menu)
{
    SMenuItem item;
    item.kind = SMenuItem::EKind::Popup;
    item.text = std::move(text);
    item.subMenu = menu;
    return item;
}

MenuHandle CreateMenu()
{
    auto* menu = new SMenu;
    Menus().insert(menu);
    return menu;
}

bool IsMenu(MenuHandle menu)
{
    // Compares the address without following it, so a destroyed menu's handle can be asked about
    // until a new menu gets the same address.
    return menu && Menus().count(menu) > 0;
}

bool DestroyMenu(MenuHandle menu)
{
    if (!IsMenu(menu))
        return false;
    // Unregistered before the popups are visited: a menu reached again through its own popups
    // fails IsMenu, which ends the recursion.
    Menus().erase(menu);
    // Items without a popup hold null here, which DestroyMenu turns down.
    for (SMenuItem& item : menu->items)
        DestroyMenu(item.subMenu);
    for (auto& [window, menus] : WindowMenus()) {
        if (menus.bar == menu)
            menus.bar = nullptr;
    }
    delete menu;
    return true;
}

bool InsertMenuItemAt(MenuHandle menu, int position, const SMenuItem& item)
{
    if (!IsMenu(menu) || (item.kind == SMenuItem::EKind::Popup && !IsMenu(item.subMenu)))
        return false;
    // A negative position appends as well: with 3 items, both -1 and 7 give 3.
    const std::size_t at = position < 0 ? menu->items.size() : std::min<std::size_t>(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return true;
}

bool RemoveMenuItemAt(MenuHandle menu, int position)
{
    if (!IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size()))
        return false;
    menu->items.erase(menu->items.begin() + position);
    return true;
}

int GetMenuItemCount(MenuHandle menu)
{
    return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

// The pointer leads into the menu's own vector, so it holds only until items are inserted or
// removed or the menu is destroyed.
const SMenuItem* GetMenuItemAt(MenuHandle menu, int position)
{
    if (!IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<std::size_t>(position)];
}

SMenuItem* FindMenuItem(MenuHandle menu, std::uint16_t id)
{
    if (!IsMenu(menu))
        return nullptr;
    for (SMenuItem& item : menu->items) {
        // Popups are searched where they stand, so a match inside an earlier popup wins over a
        // later item of this menu. A popup's own id is not compared.
        if (item.kind == SMenuItem::EKind::Text && item.id == id)
            return &item;
        if (SMenuItem* inner = item.kind == SMenuItem::EKind::Popup ? FindMenuItem(item.subMenu, id) : nullptr)
            return inner;
    }
    return nullptr;
}

bool SetWindowMenu(WindowHandle window, MenuHandle menu)
{
    if (!IsHostWindow(window) || (menu && !IsMenu(menu)))
        return false;
    WindowMenus()[window].bar = menu;
    return true;
}

MenuHandle GetWindowMenu(WindowHandle window)
{
    const auto found = WindowMenus().find(window);
    return found == WindowMenus().end() ? nullptr : found->second.bar;
}

MenuHandle GetSystemMenu(WindowHandle window)
{
    if (!IsHostWindow(window))
        return nullptr;
    SWindowMenus& menus = WindowMenus()[window];
    if (!menus.system)
        menus.system = CreateMenu();
    return menus.system;
}

void DestroyWindowMenus(WindowHandle window)
{
    const auto found = WindowMenus().find(window);
    if (found == WindowMenus().end())
        return;
    // Copied and erased first, as DestroyMenu walks this same table. Should one menu be both bar
    // and system menu, the second call finds it unregistered and does nothing.
    const SWindowMenus menus = found->second;
    WindowMenus().erase(found);
    DestroyMenu(menus.bar);
    DestroyMenu(menus.system);
}

} // namespace platform
