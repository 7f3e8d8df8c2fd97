#include "host/mainwindow/FullScreenMenu.h"

#include "platform/Clock.h"
#include "platform/MenuChooser.h"
#include "platform/Window.h"

namespace mainwindow {

namespace {

using namespace platform;

constexpr const char* kClassName = "MerelRunFullScreenMenuClass";
// Popup with caption, system menu, minimise and maximise boxes.
constexpr std::uint32_t kStyle = 0x80CB0000;
// Room for the menu bar below the caption.
constexpr int kExtraHeight = 32;
constexpr std::size_t kTitleLimit = 255;

} // namespace

CFullScreenMenu::~CFullScreenMenu()
{
    // The strip must give the menu back before it goes, and must not reach
    // this object once it is gone.
    Close();
    m_window.Params().callback = nullptr;
}

void CFullScreenMenu::Show(WindowHandle mainWindow, MenuHandle menu)
{
    if (!m_closed || !IsHostWindow(mainWindow))
        return;
    m_mainWindow = mainWindow;
    m_menu = menu;
    m_width = GetSystemMetric(EMetric::ScreenWidth);
    m_height = GetSystemMetric(EMetric::CaptionHeight) + 2 * GetSystemMetric(EMetric::FrameHeight) +
               GetSystemMetric(EMetric::MenuHeight) + kExtraHeight;

    win32only::SWindowParams& params = m_window.Params();
    params.className = kClassName;
    params.style = kStyle;
    params.parent = mainWindow;
    params.title = GetWindowTitle(mainWindow).substr(0, kTitleLimit);
    params.x = 0;
    params.y = -m_height;
    params.width = m_width;
    params.height = m_height;
    params.callback = this;

    m_closed = false;
    m_placed = false;
    if (!m_window.Create()) {
        m_closed = true;
        return;
    }
    const WindowHandle window = m_window.GetHandle();
    SetFocus(window);
    SetForegroundWindow(window);
    ShowHostWindow(window, EShow::Show);
    UpdateHostWindow(window);
}

void CFullScreenMenu::CloseIfCursorLeft()
{
    const WindowHandle window = m_window.GetHandle();
    if (!m_closed && window && IsCursorBelow(window))
        PostWindowMessage(window, kCloseMessage, 0, 0);
}

void CFullScreenMenu::Close()
{
    if (const WindowHandle window = m_window.GetHandle())
        DestroyHostWindow(window);
}

LResult CFullScreenMenu::OnMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    case wm::Create: OnCreate(window); return 0;
    case wm::Timer: OnTimer(window); return 0;
    case wm::Command:
    case wm::Close: HandBack(window, message, wParam, lParam); return 0;
    // No bar is drawn: a click on the strip opens its menu as a chooser.
    case wm::LButtonDown: TrackWindowMenu(window, EMenuKind::Bar); return 0;
    // The main window keeps track of an open menu for its cursor.
    case wm::MenuSelect: return SendWindowMessage(m_mainWindow, message, wParam, lParam);
    case wm::SysCommand:
        if ((wParam & 0xFFF0) == kScMinimize || (wParam & 0xFFF0) == kScRestore) {
            HandBack(window, message, wParam, lParam);
            return 0;
        }
        return DefaultWindowProc(window, message, wParam, lParam);
    case kCloseMessage: DestroyHostWindow(window); return 0;
    case wm::Destroy:
        KillWindowTimer(window, kTimerId);
        // Taken off so that the main window's menu outlives the strip.
        SetWindowMenu(window, nullptr);
        m_closed = true;
        return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

void CFullScreenMenu::OnCreate(WindowHandle window)
{
    // Only the caption and the menu bar stay. A host that draws both outside
    // the client area has nothing to take off.
    SRect client;
    if (GetClientRect(window, client) && client.Height() < m_height) {
        m_height -= client.Height();
        platform::SetWindowPos(window, 0, -m_height, m_width, m_height, kPosNoZOrder);
    }
    SetWindowMenu(window, m_menu);
    SetWindowTimer(window, kTimerId, kTimerPeriodMs);
    m_slideStart = GetTickCount32();
}

void CFullScreenMenu::OnTimer(WindowHandle window)
{
    const std::uint32_t elapsed = GetTickCount32() - m_slideStart;
    if (elapsed < kSlideMs) {
        const int top = static_cast<int>(elapsed) * m_height / static_cast<int>(kSlideMs) - m_height;
        platform::SetWindowPos(window, 0, top, m_width, m_height, kPosNoZOrder);
        if (IsCursorBelow(window)) {
            PostWindowMessage(window, kCloseMessage, 0, 0);
            KillWindowTimer(window, kTimerId);
        }
        return;
    }
    if (!m_placed) {
        platform::SetWindowPos(window, 0, 0, m_width, m_height, kPosNoZOrder);
        m_placed = true;
    }
}

void CFullScreenMenu::HandBack(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    PostWindowMessage(m_mainWindow, message, wParam, lParam);
    PostWindowMessage(window, kCloseMessage, 0, 0);
}

bool CFullScreenMenu::IsCursorBelow(WindowHandle window) const
{
    int x = 0;
    int y = 0;
    SRect rect;
    return GetCursorScreenPos(x, y) && GetWindowRect(window, rect) && y > rect.bottom + 1;
}

} // namespace mainwindow
