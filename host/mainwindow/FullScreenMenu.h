#pragma once

#include "foundation/win32only/Window.h"
#include "platform/Menu.h"

#include <cstdint>

namespace mainwindow {

// The menu bar of a full-screen window: a strip that slides down from the
// top edge, carries the main window's menu, hands every choice back to the
// main window and goes away as soon as the cursor leaves it.
class CFullScreenMenu final : public win32only::CWindowCallback {
public:
    // The message that makes the strip close itself.
    static constexpr std::uint32_t kCloseMessage = 0x7FFF;
    static constexpr std::uint32_t kSlideMs = 150;
    static constexpr std::uintptr_t kTimerId = 1;
    static constexpr std::uint32_t kTimerPeriodMs = 10;

    CFullScreenMenu() = default;
    ~CFullScreenMenu();
    CFullScreenMenu(const CFullScreenMenu&) = delete;
    CFullScreenMenu& operator=(const CFullScreenMenu&) = delete;

    // Only while closed. The menu stays the main window's: it is lent to
    // the strip and taken off again when the strip goes.
    void Show(platform::WindowHandle mainWindow, platform::MenuHandle menu);
    // Asks the strip to close when the cursor is more than a pixel below it.
    void CloseIfCursorLeft();
    // Closes at once.
    void Close();

    bool IsClosed() const { return m_closed; }
    // The slide has ended with the strip at the top edge.
    bool IsPlaced() const { return m_placed; }
    platform::WindowHandle GetHandle() const { return m_window.GetHandle(); }
    int GetHeight() const { return m_height; }

    platform::LResult OnMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) override;

private:
    void OnCreate(platform::WindowHandle window);
    void OnTimer(platform::WindowHandle window);
    void HandBack(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
    bool IsCursorBelow(platform::WindowHandle window) const;

    win32only::CWindow m_window;
    platform::WindowHandle m_mainWindow = nullptr;
    platform::MenuHandle m_menu = nullptr;
    bool m_closed = true;
    bool m_placed = false;
    std::uint32_t m_slideStart = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace mainwindow
