/*
 * Wraps one menu handle together with the knowledge of whether to destroy it. Create, Own and
 * Borrow each let go of the former menu through Reset before taking the new one, and the item
 * methods work on whichever menu is held, owned or not.
 */
#include "foundation/win32only/Menu.h"

namespace win32only {

namespace {

constexpr std::uint16_t kManualItem = 40104;

} // namespace

bool CMenu::Create()
{
    Reset();
    m_menu = platform::CreateMenu();
    m_owned = true;
    return m_menu != nullptr;
}

void CMenu::Own(platform::MenuHandle menu)
{
    // The menu passed in must not be the one already owned here, since Reset destroys that one
    // before the handle is stored.
    Reset();
    m_menu = menu;
    m_owned = true;
}

void CMenu::Borrow(platform::MenuHandle menu)
{
    Reset();
    m_menu = menu;
    m_owned = false;
}

void CMenu::Reset()
{
    if (m_menu && m_owned)
        platform::DestroyMenu(m_menu);
    m_menu = nullptr;
    m_owned = true;
}

platform::MenuHandle CMenu::Detach()
{
    // The handle is cleared before it is returned, so the destructor no longer destroys the menu
    // and the caller must see to it.
    platform::MenuHandle menu = m_menu;
    m_menu = nullptr;
    m_owned = true;
    return menu;
}

bool CMenu::InsertItem(int position, const std::string& text, std::uint16_t id)
{
    platform::SMenuItem item;
    item.text = text;
    item.id = id;
    return m_menu && platform::InsertMenuItemAt(m_menu, position, item);
}

bool CMenu::InsertSubMenu(const std::string& text, platform::MenuHandle subMenu)
{
    platform::SMenuItem item;
    item.kind = platform::SMenuItem::EKind::Popup;
    item.text = text;
    item.subMenu = subMenu;
    return m_menu && platform::InsertMenuItemAt(m_menu, 2, item);
}

bool CMenu::InsertSeparator(int position)
{
    platform::SMenuItem item;
    item.kind = platform::SMenuItem::EKind::Separator;
    return m_menu && platform::InsertMenuItemAt(m_menu, position, item);
}

bool CMenu::DisableManualItem()
{
    platform::SMenuItem* item = m_menu ? platform::FindMenuItem(m_menu, kManualItem) : nullptr;
    if (!item)
        return false;
    // The found item is changed in place through the pointer; nothing is inserted again.
    item->grayed = true;
    return true;
}

bool CMenu::SetRadioCheck(std::uint16_t id, bool checked)
{
    platform::SMenuItem* item = m_menu ? platform::FindMenuItem(m_menu, id) : nullptr;
    if (!item)
        return false;
    // Only this item changes. Moving the mark within a group takes one call to clear the old item
    // and another to set the new.
    item->radio = true;
    item->checked = checked;
    return true;
}

bool CMenu::IsChecked(std::uint16_t id) const
{
    const platform::SMenuItem* item = m_menu ? platform::FindMenuItem(m_menu, id) : nullptr;
    return item && item->checked && !item->grayed;
}

} // namespace win32only
