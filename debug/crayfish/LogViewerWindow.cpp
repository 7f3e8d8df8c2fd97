/*
 * Shows the log in a window of its own with a menu and two scroll bars. Open places and creates
 * the window; after that its messages arrive in OnMessage, which passes them on to painting, keys,
 * scrolling and commands. When the log changes, Refresh takes the new counts, updates the bars,
 * follows the end if auto scroll is on and repaints. The current position is held by the scroll
 * bars, and Paint reads it back from them. The rectangle is saved when the window is destroyed,
 * while it can still be asked for.
 */
#include "debug/crayfish/LogViewerWindow.h"

#include "debug/crayfish/CrayfishSetting.h"
#include "debug/crayfish/CrayfishTexts.h"
#include "debug/crayfish/LogList.h"
#include "debug/crayfish/LogViewerMenu.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "foundation/win32only/FileDialog.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace crayfish {

namespace {

using platform::LResult;
using platform::WindowHandle;

// Overlapped with caption, system menu, sizing frame, minimise and
// maximise boxes, and visible.
constexpr std::uint32_t kStyle = win32only::kStyleVisible | win32only::kStyleOverlappedWindow;
// Lines moved for one notch of the mouse wheel.
constexpr int kWheelLines = 3;

// Where a window of the default size goes without a remembered rectangle:
// beside the game's window where the screen has room, so that the log does
// not cover the game. True when there is no room and the window opens at
// (0, 0), the game's window to stay in front of it.
bool PlaceBesideGame(WindowHandle game, SWindowPosition& position)
{
    // Set before the game's window is looked up, so that a failed lookup still leaves a full
    // rectangle at (0, 0).
    position = {0, 0, CLogViewerWindow::kDefaultWidth, CLogViewerWindow::kDefaultHeight};
    platform::SRect rect;
    if (!game || !platform::GetWindowRect(game, rect))
        return false;
    const int screenWidth = platform::GetSystemMetric(platform::EMetric::ScreenWidth);
    const int screenHeight = platform::GetSystemMetric(platform::EMetric::ScreenHeight);
    // Keeps the bottom edge on the screen: on a screen 1080 high, a window 400 high beside a game
    // at top 900 goes to 680. The max is needed when the window is taller than the screen, since
    // clamp requires an upper bound that is not below the lower one.
    position.top = std::clamp(rect.top, 0, std::max(screenHeight - position.height, 0));
    // The right side is tried first. On a screen 1920 wide with a window 600 wide, a game ending
    // at 1300 leaves room on the right. One from 700 to 1400 does not, so the window goes to the
    // left at 100.
    if (rect.right + position.width <= screenWidth) {
        position.left = rect.right;
        return false;
    }
    if (rect.left - position.width >= 0) {
        position.left = rect.left - position.width;
        return false;
    }
    // Only top needs to go back to 0; left has not been changed since the start.
    position.top = 0;
    return true;
}

} // namespace

CLogViewerWindow::~CLogViewerWindow()
{
    // The window's last messages still reach this object whole.
    Close();
}

bool CLogViewerWindow::Open(void* instance, const std::string& title, const std::string& positionFolder)
{
    if (IsOpen())
        return true;
    m_title = title;
    m_positionFolder = positionFolder;
    // The destroy message detaches a menu that went with its window. Whatever is still held, as
    // after a failed Create, is let go before the new bar is taken.
    m_menu.Reset();
    m_menu.Own(LoadLogViewerMenu());

    const WindowHandle game = usernotice::GetOwnerWindow();
    // Asked before the window is created, as the new window may become the active one.
    const WindowHandle focused = platform::GetActiveWindow();
    SWindowPosition position;
    bool behindGame = false;
    // A remembered rectangle is used as it is, and behindGame then stays false.
    if (!LoadLogViewerPosition(m_positionFolder, position))
        behindGame = PlaceBesideGame(game, position);
    win32only::SWindowParams& params = m_window.Params();
    params.className = kClassName;
    params.title = m_title;
    params.instance = instance;
    params.exStyle = 0;
    params.style = kStyle;
    params.x = position.left;
    params.y = position.top;
    params.width = position.width;
    params.height = position.height;
    params.menu = m_menu.Get();
    // Messages sent during creation already reach OnMessage, so the menu and the members it uses
    // must be ready by now.
    params.callback = this;
    if (!m_window.Create())
        return false;
    // The client size comes first, as the system sends it to a new window.
    const WindowHandle window = m_window.GetHandle();
    platform::SRect client;
    platform::GetClientRect(window, client);
    platform::SendWindowMessage(window, platform::wm::Size, platform::kSizeRestored,
                                platform::MakeLParam(static_cast<std::uint16_t>(client.Width()),
                                                     static_cast<std::uint16_t>(client.Height())));
    // This follows the size message, whose handler sets m_vScroll.page and updates the bars.
    if (m_setting.IsAutoScroll())
        m_vScroll.MoveToEnd(window);
    if (behindGame)
        platform::SetForegroundWindow(game);
    // The window opens beside the game, not in its place: the keyboard
    // stays with the game (where no window manager runs, a window is given
    // the focus when it is shown, and nothing would give it back).
    if (game && (!focused || focused == game))
        platform::SetFocus(game);
    return true;
}

