#pragma once

#include "platform/DisplayModes.h"

#include <string>
#include <vector>

namespace win32only {

// Full-screen modes chosen from the list the display offers, at the
// desktop's depth.
class CDisplayModeDD {
public:
    CDisplayModeDD() = default;
    ~CDisplayModeDD();
    CDisplayModeDD(const CDisplayModeDD&) = delete;
    CDisplayModeDD& operator=(const CDisplayModeDD&) = delete;

    // Lists the display's modes once; false (reported) when it cannot.
    bool Initialize();
    // The smallest listed mode at least as large as asked in all three
    // values, or -1.
    int FindMode(int width, int height, int bitsPerPixel) const;
    bool SetMode(int width, int height, int& outWidth, int& outHeight);
    bool Restore();

    const std::vector<platform::SDisplayMode>& GetModes() const { return m_modes; }

private:
    void AddMode(const platform::SDisplayMode& mode);

    bool m_initialized = false;
    std::vector<platform::SDisplayMode> m_modes;
    bool m_modeSet = false;
    // Modes of 639 x 479 and below are no game's full screen.
    bool m_filterSmallModes = false;
};

// Changes the screen's mode for full screen and puts it back the same way.
class CDisplaySetting {
public:
    enum class EMethod { ModeList = 0, SystemSettings = 1, NoChange = 2 };

    explicit CDisplaySetting(EMethod method = EMethod::ModeList) : m_method(method) {}
    virtual ~CDisplaySetting();
    CDisplaySetting(const CDisplaySetting&) = delete;
    CDisplaySetting& operator=(const CDisplaySetting&) = delete;

    // The size actually set goes to the outputs.
    bool SetMode(int width, int height, int& outWidth, int& outHeight);
    bool Restore();

    // Takes effect from the next mode change; a mode in force is restored
    // the way it was made.
    void SetMethod(EMethod method);
    EMethod GetMethod() const { return m_method; }
    bool IsChanged() const { return m_changed; }

private:
    bool SetModeBySystemSettings(int width, int height, int& outWidth, int& outHeight);
    void ChangeResolution(int width, int height);

    bool m_initialized = false;
    EMethod m_method;
    bool m_changed = false;
    EMethod m_changedBy = EMethod::NoChange;
    CDisplayModeDD m_modeList;
};

// "width x height (depthbpp)" of the desktop.
std::string GetDisplayModeText();

} // namespace win32only
