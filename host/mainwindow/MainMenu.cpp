/*
 * Builds the main window's menus and its accelerator table, and finds the manual that the help
 * menu names. LoadMainMenu makes the bar with its two popups; the functions that add debug entries
 * then work on that bar by fixed position, so they depend on the order in which it was filled. A
 * popup put on the bar goes with the bar, and one that never got there has to be destroyed by
 * whoever made it.
 */
#include "host/mainwindow/MainMenu.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "platform/WindowMessages.h"

namespace mainwindow {

namespace {

using platform::MakeMenuItem;
using platform::MakeMenuPopup;
using platform::MakeMenuSeparator;
using platform::SMenuItem;

// The keys send commands of their own, not those of the menu items showing the same shortcut:
// Alt+S sends ScreenshotKey, the menu item Screenshot. A handler has to know both.
const platform::SAccelerator kAccelerators[] = {
    {0, platform::vk::F11, command::FullScreenF11},
    {platform::SAccelerator::kAlt, platform::vk::Return, command::FullScreenAltEnter},
    {platform::SAccelerator::kAlt, 'L', command::ReloadKey},
    {platform::SAccelerator::kAlt, 'R', command::BackToTitleKey},
    {platform::SAccelerator::kAlt, 'S', command::ScreenshotKey},
};

} // namespace

platform::MenuHandle LoadMainMenu()
{
    // The order here is a contract: AddDebugMenuItems inserts from position 3, between the title
    // item at 2 and the separator before the quit item.
    platform::MenuHandle system = platform::CreateMenu();
    // "画像保存(&S)...\tAlt+S", "タイトル画面に戻る(&R)\tAlt+R", "ゲームを終了する(&X)\tAlt+F4"
    platform::InsertMenuItemAt(system, -1, MakeMenuItem("\x89\xe6\x91\x9c\x95\xdb\x91\xb6(&S)...\tAlt+S", command::Screenshot));
    platform::InsertMenuItemAt(system, -1, MakeMenuSeparator());
    platform::InsertMenuItemAt(
        system, -1,
        MakeMenuItem("\x83\x5e\x83\x43\x83\x67\x83\x8b\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe9(&R)\tAlt+R", command::BackToTitle));
    platform::InsertMenuItemAt(system, -1, MakeMenuSeparator());
    platform::InsertMenuItemAt(
        system, -1, MakeMenuItem("\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb7\x82\xe9(&X)\tAlt+F4", command::Quit));

    platform::MenuHandle help = platform::CreateMenu();
    // "プレイングマニュアル(&M)", "バージョン情報(&A)"
    platform::InsertMenuItemAt(
        help, -1, MakeMenuItem("\x83\x76\x83\x8c\x83\x43\x83\x93\x83\x4f\x83\x7d\x83\x6a\x83\x85\x83\x41\x83\x8b(&M)", command::Manual));
    platform::InsertMenuItemAt(help, -1, MakeMenuSeparator());
    platform::InsertMenuItemAt(help, -1, MakeMenuItem("\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x8f\xee\x95\xf1(&A)", command::Version));

    // The system popup must stay first on the bar, where AddDebugMenuItems looks for it. The
    // caller gets only the bar, which holds both popups.
    platform::MenuHandle bar = platform::CreateMenu();
    // "システム(&S)", "ヘルプ(&H)"
    platform::InsertMenuItemAt(bar, -1, MakeMenuPopup("\x83\x56\x83\x58\x83\x65\x83\x80(&S)", system));
    platform::InsertMenuItemAt(bar, -1, MakeMenuPopup("\x83\x77\x83\x8b\x83\x76(&H)", help));
    return bar;
}

std::span<const platform::SAccelerator> GetMainAccelerators()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kAccelerators;
}

void AddSystemMenuItems(platform::MenuHandle systemMenu)
{
    // "ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)"
    platform::InsertMenuItemAt(
        systemMenu, 0,
        MakeMenuItem("\xb3\xa8\xdd\xc4\xde\xb3\x82\xcc\x88\xca\x92\x75\x82\xc6\xbb\xb2\xbd\xde\x82\xf0\x8f\x89\x8a\xfa\x89\xbb(&I)",
             command::ResetPlacement));
    platform::InsertMenuItemAt(systemMenu, 1, MakeMenuSeparator());
}

