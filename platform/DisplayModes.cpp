/*
 * Answers for display 0 through SDL and remembers a mode change without switching the screen.
 * ChangeMode stores the mode, RestoreMode forgets it, and GetChangedDisplayMode hands it out. A
 * replacement set with SetDisplayModes takes over GetDisplayModes, but GetChangedDisplayMode still
 * asks the SDL object, so a change made through the replacement does not show there.
 */
#include "platform/DisplayModes.h"

#include "platform/Window.h"

#include <SDL.h>

namespace platform {
namespace {

SDisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    return {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
}

class CSdlDisplayModes final : public IDisplayModes {
public:
    // Modes are appended to what the list already holds. One that SDL cannot describe is skipped,
    // and the answer is still true.
    bool EnumModes(std::vector<SDisplayMode>& modes) override
    {
        if (!EnsureVideo())
            return false;
        const int count = SDL_GetNumDisplayModes(0);
        if (count < 0)
            return false;
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back(FromSdl(mode));
        }
        return true;
    }

    SDisplayMode GetDesktopMode() override
    {
        SDL_DisplayMode mode;
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return {};
        return FromSdl(mode);
    }

    bool ChangeMode(int width, int height) override
    {
        // Also runs EnsureVideo ahead of the SDL call below; a width of 0 is the sign that the
        // display could not be asked.
        const SDisplayMode desktop = GetDesktopMode();
        if (desktop.width == 0)
            return false;
        // Only a mode the display really has can be handed to a full-screen
        // window later.
        SDL_DisplayMode wanted{};
        // The format and refresh rate stay 0, for which SDL takes the desktop's.
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest;
        // SDL may answer with a larger mode: 800 x 600 can come back as 1024 x 768, which the
        // comparison refuses.
        if (!SDL_GetClosestDisplayMode(0, &wanted, &closest) || closest.w != width || closest.h != height)
            return false;
        m_changed = true;
        m_mode = FromSdl(closest);
        return true;
    }

    bool RestoreMode() override
    {
        m_changed = false;
        return true;
    }

    // Leaves mode untouched when no change is in force.
    bool GetChanged(SDisplayMode& mode) const
    {
        if (m_changed)
            mode = m_mode;
        return m_changed;
    }

private:
    bool m_changed = false;
    SDisplayMode m_mode;
};

CSdlDisplayModes& SdlDisplayModes()
{
    static CSdlDisplayModes displayModes;
    return displayModes;
}

// Not owned: a replacement must live until another one or null is set.
IDisplayModes* g_override = nullptr;

} // namespace

IDisplayModes& GetDisplayModes()
{
    if (g_override)
        return *g_override;
    return SdlDisplayModes();
}

void SetDisplayModes(IDisplayModes* displayModes)
{
    g_override = displayModes;
}

bool UsesHostDisplay()
{
    return g_override == nullptr;
}

bool GetChangedDisplayMode(SDisplayMode& mode)
{
    return SdlDisplayModes().GetChanged(mode);
}

} // namespace platform
