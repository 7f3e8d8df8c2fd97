/*
 * Switches the screen to a mode at least as large as the one asked for and later puts the former
 * mode back. CDisplaySetting goes one of three ways: through the filtered list kept by
 * CDisplayModeDD, by its own search of the display's modes, or by leaving the screen alone. It
 * notes which way made the change, because SetMethod may choose another before Restore runs. Both
 * classes also restore in their destructors.
 */
#include "foundation/win32only/DisplaySetting.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"

#include <climits>

namespace win32only {
namespace {

// "ディスプレイモードの列挙に失敗しました"
const char kEnumFailed[] = "\x83" "f\x83" "B\x83X\x83v\x83\x8C\x83" "C\x83\x82\x81[\x83h\x82\xCC\x97\xF1\x8B\x93"
                           "\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "DirectDrawによる画面モード復帰に失敗しました"
const char kRestoreFailed[] = "DirectDraw\x82\xC9\x82\xE6\x82\xE9\x89\xE6\x96\xCA\x83\x82\x81[\x83h\x95\x9C\x8B"
                              "A\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "画面モード(%d, %d, %d bpp)への切り替えに失敗しました"
const char kNoSuchMode[] = "\x89\xE6\x96\xCA\x83\x82\x81[\x83h(%d, %d, %d bpp)\x82\xD6\x82\xCC\x90\xD8\x82\xE8\x91\xD6"
                           "\x82\xA6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "DirectDrawによる画面モード(%d, %d, %d bpp)切り替えに失敗しました"
const char kSetModeFailed[] = "DirectDraw\x82\xC9\x82\xE6\x82\xE9\x89\xE6\x96\xCA\x83\x82\x81[\x83h(%d, %d, %d bpp)"
                              "\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// Both limits are inclusive: 640 x 480 itself stays in the list.
constexpr int kSmallestWidth = 640;
constexpr int kSmallestHeight = 480;
constexpr int kChangeAttempts = 3;

} // namespace

CDisplayModeDD::~CDisplayModeDD()
{
    Restore();
}

bool CDisplayModeDD::Initialize()
{
    // The flag is set only after a successful listing, so a failed one is tried again on the next
    // call, while later calls keep the list and its indices.
    if (m_initialized)
        return true;
    m_filterSmallModes = true;
    m_modes.clear();
    std::vector<platform::SDisplayMode> offered;
    if (!platform::GetDisplayModes().EnumModes(offered))
        return usernotice::Error(kEnumFailed);
    for (const platform::SDisplayMode& mode : offered)
        AddMode(mode);
    m_initialized = true;
    return true;
}

void CDisplayModeDD::AddMode(const platform::SDisplayMode& mode)
{
    // One short side is enough to drop a mode: 800 x 479 goes although it is wide enough.
    if (m_filterSmallModes && (mode.width < kSmallestWidth || mode.height < kSmallestHeight))
        return;
    // Entries alike in width, height and depth are kept once, at the place of the first, so
    // FindMode never meets two equal modes.
    for (const platform::SDisplayMode& listed : m_modes) {
        if (listed.width == mode.width && listed.height == mode.height && listed.bitsPerPixel == mode.bitsPerPixel)
            return;
    }
    m_modes.push_back(mode);
}

int CDisplayModeDD::FindMode(int width, int height, int bitsPerPixel) const
{
    // Starting from the largest int values lets the first mode that is big enough become the best
    // so far.
    platform::SDisplayMode best{INT_MAX, INT_MAX, INT_MAX};
    int found = -1;
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        const platform::SDisplayMode& mode = m_modes[i];
        if (mode.width < width || mode.height < height || mode.bitsPerPixel < bitsPerPixel)
            continue;
        // A mode replaces the best only when it is no larger in any of the three values. Asked for
        // 640 x 480 at 32 bits, a list of 1024 x 768, 800 x 600 and 1280 x 720, all at 32, gives
        // index 0, then 1, and stays at 1 because 1280 is wider than 800.
        if (mode.width <= best.width && mode.height <= best.height && mode.bitsPerPixel <= best.bitsPerPixel) {
            best = mode;
            found = static_cast<int>(i);
        }
    }
    return found;
}

bool CDisplayModeDD::SetMode(int width, int height, int& outWidth, int& outHeight)
{
    // An earlier change is undone first, so the desktop's depth below is read after that. If this
    // fails, m_modeSet stays true and Restore can try again; if a later step fails, the screen has
    // already left the earlier mode.
    if (m_modeSet) {
        if (!platform::GetDisplayModes().RestoreMode())
            return usernotice::Error(kRestoreFailed);
        m_modeSet = false;
    }
    if (!Initialize())
        return false;
    const int depth = platform::GetDisplayModes().GetDesktopMode().bitsPerPixel;
    const int index = FindMode(width, height, depth);
    if (index < 0)
        return usernotice::Error(FormatString(kNoSuchMode, width, height, depth));
    const platform::SDisplayMode mode = m_modes[static_cast<std::size_t>(index)];
    if (!platform::GetDisplayModes().ChangeMode(mode.width, mode.height))
        return usernotice::Error(FormatString(kSetModeFailed, mode.width, mode.height, mode.bitsPerPixel));
    // The outputs are written only once the change has succeeded; on failure the caller's values
    // stay as they were.
    outWidth = mode.width;
    outHeight = mode.height;
    m_modeSet = true;
    return true;
}

