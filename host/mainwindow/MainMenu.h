#pragma once

#include "platform/Accelerator.h"
#include "platform/Menu.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class IMainSystem;

// The main window's menu bar, accelerator table and command identifiers.
namespace mainwindow {

namespace command {
constexpr std::uint16_t FullScreenAltEnter = 40001;
constexpr std::uint16_t BackToTitleKey = 40002;
constexpr std::uint16_t ScreenshotKey = 40003;
constexpr std::uint16_t FullScreenF11 = 40004;
constexpr std::uint16_t Screenshot = 40101;
constexpr std::uint16_t BackToTitle = 40102;
constexpr std::uint16_t Quit = 40103;
constexpr std::uint16_t Manual = 40104;
constexpr std::uint16_t Version = 40105;
constexpr std::uint16_t ResetPlacement = 40112;
constexpr std::uint16_t FirstDebugPlugin = 40120;
constexpr std::uint16_t LastDebugPlugin = 40129;
constexpr std::uint16_t Reload = 43011;
constexpr std::uint16_t SaveSnapshot = 43012;
constexpr std::uint16_t LoadSnapshot = 43013;
constexpr std::uint16_t ReloadKey = 43014;
} // namespace command

// The menu bar: "システム(&S)" and "ヘルプ(&H)" with their items.
platform::MenuHandle LoadMainMenu();

// F11 and Alt+Enter full screen, Alt+L reload, Alt+R back to the title,
// Alt+S screenshot.
std::span<const platform::SAccelerator> GetMainAccelerators();

// Adds, at the top of the window's system menu, the item that resets the
// window's place and size, and a separator.
void AddSystemMenuItems(platform::MenuHandle systemMenu);

// The debug items of the "システム(&S)" popup: reload and the snapshots.
bool AddDebugMenuItems(platform::MenuHandle menuBar);

// Puts the debug plug-ins' popup "デバッグプラグイン(&P)" at bar position 2,
// one item per plug-in (text, command); the popup made before, if any, is
// taken off the bar and destroyed first. The new popup belongs to the bar;
// null when it could not be made.
struct SDebugMenuItem {
    std::string text;
    std::uint16_t id = 0;
};
platform::MenuHandle ReplaceDebugPluginPopup(platform::MenuHandle menuBar, platform::MenuHandle oldPopup,
                                             const std::vector<SDebugMenuItem>& items);

// "Manual\index.html" in the game folder; empty without the game's paths.
std::string GetManualPath(IMainSystem* mainSystem);
// The manual is there: a file, not a folder, of that name.
bool ManualExists(const std::string& path);

} // namespace mainwindow