// Expects the system popup as LoadMainMenu left it. Afterwards it reads: screenshot, separator,
// title, separator, reload, separator, save, load, separator, quit. The chain stops at the first
// insertion that fails and leaves the earlier ones in place; a second call would insert the items
// again.
bool AddDebugMenuItems(platform::MenuHandle menuBar)
{
    const SMenuItem* systemItem = platform::GetMenuItemAt(menuBar, 0);
    if (!systemItem || systemItem->kind != SMenuItem::EKind::Popup)
        return false;
    platform::MenuHandle system = systemItem->subMenu;
    // "リロード(&L)\tAlt+L", "スナップショット(&N)...", "スナップショットの読み込み(&P)..."
    return platform::InsertMenuItemAt(system, 3, MakeMenuSeparator()) &&
           platform::InsertMenuItemAt(system, 4, MakeMenuItem("\x83\x8a\x83\x8d\x81\x5b\x83\x68(&L)\tAlt+L", command::Reload)) &&
           platform::InsertMenuItemAt(system, 5, MakeMenuSeparator()) &&
           platform::InsertMenuItemAt(
               system, 6, MakeMenuItem("\x83\x58\x83\x69\x83\x62\x83\x76\x83\x56\x83\x87\x83\x62\x83\x67(&N)...", command::SaveSnapshot)) &&
           platform::InsertMenuItemAt(
               system, 7,
               MakeMenuItem("\x83\x58\x83\x69\x83\x62\x83\x76\x83\x56\x83\x87\x83\x62\x83\x67\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd(&P)...",
                    command::LoadSnapshot));
}

// The old popup is gone after this call whatever it returns, so the caller must replace its handle
// with the result, null included. An empty list still makes a popup, only without items. The
// caption's literal is split where f, b or C follows an escape, since a hex escape would take
// those letters in as digits.
platform::MenuHandle ReplaceDebugPluginPopup(platform::MenuHandle menuBar, platform::MenuHandle oldPopup,
                                             const std::vector<SDebugMenuItem>& items)
{
    for (int position = 0; const SMenuItem* item = platform::GetMenuItemAt(menuBar, position); ++position) {
        if (oldPopup && item->kind == SMenuItem::EKind::Popup && item->subMenu == oldPopup) {
            // Taken off the bar before it is destroyed, so the bar never holds an entry for a dead
            // popup.
            platform::RemoveMenuItemAt(menuBar, position);
            break;
        }
    }
    platform::DestroyMenu(oldPopup);
    // Tested only now, so the old popup is destroyed even when the bar no longer exists.
    if (!platform::IsMenu(menuBar))
        return nullptr;
    platform::MenuHandle popup = platform::CreateMenu();
    bool made = true;
    for (const SDebugMenuItem& item : items)
        made = made && platform::InsertMenuItemAt(popup, -1, MakeMenuItem(item.text, item.id));
    // "デバッグプラグイン(&P)"
    if (!made || !platform::InsertMenuItemAt(
                     menuBar, 2, MakeMenuPopup("\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89\x83O\x83" "C\x83\x93(&P)", popup))) {
        // Not on the bar yet, so nothing else would destroy it.
        platform::DestroyMenu(popup);
        return nullptr;
    }
    return popup;
}

std::string GetManualPath(IMainSystem* mainSystem)
{
    auto* paths = mainSystem ? static_cast<IQuillPath*>(mainSystem->QueryInterface(IID_IQuillPath)) : nullptr;
    if (!paths || !paths->GetGameFolder())
        return {};
    // The folder is joined as it is and must end in a separator: "C:\Game\" gives
    // "C:\Game\Manual\index.html".
    return std::string(paths->GetGameFolder()) + "Manual\\index.html";
}

bool ManualExists(const std::string& path)
{
    // The empty path GetManualPath returns on failure counts as no manual.
    return !path.empty() && filesystem::GetEntryKind(path) == filesystem::EEntryKind::File;
}

} // namespace mainwindow