bool CDisplayModeDD::Restore()
{
    // Having nothing to undo counts as success, so repeated calls and the destructor need no check
    // of their own.
    if (!m_modeSet)
        return true;
    if (!platform::GetDisplayModes().RestoreMode())
        return usernotice::Error(kRestoreFailed);
    m_modeSet = false;
    return true;
}

CDisplaySetting::~CDisplaySetting()
{
    // The m_modeList member is destroyed after this body. Once its mode has been restored here,
    // its own destructor finds nothing left to do.
    Restore();
}

bool CDisplaySetting::SetMode(int width, int height, int& outWidth, int& outHeight)
{
    // Runs on the first call and again after SetMethod. When the modes cannot be listed, m_method
    // itself changes, so GetMethod then reports SystemSettings and this same call carries on that
    // way.
    if (!m_initialized) {
        if (m_method == EMethod::ModeList && !m_modeList.Initialize())
            m_method = EMethod::SystemSettings;
        m_initialized = true;
    }
    switch (m_method) {
    case EMethod::ModeList:
        if (!m_modeList.SetMode(width, height, outWidth, outHeight))
            return false;
        m_changed = true;
        m_changedBy = EMethod::ModeList;
        return true;
    case EMethod::SystemSettings: return SetModeBySystemSettings(width, height, outWidth, outHeight);
    // The size asked for is ignored and the desktop's is reported. m_changed is not touched, so a
    // mode set earlier by another method can still be restored.
    case EMethod::NoChange: {
        const platform::SDisplayMode desktop = platform::GetDisplayModes().GetDesktopMode();
        outWidth = desktop.width;
        outHeight = desktop.height;
        return true;
    }
    }
    return false;
}

void CDisplaySetting::SetMethod(EMethod method)
{
    m_method = method;
    // The mode list is tried again, with its fallback, the next time it is chosen.
    m_initialized = false;
}

bool CDisplaySetting::SetModeBySystemSettings(int width, int height, int& outWidth, int& outHeight)
{
    std::vector<platform::SDisplayMode> modes;
    platform::GetDisplayModes().EnumModes(modes);
    int bestWidth = 9999;
    int bestHeight = 9999;
    bool found = false;
    for (const platform::SDisplayMode& mode : modes) {
        // Depth plays no part here, since ChangeMode takes only a width and a height. A size
        // listed again at another depth does not replace the first, because both sides must be
        // strictly smaller.
        if (mode.width >= width && mode.height >= height && mode.width < bestWidth && mode.height < bestHeight) {
            bestWidth = mode.width;
            bestHeight = mode.height;
            found = true;
        }
    }
    if (!found)
        return false;
    ChangeResolution(bestWidth, bestHeight);
    outWidth = bestWidth;
    outHeight = bestHeight;
    return true;
}

void CDisplaySetting::ChangeResolution(int width, int height)
{
    const platform::SDisplayMode desktop = platform::GetDisplayModes().GetDesktopMode();
    // With the size already right there is no switch, and m_changed keeps its value, so Restore is
    // given nothing new to undo.
    if (desktop.width == width && desktop.height == height)
        return;
    for (int attempt = 0; attempt < kChangeAttempts; ++attempt) {
        // The first success ends the tries. Only then is the change recorded, so an attempt that
        // failed leaves nothing for Restore.
        if (platform::GetDisplayModes().ChangeMode(width, height)) {
            m_changed = true;
            m_changedBy = EMethod::SystemSettings;
            return;
        }
    }
}

bool CDisplaySetting::Restore()
{
    if (!m_changed)
        return true;
    // Goes by the way recorded at the change, not by m_method. If the mode list cannot restore,
    // m_changed stays true and a later call tries again.
    if (m_changedBy == EMethod::SystemSettings)
        platform::GetDisplayModes().RestoreMode();
    else if (m_changedBy == EMethod::ModeList && !m_modeList.Restore())
        return false;
    m_changed = false;
    return true;
}

std::string GetDisplayModeText()
{
    const platform::SDisplayMode desktop = platform::GetDisplayModes().GetDesktopMode();
    return FormatString("%d x %d (%dbpp)", desktop.width, desktop.height, desktop.bitsPerPixel);
}

} // namespace win32only
