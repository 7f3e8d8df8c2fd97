#pragma once

#include "platform/Menu.h"

#include <cstdint>
#include <string>

namespace win32only {

// One menu, destroyed with this object when it owns it; a borrowed menu
// (say a window's bar handed over for a moment) is left alone.
class CMenu {
public:
    CMenu() = default;
    ~CMenu() { Reset(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A new empty menu, owned.
    bool Create();
    void Own(platform::MenuHandle menu);
    void Borrow(platform::MenuHandle menu);
    // Destroys an owned menu; either way this object then holds none.
    void Reset();
    platform::MenuHandle Get() const { return m_menu; }
    // Gives the menu away without destroying it.
    platform::MenuHandle Detach();

    // Each is false when no menu is held.
    bool InsertItem(int position, const std::string& text, std::uint16_t id);
    // Opens subMenu (which the menu then owns) from position 2.
    bool InsertSubMenu(const std::string& text, platform::MenuHandle subMenu);
    bool InsertSeparator(int position);
    // Greys out the help menu's manual item.
    bool DisableManualItem();
    bool SetRadioCheck(std::uint16_t id, bool checked);
    // Checked and nothing else: a checked item that is greyed gives false.
    bool IsChecked(std::uint16_t id) const;

private:
    platform::MenuHandle m_menu = nullptr;
    bool m_owned = true;
};

} // namespace win32only