bool CLogViewerWindow::Close()
{
    // A window that is already closed counts as success. For an open one, the destroy message
    // saves the position.
    return !IsOpen() || platform::DestroyHostWindow(m_window.GetHandle());
}

bool CLogViewerWindow::Refresh()
{
    if (!IsOpen())
        return true;
    const WindowHandle window = m_window.GetHandle();
    // The counts come first, because UpdateScrollBars passes on what they hold.
    TakeCounts();
    UpdateScrollBars(window);
    // After the bars took the new count, so that the new last page shows.
    if (m_setting.IsAutoScroll())
        m_vScroll.MoveToEnd(window);
    Repaint(window);
    return true;
}

void CLogViewerWindow::TakeCounts()
{
    // The horizontal range counts bytes, so a two-byte character takes two columns.
    m_hScroll.count = m_log.GetLongestLength();
    m_vScroll.count = m_log.GetLineCount();
}

void CLogViewerWindow::UpdateScrollBars(WindowHandle window)
{
    m_hScroll.Update(window);
    m_vScroll.Update(window);
}

void CLogViewerWindow::Repaint(WindowHandle window)
{
    // Invalidating only marks the window for painting; the update call then has it painted at
    // once.
    platform::InvalidateWindow(window);
    platform::UpdateHostWindow(window);
}

void CLogViewerWindow::Paint(WindowHandle window)
{
    platform::SRect client;
    platform::GetClientRect(window, client);
    if (win32only::CDIBSurface* bitmap = m_view.GetBitmap()) {
        m_view.Draw(m_log, m_hScroll.GetPos(window), m_vScroll.GetPos(window),
                    client.Height() / CTextView::kLineHeight + 1);
        // The bitmap and the client area can differ in size, so only the part they share is
        // copied.
        platform::PaintWindowPixels(window, 0, 0, std::min(bitmap->GetWidth(), client.Width()),
                                    std::min(bitmap->GetHeight(), client.Height()), bitmap->GetPixelAddress(0, 0),
                                    bitmap->GetPitch());
        return;
    }
    // Without a bitmap the client area is painted white, at four bytes a pixel.
    const std::vector<std::uint8_t> white(static_cast<std::size_t>(client.Width()) * client.Height() * 4, 0xFF);
    platform::PaintWindowPixels(window, 0, 0, client.Width(), client.Height(), white.data(), client.Width() * 4);
}

void CLogViewerWindow::OnKeyDown(WindowHandle window, platform::WParam key)
{
    namespace vk = platform::vk;
    // Held as long long so that adding or subtracting a page cannot overflow an int before MoveTo
    // gets the target.
    const long long vertical = m_vScroll.GetPos(window);
    const long long horizontal = m_hScroll.GetPos(window);
    switch (key) {
    case vk::Prior: m_vScroll.MoveTo(window, vertical - m_vScroll.page); break;
    case vk::Next: m_vScroll.MoveTo(window, vertical + m_vScroll.page); break;
    case vk::Up: m_vScroll.MoveTo(window, vertical - 1); break;
    case vk::Down: m_vScroll.MoveTo(window, vertical + 1); break;
    case vk::Left: m_hScroll.MoveTo(window, horizontal - 1); break;
    case vk::Right: m_hScroll.MoveTo(window, horizontal + 1); break;
    // Other keys move nothing, so the repaint below is skipped.
    default: return;
    }
    Repaint(window);
}

void CLogViewerWindow::OnScroll(WindowHandle window, const CWindowScroll& scroll, std::uint16_t code)
{
    const long long position = scroll.GetPos(window);
    long long target = position;
    switch (code) {
    case platform::sb::LineUp:
    case platform::sb::Top: target = position - 1; break;
    case platform::sb::LineDown:
    case platform::sb::Bottom: target = position + 1; break;
    case platform::sb::PageUp: target = position - scroll.page; break;
    case platform::sb::PageDown: target = position + scroll.page; break;
    // The scroll message has room for just 16 bits of position. The bar itself is asked, so that
    // dragging also works in a log of more than 65535 lines.
    case platform::sb::ThumbTrack: target = scroll.GetTrackPos(window); break;
    // Other codes leave the target at the current position.
    default: break;
    }
    scroll.MoveTo(window, target);
    Repaint(window);
}

