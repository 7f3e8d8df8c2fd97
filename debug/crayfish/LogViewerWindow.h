#pragma once

#include "debug/crayfish/LogViewerPosition.h"
#include "debug/crayfish/TextView.h"
#include "debug/crayfish/WindowScroll.h"
#include "foundation/win32only/Menu.h"
#include "foundation/win32only/Window.h"

#include <string>

namespace crayfish {

class CCrayfishSetting;
class CLogList;

// The log viewer's own top-level window: the log's lines in a scrolling
// text area with both scroll bars, a menu to save the text, close the
// window and switch auto scroll, and its rectangle remembered in the
// position folder. Its messages come through the main message pump.
class CLogViewerWindow final : public win32only::CWindowCallback {
public:
    static constexpr const char* kClassName = "CrayfishLogViewerWindowClass";
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;

    // The log and the setting are the viewer's and outlive the window.
    CLogViewerWindow(const CLogList& log, CCrayfishSetting& setting) : m_log(log), m_setting(setting) {}
    ~CLogViewerWindow();
    CLogViewerWindow(const CLogViewerWindow&) = delete;
    CLogViewerWindow& operator=(const CLogViewerWindow&) = delete;

    // An open window stays as it is (true). Otherwise the window opens at
    // its remembered rectangle, or with 640 x 480 beside the game's window
    // (right of it, else left of it) where the screen has room, else at
    // (0, 0) behind the game's window, which stays in front; it shows the
    // end of the log with auto scroll on. False when it cannot be made.
    bool Open(void* instance, const std::string& title, const std::string& positionFolder);
    // After the log changed: the bars take its new size, with auto scroll
    // on the last page is shown, and the window paints at once.
    bool Refresh();
    // Closes the window (its rectangle is remembered); false only when an
    // open window could not be destroyed.
    bool Close();
    bool IsOpen() const { return m_window.GetHandle() != nullptr; }
    platform::WindowHandle GetHandle() const { return m_window.GetHandle(); }

    platform::LResult OnMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) override;

private:
    void TakeCounts();
    void UpdateScrollBars(platform::WindowHandle window);
    void Repaint(platform::WindowHandle window);
    void Paint(platform::WindowHandle window);
    void OnKeyDown(platform::WindowHandle window, platform::WParam key);
    void OnScroll(platform::WindowHandle window, const CWindowScroll& scroll, std::uint16_t code);
    void OnCommand(platform::WindowHandle window, std::uint16_t id);
    void SaveLog(platform::WindowHandle owner);
    bool SavePosition(platform::WindowHandle window);

    const CLogList& m_log;
    CCrayfishSetting& m_setting;
    win32only::CMenu m_menu;
    win32only::CWindow m_window;
    CWindowHScroll m_hScroll;
    CWindowVScroll m_vScroll;
    CTextView m_view;
    std::string m_title;
    std::string m_positionFolder;
};

} // namespace crayfish
