#pragma once

#include "foundation/host/WindowServices.h"
#include "platform/Clock.h"
#include "platform/WindowHandle.h"

#include <string>

namespace mainwindow {

// A web address or any other text: asks the player, with the question for
// its kind, then hands it to the desktop. True when it was handed over.
bool OpenAddressAfterAsking(platform::WindowHandle owner, const std::string& text);

// Paths ending in "htm" or "html", in any case.
bool IsHtmlPath(const std::string& path);
// Hands an engine path to the desktop.
bool OpenDocument(const std::string& enginePath);

// Web pages and the manual open outside the game, so the window leaves
// full screen first.
template <class TWindow>
class COpenWeb : public IOpenWeb {
public:
    static constexpr std::uint32_t kSettleMs = 200;

    explicit COpenWeb(TWindow& window) : m_window(window) {}

    void OpenURL(const char* address) override
    {
        if (!address)
            return;
        m_window.LeaveFullScreen();
        OpenAddressAfterAsking(m_window.GetWindowHandle(), address);
    }

    void OpenFile(const char* path) override
    {
        if (!path || !IsHtmlPath(path))
            return;
        m_window.LeaveFullScreen();
        // The screen settles before another program takes it.
        platform::SleepMilliseconds(kSettleMs);
        OpenDocument(path);
    }

private:
    TWindow& m_window;
};

} // namespace mainwindow
