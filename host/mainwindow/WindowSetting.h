#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/host/SaveData.h"

#include <array>
#include <cstdint>

namespace mainwindow {

// The player's display choices and where the window was, kept in
// "WindowSetting.sav" between an orderly close and the next start.
class CWindowSetting {
public:
    // The options scripts read and write by number.
    enum EOption : int {
        kWindowedFullScreen = 0, // no display-mode change for full screen
        kPresentMode = 1,
        kVerticalSync = 2,
        kRestorePlacement = 3,
        kMinimiseWhenInactive = 4,
        kConfirmTitle = 5,
        kConfirmQuit = 6,
        kOptionCount = 7,
    };

    static constexpr const char* kFileName = "WindowSetting.sav";
    // The image is a few dozen bytes; a file of more than this is damaged.
    static constexpr std::uint32_t kMaxFileBytes = 4096;

    CWindowSetting();

    // A missing file keeps the defaults. A damaged one keeps what was read
    // before the damage; an unreadable one is reported.
    bool Load();
    // Reported on failure.
    bool Save();
    bool Delete();

    // Stores only; what a change sets off is the window's business. Types
    // beyond the options give false.
    bool SetOption(int type, std::int32_t value);
    bool GetOption(int type, std::int32_t& value) const;

    // Bounded to 0.1 .. 1.0.
    void SetScale(float scale);
    float GetScale() const { return m_scale; }

    bool fullScreen = false;
    std::int32_t left = -1;
    std::int32_t top = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;

private:
    common::CInterfacePtr<ISaveData> m_saveData;
    std::array<std::int32_t, kOptionCount> m_options;
    float m_scale = 1.0f;
};

} // namespace mainwindow
