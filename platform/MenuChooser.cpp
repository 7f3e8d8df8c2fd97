/*
 * Turns a window's menu into a series of modal boxes, and the user's pick into a posted command.
 * TrackWindowMenu drives the loop: it lists the current menu's entries, shows them, looks the
 * answer up in the menu again, then goes down into a popup or keeps the command id. What passes
 * between these steps is an item's position in its menu, not its place among the buttons.
 */
#include "platform/MenuChooser.h"

#include "platform/Headless.h"
#include "platform/HostLog.h"
#include "platform/SdlMessageBox.h"
#include "platform/ShiftJIS.h"
#include "platform/Window.h"

namespace platform {

namespace {

// "キャンセル"
constexpr const char* kCancelLabel = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";
// A popup's flag in WM_MENUSELECT.
constexpr std::uint16_t kMfPopup = 0x0010;
constexpr std::uint16_t kMfSysMenu = 0x2000;
constexpr std::uint16_t kMenuClosed = 0xFFFF;

// "&S" marks a mnemonic and "&&" is one ampersand; a tab sets the shortcut
// apart. A button shows neither mark.
std::string ButtonLabel(const std::string& text)
{
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "&Open" becomes "Open" and "A&&B" becomes "A&B", as the byte after the mark is copied
        // unexamined. An ampersand at the very end has nothing to mark and stays.
        if (c == '&' && i + 1 < text.size()) {
            label += text[++i];
            continue;
        }
        if (c == '\t') {
            label += "  ";
            continue;
        }
        label += c;
        // The second byte of a two-byte character is never a mark.
        if (IsShiftJISLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size())
            label += text[++i];
    }
    return label;
}

} // namespace

std::vector<SMenuChoice::SEntry> GetMenuChoices(MenuHandle menu)
{
    std::vector<SMenuChoice::SEntry> entries;
    // GetMenuItemAt gives null past the last item and for a handle that is no menu, so the latter
    // yields an empty list.
    for (int position = 0; const SMenuItem* item = GetMenuItemAt(menu, position); ++position) {
        if (item->kind == SMenuItem::EKind::Separator || item->grayed)
            continue;
        if (item->kind == SMenuItem::EKind::Popup && !IsMenu(item->subMenu))
            continue;
        SMenuChoice::SEntry entry;
        // Skipped items still count: Open, a separator and Exit give positions 0 and 2.
        entry.position = position;
        entry.text = item->text;
        entry.popup = item->kind == SMenuItem::EKind::Popup;
        entry.id = entry.popup ? 0 : item->id;
        entries.push_back(std::move(entry));
    }
    return entries;
}

int ShowMenuChoice(const SMenuChoice& choice)
{
    if (IsHeadless())
        return CHeadlessUi::Instance().ShowMenuChoice(choice);
    std::vector<SBoxButton> buttons;
    for (const SMenuChoice::SEntry& entry : choice.entries)
        buttons.push_back({entry.position, ButtonLabel(entry.text) + (entry.popup ? " >" : "")});
    buttons.push_back({kNoMenuChoice, kCancelLabel, false, true});
    const std::optional<int> chosen = ShowSdlMessageBox(choice.title, "", buttons, choice.owner);
    if (!chosen) {
        // Nothing appeared: the player would not know why the menu did not
        // open.
        WriteHostLogLine("platform: the menu \x81\x75" + choice.title + "\x81\x76 could not be shown");
        return kNoMenuChoice;
    }
    // A negative answer means the box was closed without a button.
    return *chosen < 0 ? kNoMenuChoice : *chosen;
}

bool TrackWindowMenu(WindowHandle window, EMenuKind kind)
{
    MenuHandle menu = kind == EMenuKind::System ? GetSystemMenu(window) : GetWindowMenu(window);
    // Both are checked because GetWindowMenu, unlike GetSystemMenu, does not ask whether the
    // window is one of the host's.
    if (!IsHostWindow(window) || !IsMenu(menu))
        return false;
    const std::uint16_t systemFlag = kind == EMenuKind::System ? kMfSysMenu : 0;
    // The flags go in the high word: 0x0010 for the bar, 0x2010 for the system menu.
    SendWindowMessage(window, wm::MenuSelect, MakeWParam(0, kMfPopup | systemFlag),
                      reinterpret_cast<LParam>(menu));
    SMenuChoice choice;
    choice.owner = window;
    choice.title = GetWindowTitle(window);
    std::uint16_t chosenId = 0;
    bool chosen = false;
    // Down through popups until an item is chosen or the user backs out.
    for (int depth = 0; depth < 16 && !chosen; ++depth) {
        choice.entries = GetMenuChoices(menu);
        if (choice.entries.empty())
            break;
        const int position = ShowMenuChoice(choice);
        // Looked up afresh, since the menu may have changed while the box was up; the item may be
        // gone or greyed by now. kNoMenuChoice is negative and finds null.
        const SMenuItem* item = GetMenuItemAt(menu, position);
        if (position == kNoMenuChoice || !item || item->kind == SMenuItem::EKind::Separator || item->grayed)
            break;
        if (item->kind == SMenuItem::EKind::Popup) {
            choice.title = item->text;
            menu = item->subMenu;
            // Each popup uses up one of the 16 levels, so popups that lead back to each other
            // cannot keep the loop going forever.
            continue;
        }
        // The id is copied out because the window is told of the closing before the command is
        // posted, and item points into a menu it could change.
        chosenId = item->id;
        chosen = true;
    }
    // The window may have gone while the box was up.
    if (!IsHostWindow(window))
        return false;
    // Sent whether or not something was chosen, so the opening message gets its counterpart as
    // long as the window lives.
    SendWindowMessage(window, wm::MenuSelect, MakeWParam(0, kMenuClosed), 0);
    if (!chosen)
        return false;
    if (kind == EMenuKind::System)
        return PostWindowMessage(window, wm::SysCommand, chosenId, 0);
    return PostWindowMessage(window, wm::Command, MakeWParam(chosenId, 0), 0);
}

} // namespace platform
