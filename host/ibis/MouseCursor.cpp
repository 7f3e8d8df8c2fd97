/*
 * Switches the system cursor between shown and hidden, and keeps the three settings behind that in
 * a save file. Update weighs the reasons in a fixed order: outside the client area or with a menu
 * open the cursor shows, then the game's wish holds, then rest and device use count. Joystick and
 * keyboard use hide it between updates through HideForUse. Show and Hide alone reach the window's
 * display call, and m_shown keeps them from repeating it.
 */
#include "host/ibis/MouseCursor.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/host/GameServices.h"

#include <string>
#include <vector>

namespace ibis {

namespace {

constexpr const char* kTag = "AMC";
constexpr std::int32_t kVersion = 2;

// Leaves flag as it was when the read fails; any nonzero value counts as on.
bool ReadFlag(fileimage::CFileImageAnalyser& reader, bool& flag)
{
    std::int32_t value = 0;
    if (!reader.ReadInt32(value))
        return false;
    flag = value != 0;
    return true;
}

} // namespace

CMouseCursor::CMouseCursor() : m_saveData(common::CInterfacePtr<ISaveData>::Attach(new savedata::CSaveData)) {}

void CMouseCursor::Bind(IMouseCursorWindow* window, ITimer* timer)
{
    m_window = window;
    m_timer = timer;
}

bool CMouseCursor::Load()
{
    ISaveData* saveData = m_saveData.Get();
    if (!saveData->SaveFileExists(kFileName))
        return true;
    std::vector<std::uint8_t> image;
    if (!savedata::ReadReportingFailure(*saveData, kFileName, kMaxFileBytes, image))
        return false;

    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    if (!reader.ReadTaggedHeader(kTag, 0, kVersion, version))
        return false;
    // Version 0 holds one flag, version 1 two and version 2 three, in the order Save writes them.
    if (!ReadFlag(reader, m_settings[kHideWhenIdle]))
        return false;
    // Settings a version did not have yet are off.
    m_settings[kHideOnJoystickUse] = false;
    if (version >= 1 && !ReadFlag(reader, m_settings[kHideOnJoystickUse]))
        return false;
    m_settings[kHideOnKeyboardUse] = false;
    if (version >= 2 && !ReadFlag(reader, m_settings[kHideOnKeyboardUse]))
        return false;
    return true;
}

bool CMouseCursor::Save()
{
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    for (bool setting : m_settings)
        writer.WriteInt32(setting ? 1 : 0);
    if (!m_saveData.Get()->WriteSaveFile(kFileName, writer.GetImage()))
        return savedata::ReportSaveFailure(kFileName);
    return true;
}

void CMouseCursor::Update()
{
    if (!m_window)
        return;
    common::CPoint position;
    m_window->GetCursorScreenPos(position);
    const bool moved = position != m_lastPosition;
    // Stored before the early returns; while the game hides the cursor, a stale position would
    // later pass for a fresh move.
    m_lastPosition = position;

    if (!m_window->IsOverForegroundClient(position) || m_menuOpen) {
        Show();
        RestartIdleTime();
        return;
    }
    if (m_hiddenByGame) {
        Hide();
        return;
    }
    if (m_settings[kHideWhenIdle]) {
        if (moved) {
            Show();
            RestartIdleTime();
        } else if (Now() - m_lastMoveTime >= kIdleTimeMs) {
            // The unsigned difference holds across a clock wrap: from 4294966296 to 2000 it is
            // 3000, which is enough to hide the cursor.
            Hide();
            m_hiddenAsIdle = true;
        }
    }
    const bool shownByUse = (m_settings[kHideOnJoystickUse] && m_hiddenByJoystick) ||
                            (m_settings[kHideOnKeyboardUse] && m_hiddenByKeyboard);
    if (shownByUse && moved) {
        m_hiddenByJoystick = false;
        m_hiddenByKeyboard = false;
        Show();
        RestartIdleTime();
    }
}

void CMouseCursor::SetHiddenByGame(bool hidden)
{
    if (hidden == m_hiddenByGame)
        return;
    m_hiddenByGame = hidden;
    if (hidden) {
        Hide();
        return;
    }
    // Another reason may still keep the cursor hidden. This test must come before RestartIdleTime,
    // which clears m_hiddenAsIdle.
    if (!m_hiddenAsIdle && !m_hiddenByJoystick && !m_hiddenByKeyboard)
        Show();
    RestartIdleTime();
}

bool CMouseCursor::SetSetting(int type, int value)
{
    if (type < 0 || type >= kSettingCount)
        return false;
    const bool on = value != 0;
    bool& setting = m_settings[type];
    if (setting == on)
        return true;
    setting = on;
    if (type == kHideWhenIdle) {
        if (on) {
            // Rest counts from now; an old m_lastMoveTime could hide the cursor at the very next
            // update.
            RestartIdleTime();
        } else if (!m_hiddenByGame) {
            Show();
            RestartIdleTime();
        }
        return true;
    }
    // Only types 1 and 2 get here, so the two flags cover every case.
    bool& hiddenForUse = type == kHideOnJoystickUse ? m_hiddenByJoystick : m_hiddenByKeyboard;
    if (!on && hiddenForUse) {
        hiddenForUse = false;
        Show();
    }
    return true;
}

bool CMouseCursor::GetSetting(int type, int& value) const
{
    if (type < 0 || type >= kSettingCount)
        return false;
    value = m_settings[type] ? 1 : 0;
    return true;
}

// The system keeps a display counter: only a change of state may reach it,
// or shows and hides would stop balancing.
void CMouseCursor::Show()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_window)
        m_window->ShowSystemCursor(true);
}

void CMouseCursor::Hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_window)
        m_window->ShowSystemCursor(false);
}

// Takes the present position as well, so the next Update sees a move only if the cursor has left
// this spot.
void CMouseCursor::RestartIdleTime()
{
    if (m_window)
        m_window->GetCursorScreenPos(m_lastPosition);
    m_hiddenAsIdle = false;
    m_lastMoveTime = Now();
}

std::uint32_t CMouseCursor::Now() const
{
    return m_timer ? m_timer->GetTime() : 0;
}

void CMouseCursor::HideForUse(bool& hiddenForUse, ESetting setting)
{
    if (!m_settings[setting] || hiddenForUse)
        return;
    const std::uint32_t now = Now();
    // Both devices share the interval: after a joystick hide at 5000, a key at 5600 does nothing
    // and one at 6000 hides. m_usedToHide lets the first use through, which at time 400 would
    // otherwise fail against the initial 0.
    if (m_usedToHide && now - m_lastUseHideTime < kUseHideIntervalMs)
        return;
    Hide();
    hiddenForUse = true;
    m_lastUseHideTime = now;
    m_usedToHide = true;
}

} // namespace ibis
