#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/host/SaveData.h"

#include <cstdint>

class ITimer;

namespace ibis {

// What the cursor needs of the window it serves.
class IMouseCursorWindow {
public:
    // Screen coordinates.
    virtual bool GetCursorScreenPos(common::CPoint& position) = 0;
    // The window is the foreground window and the screen point lies on its
    // client area.
    virtual bool IsOverForegroundClient(const common::CPoint& position) = 0;
    virtual void ShowSystemCursor(bool show) = 0;

protected:
    ~IMouseCursorWindow() = default;
};

// Decides when the system cursor is hidden: by the game, after it rested
// over the window for a while, or after the player used a joystick or the
// keyboard; a move brings it back. Its three settings live in
// "MouseCursorSetting.sav".
class CMouseCursor {
public:
    enum ESetting : int { kHideWhenIdle = 0, kHideOnJoystickUse = 1, kHideOnKeyboardUse = 2, kSettingCount = 3 };

    static constexpr const char* kFileName = "MouseCursorSetting.sav";
    // The image is 20 bytes; a file of more than this is damaged.
    static constexpr std::uint32_t kMaxFileBytes = 4096;
    static constexpr std::uint32_t kIdleTimeMs = 3000;
    // Uses closer together than this hide the cursor only once.
    static constexpr std::uint32_t kUseHideIntervalMs = 1000;

    CMouseCursor();

    // The window and clock the cursor works with until the next binding;
    // without a window the cursor decides nothing.
    void Bind(IMouseCursorWindow* window, ITimer* timer);

    // A missing file keeps the defaults. Anything read before a damage or a
    // newer version is kept; an unreadable file is reported.
    bool Load();
    // Reported on failure.
    bool Save();

    // On the window's timer and mouse messages.
    void Update();
    void SetMenuOpen(bool open) { m_menuOpen = open; }
    void OnJoystickUse() { HideForUse(m_hiddenByJoystick, kHideOnJoystickUse); }
    void OnKeyboardUse() { HideForUse(m_hiddenByKeyboard, kHideOnKeyboardUse); }

    void SetHiddenByGame(bool hidden);
    bool IsHiddenByGame() const { return m_hiddenByGame; }

    bool SetSetting(int type, int value);
    bool GetSetting(int type, int& value) const;

    bool IsShown() const { return m_shown; }
    // Shows the system cursor again when it is hidden, whatever the reason.
    void ShowAgain() { Show(); }

private:
    void Show();
    void Hide();
    void RestartIdleTime();
    std::uint32_t Now() const;
    void HideForUse(bool& hiddenForUse, ESetting setting);

    common::CInterfacePtr<ISaveData> m_saveData;
    IMouseCursorWindow* m_window = nullptr;
    ITimer* m_timer = nullptr;

    bool m_settings[kSettingCount] = {};
    bool m_menuOpen = false;
    bool m_hiddenAsIdle = false;
    bool m_hiddenByJoystick = false;
    bool m_hiddenByKeyboard = false;
    bool m_hiddenByGame = false;
    bool m_shown = true;

    common::CPoint m_lastPosition;
    std::uint32_t m_lastMoveTime = 0;
    std::uint32_t m_lastUseHideTime = 0;
    bool m_usedToHide = false;
};

} // namespace ibis