void CLogViewerWindow::OnCommand(WindowHandle window, std::uint16_t id)
{
    switch (id) {
    case command::SaveAs: SaveLog(window); break;
    case command::Close: platform::DestroyHostWindow(window); break;
    case command::AutoScroll: {
        // The new state is the opposite of the mark in the menu. Setting and mark change together
        // so that they stay equal, and the view moves to the end only at the next Refresh.
        const bool on = !m_menu.IsChecked(command::AutoScroll);
        m_setting.SetAutoScroll(on);
        m_menu.SetRadioCheck(command::AutoScroll, on);
        break;
    }
    default: break;
    }
}

void CLogViewerWindow::SaveLog(WindowHandle owner)
{
    const platform::SLocalTime now = platform::GetLocalTimeNow();
    // The name holds the time to the minute, so two saves within one minute are offered the same
    // name.
    const std::string name = FormatString(texts::kLogFileName, now.year, now.month, now.day, now.hour, now.minute);
    win32only::CSaveFileDlg dialog;
    dialog.SetOwner(owner);
    dialog.SetInitialFolder(m_positionFolder);
    dialog.SetFileName(name);
    dialog.AddFilter(texts::kTextFilter, "*.txt");
    dialog.AddFilter(texts::kAllFilesFilter, "*.*");
    // A dialog that gives no path ends the save without a message.
    if (!dialog.Show())
        return;
    const std::string& path = dialog.GetPath();
    std::string bytes;
    // The last line gets a line end too, so a cleared log, which still has one empty line, saves
    // as two bytes. GetLine cannot return null for an index below the count.
    for (int i = 0; i < m_log.GetLineCount(); ++i) {
        bytes += m_log.GetLine(i)->GetText();
        bytes += "\r\n";
    }
    // Written beside the file and renamed over it: a failed save leaves an
    // old file as it was.
    const bool saved =
        bytes.size() <= INT_MAX && WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()));
    platform::SMessageBox box;
    box.owner = owner;
    box.text = FormatString(saved ? texts::kSaved : texts::kSaveFailed, path.c_str());
    box.caption = m_title;
    platform::ShowMessageBox(box);
}

bool CLogViewerWindow::SavePosition(WindowHandle window)
{
    platform::SRect rect;
    if (m_positionFolder.empty() || !platform::GetWindowRect(window, rect))
        return false;
    // This is the outer rectangle, not the client area, because Open gives these values back to
    // Create as the position and size of the whole window.
    return SaveLogViewerPosition(m_positionFolder, {rect.left, rect.top, rect.Width(), rect.Height()});
}

LResult CLogViewerWindow::OnMessage(WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam)
{
    namespace wm = platform::wm;
    switch (message) {
    case wm::Create:
        m_view.Drop();
        // Answering the create message with -1 makes the system give up the window, so Open
        // returns false.
        if (!m_view.CreateFont())
            return -1;
        // Text may have been added while no window was open, when Refresh returns before taking
        // the counts.
        TakeCounts();
        m_menu.SetRadioCheck(command::AutoScroll, m_setting.IsAutoScroll());
        UpdateScrollBars(window);
        return 0;
    case wm::Destroy:
        // The window still has its rectangle at this point; after the message it is gone.
        SavePosition(window);
        m_view.Drop();
        // The bar goes with the window.
        if (platform::GetWindowMenu(window) == m_menu.Get())
            m_menu.Detach();
        return 0;
    case wm::Size: {
        // The low word holds the client width and the high word its height, as Open packs them for
        // its own size message.
        const int width = platform::LoWord(static_cast<std::uintptr_t>(lParam));
        const int height = platform::HiWord(static_cast<std::uintptr_t>(lParam));
        m_view.Resize(window, width, height);
        // A page is the number of whole columns or lines that fit: 645 pixels with characters 8
        // wide make 80.
        m_hScroll.page = width / CTextView::kCharWidth;
        m_vScroll.page = height / CTextView::kLineHeight;
        UpdateScrollBars(window);
        return 0;
    }
    case wm::Paint: Paint(window); return 0;
    case wm::KeyDown: OnKeyDown(window, wParam); return 0;
    case wm::Command:
        // A high word other than 0 means an accelerator or a control's notice instead of a menu
        // choice, and goes to the default handling.
        if (platform::HiWord(wParam) != 0)
            break;
        OnCommand(window, platform::LoWord(wParam));
        return 0;
    case wm::HScroll: OnScroll(window, m_hScroll, platform::LoWord(wParam)); return 0;
    case wm::VScroll: OnScroll(window, m_vScroll, platform::LoWord(wParam)); return 0;
    case wm::MouseWheel: {
        // The high word is signed and positive when the wheel turns away from the user, hence the
        // subtraction below. With 120 to a notch, -240 gives -2 notches and moves the view six
        // lines down.
        const int notches = static_cast<std::int16_t>(platform::HiWord(wParam)) / platform::kWheelDelta;
        m_vScroll.MoveTo(window, static_cast<long long>(m_vScroll.GetPos(window)) - notches * kWheelLines);
        Repaint(window);
        return 0;
    }
    default: break;
    }
    return platform::DefaultWindowProc(window, message, wParam, lParam);
}

} // namespace crayfish
