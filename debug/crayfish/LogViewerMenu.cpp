/*
 * Builds the log viewer's menu bar out of two popup menus and returns it to the caller, who then
 * owns the handle. Position -1 appends an item, so the order of the calls is the order on the
 * screen.
 */
#include "debug/crayfish/LogViewerMenu.h"

#include "debug/crayfish/CrayfishTexts.h"

namespace crayfish {

platform::MenuHandle LoadLogViewerMenu()
{
    using platform::InsertMenuItemAt;
    platform::MenuHandle file = platform::CreateMenu();
    InsertMenuItemAt(file, -1, platform::MakeMenuItem(texts::kSaveAsItem, command::SaveAs));
    InsertMenuItemAt(file, -1, platform::MakeMenuSeparator());
    InsertMenuItemAt(file, -1, platform::MakeMenuItem(texts::kCloseItem, command::Close));

    platform::MenuHandle window = platform::CreateMenu();
    InsertMenuItemAt(window, -1, platform::MakeMenuItem(texts::kAutoScrollItem, command::AutoScroll));

    platform::MenuHandle bar = platform::CreateMenu();
    InsertMenuItemAt(bar, -1, platform::MakeMenuPopup(texts::kFileMenu, file));
    InsertMenuItemAt(bar, -1, platform::MakeMenuPopup(texts::kWindowMenu, window));
    return bar;
}

} // namespace crayfish
