/*
 * Messages drive this code: PumpMessages fetches them, OnMessage hands them to the handlers, and
 * these change the window, the view, the saved settings and the sound. The client size comes in
 * through OnResize and goes on to the view and the engine's back buffer; the view size is kept
 * apart and set through UseViewSize. Switches of full screen or scale run between
 * BeginDeviceChange and EndDeviceChange, which stop drawing and release and restore the device.
 * The end runs from RequestShutdown over a posted message to OnEnding and OnDestroy, whose quit
 * message stops the pump.
 */
#include "host/mainwindow/MainWindow.h"

#include "data/commonsystemdata/CommonSystemData.h"
#include "data/msgskip/MsgSkip.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/debuglog/IDELogRelay.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"
#include "host/ibis/IbisInputEngine.h"
#include "host/mainwindow/BitmapFile.h"
#include "host/mainwindow/MainMenu.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "sound/ZureSoundEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <unistd.h>

namespace mainwindow {

namespace {

using namespace platform;

constexpr const char* kClassName = "MerelRunWindowClass";
// Clip children, system menu, sizing border, minimise and maximise boxes.
constexpr std::uint32_t kWindowStyle = 0x020F0000;

// "ゲームを終了しますか？\n\n※セーブされていないデータは失われます"
constexpr const char* kConfirmQuit =
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48\n\n\x81\xa6\x83\x5a\x81\x5b"
    "\x83\x75\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x83\x66\x81\x5b\x83\x5e\x82\xcd\x8e\xb8\x82\xed\x82\xea"
    "\x82\xdc\x82\xb7";
// "タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます"
constexpr const char* kConfirmBackToTitle =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48\n\n\x81\xa6"
    "\x83\x5a\x81\x5b\x83\x75\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x83\x66\x81\x5b\x83\x5e\x82\xcd\x8e\xb8\x82"
    "\xed\x82\xea\x82\xdc\x82\xb7";
// "ウィンドウのサイズが画面内に収まりませんでした。\nウィンドウサイズを変更するかフルスクリーンでプレイすることをおすすめします。"
constexpr const char* kDoesNotFit =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x83\x54\x83\x43\x83\x59\x82\xaa\x89\xe6\x96\xca\x93\xe0\x82\xc9\x8e"
    "\xfb\x82\xdc\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n\x83\x45\x83\x42\x83\x93\x83\x68\x83"
    "\x45\x83\x54\x83\x43\x83\x59\x82\xf0\x95\xcf\x8d\x58\x82\xb7\x82\xe9\x82\xa9\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a"
    "\x81\x5b\x83\x93\x82\xc5\x83\x76\x83\x8c\x83\x43\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xf0\x82\xa8\x82\xb7\x82\xb7\x82"
    "\xdf\x82\xb5\x82\xdc\x82\xb7\x81\x42";
// "フルスクリーンへの切り替えに失敗しました"
constexpr const char* kFullScreenFailed = "\x83\x74\x83\x8B\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93\x82\xD6\x82\xCC"
                                          "\x90\xD8\x82\xE8\x91\xD6\x82\xA6\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC"
                                          "\x82\xB5\x82\xBD";
// "Direct3Dの再構築に失敗しました"
constexpr const char* kDeviceRebuildFailed = "Direct3D\x82\xCC\x8D\xC4\x8D\x5C\x92\x7A\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
                                             "\x82\xDC\x82\xB5\x82\xBD";
// "ウィンドウサイズ変更時のDirect3Dデバイス解放に失敗しました"
constexpr const char* kResizeReleaseFailed =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x83\x54\x83\x43\x83\x59\x95\xCF\x8D\x58\x8E\x9E\x82\xCC"
    "Direct3D\x83\x66\x83\x6F\x83\x43\x83\x58\x89\xF0\x95\xFA\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "ウィンドウサイズ変更時のDirect3Dデバイス再構築に失敗しました"
constexpr const char* kResizeRestoreFailed =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x83\x54\x83\x43\x83\x59\x95\xCF\x8D\x58\x8E\x9E\x82\xCC"
    "Direct3D\x83\x66\x83\x6F\x83\x43\x83\x58\x8D\xC4\x8D\x5C\x92\x7A\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "画面スケールの変更に失敗しました"
constexpr const char* kScaleFailed = "\x89\xe6\x96\xca\x83\x58\x83\x50\x81\x5b\x83\x8b\x82\xcc\x95\xcf\x8d\x58"
                                     "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// Larger than the largest window any display here can show.
constexpr int kMaxSavedSide = 16384;

// A key or mouse button that went down or up: the pump lets the script see
// each of these on its own.
bool StopsPump(std::uint32_t message)
{
    switch (message) {
    case wm::KeyDown:
    case wm::KeyUp:
    case wm::LButtonDown:
    case wm::LButtonUp:
    case wm::RButtonDown:
    case wm::RButtonUp:
    case wm::MButtonDown:
    case wm::MButtonUp: return true;
    default: return false;
    }
}

// What frame, caption and menu bar add to a client area, taken from system metrics because there
// is no window to measure yet. With a frame of 4 by 4, a menu of 20 and a caption of 22 this gives
// 8 by 50.
common::CSize FrameExtra()
{
    return {2 * GetSystemMetric(EMetric::FrameWidth),
            2 * GetSystemMetric(EMetric::FrameHeight) + GetSystemMetric(EMetric::MenuHeight) +
                GetSystemMetric(EMetric::CaptionHeight)};
}

} // namespace

CMainWindow::CMainWindow(void* instance)
    : m_instance(instance), m_joystick(common::CInterfacePtr<ibis::CJoystick>::Attach(new ibis::CJoystick))
{
    // The joystick gets a bare pointer to a member of this window, so the destructor has to take
    // it back before m_screensaver goes.
    m_joystick.Get()->SetScreensaverGuard(&m_screensaver);
}

// Works whether or not OnDestroy ran before: that sets m_mainMenu to null, so the bar is not
// destroyed a second time here.
CMainWindow::~CMainWindow()
{
    // The joystick may be held beyond us.
    m_joystick.Get()->SetScreensaverGuard(nullptr);
    m_timer.Stop();
    m_fullScreenMenu.Close();
    // Off the window in full screen, the bar would not go with it.
    if (m_mainMenu && GetWindowMenu(m_window.GetHandle()) != m_mainMenu)
        DestroyMenu(m_mainMenu);
    // The window goes with m_window; its procedure must no longer reach us.
    m_window.Params().callback = nullptr;
}

// The order follows the needs: the settings come first because the scale in them gives the base
// size, then the window, then everything that wants its handle. False means there was no settings
// interface or no window; after that nothing fails the start, not even a refused full screen.
bool CMainWindow::Initialize(IMainSystem* mainSystem)
{
    m_mainSystem = mainSystem;
    IFennIni2* ini = GetIni();
    if (!ini)
        return false;
    // A damaged file leaves the defaults for what it could not give.
    m_setting.Load();

    // All parameters, the callback above all, are set before Create, because wm::Create has to
    // reach OnMessage, which loads the menu bar and puts it on the window.
    win32only::SWindowParams& params = m_window.Params();
    params.className = kClassName;
    params.style = kWindowStyle;
    params.title = ini->GetGameName();
    params.instance = m_instance;
    params.callback = this;
    params.openGl = true;

    ComputeBaseSize(*ini);
    // PlaceWindow takes this size when the view is too large for the screen; a size of 0 by 0
    // means there is no fallback.
    m_fallbackSize = {ini->GetSubViewWidth(), ini->GetSubViewHeight()};
    UseViewSize(m_baseSize);

    const common::CSize outer = m_baseSize + FrameExtra();
    params.x = 0;
    params.y = 0;
    params.width = outer.cx;
    params.height = outer.cy;
    if (!m_window.Create())
        return false;
    // Only a window that was made ends with a quit message: without one the
    // pump has nothing to wait for.
    m_quitSeen = false;
    const WindowHandle window = m_window.GetHandle();
    usernotice::SetOwnerWindow(window);
    m_inputString.SetWindow(window);

    m_joystick.Get()->SetEnabled(ini->UseJoypad());
    m_joystick.Get()->Initialize(window, m_instance);

    m_timer.Start(window, kTimerId, kTimerPeriodMs);
    m_processId = static_cast<std::uint32_t>(::getpid());
    // The link is served here: log texts of other threads for the outside
    // environment wait for this thread's pump.
    debuglog::CIDELogRelay::Get().SetServingThread();
    m_accelerator.Load(GetMainAccelerators());
    if (IsDebugMode()) {
        DragAcceptFiles(window, true);
        OpenMessageLink();
    }

    UseDisplayMethodOfSetting();
    const EPlacement placement = PlaceWindow({});

    ShowHostWindow(window, EShow::Show);
    UpdateHostWindow(window);
    // Shown, the window comes up with the focus: where no window manager
    // gives it, nothing else would.
    SetForegroundWindow(window);
    SetFocus(window);
    m_drawingEnabled = true;
    // Stays 0 when the settings hold no value. The device option is set by hand here because
    // SetWindowOption passes on later changes only.
    std::int32_t vsync = 0;
    m_setting.GetOption(CWindowSetting::kVerticalSync, vsync);
    m_view.GetOptions()->Set(CDXOption::kVerticalSync, vsync);
    m_active = true;
    m_joystick.Get()->SetActive(true);
    // A window that needed the fallback size or still does not fit is
    // better off covering the screen.
    if (placement == PlacedAtFallback || placement == LargerThanScreen)
        EnterFullScreen();
    return true;
}

// Chooses a client size and a position, adds the frame, moves the window and then takes over the
// client size it really got. Size and position are chosen separately, each by the same precedence:
// full screen, then the request, then the saved placement, then a default. A request that gives
// only a size can therefore still land at the saved position. The result tells whether the wanted
// size fitted, the fallback was used or the window is larger than the screen.
CMainWindow::EPlacement CMainWindow::PlaceWindow(const SPlaceRequest& request)
{
    const WindowHandle window = m_window.GetHandle();
    if (!window)
        return NoWindow;
    // A saved size of nothing, or beyond any screen, is damage, not a
    // placement.
    const bool useSaved = !request.ignoreSaved && IsOptionOn(CWindowSetting::kRestorePlacement) &&
                          m_setting.width > 0 && m_setting.height > 0 && m_setting.width <= kMaxSavedSide &&
                          m_setting.height <= kMaxSavedSide;
    common::CSize wanted = m_fullScreen             ? m_fullScreenSize
                           : request.useGivenSize    ? request.size
                           : useSaved                ? common::CSize(m_setting.width, m_setting.height)
                           : request.fallbackAttempt ? m_fallbackSize
                                                     : m_viewSize;
    SRect windowRect;
    SRect clientRect;
    GetWindowRect(window, windowRect);
    GetClientRect(window, clientRect);
    // The frame is measured on the real window, so it is right with and without a menu bar. An
    // outer size of 808 by 650 around a client area of 800 by 600 means a frame of 8 by 50; a
    // wanted 640 by 480 then becomes 648 by 530.
    const common::CSize outer = wanted + common::CSize(windowRect.Width() - clientRect.Width(),
                                                        windowRect.Height() - clientRect.Height());
    const int screenWidth = GetSystemMetric(EMetric::ScreenWidth);
    const int screenHeight = GetSystemMetric(EMetric::ScreenHeight);
    // Without a given or saved position the window is centred: 648 by 530 on a screen of 1920 by
    // 1080 goes to (636, 275).
    common::CPoint position = m_fullScreen               ? common::CPoint(0, 0)
                              : request.useGivenPosition ? request.position
                              : useSaved                 ? common::CPoint(m_setting.left, m_setting.top)
                                                         : common::CPoint((screenWidth - outer.cx) / 2, (screenHeight - outer.cy) / 2);
    // A window taller than the screen would be centred to a negative top, with its caption out of
    // the mouse's reach: a height of 1130 on 1080 gives -25, which becomes 0. The left edge may
    // stay negative.
    if (position.y < 0)
        position.y = 0;

    // Only a size nobody asked for is measured against the screen. Full screen, a given size and a
    // saved size count as fitting, which also makes the fallback attempt below end as fitting.
    const bool fits =
        request.useGivenSize || useSaved || m_fullScreen || (outer.cx <= screenWidth && outer.cy <= screenHeight);
    // The fallback is tried at scale 1 only and placed in the top left corner. fallbackAttempt is
    // set in the copied request, so the call nests once at most.
    if (!fits && m_setting.GetScale() == 1.0f && !request.fallbackAttempt && m_fallbackSize != common::CSize(0, 0)) {
        SPlaceRequest fallback = request;
        fallback.useGivenSize = true;
        fallback.size = m_fallbackSize;
        fallback.useGivenPosition = true;
        fallback.position = {0, 0};
        fallback.fallbackAttempt = true;
        return PlaceWindow(fallback);
    }

    platform::SetWindowPos(window, position.x, position.y, outer.cx, outer.cy,
                           (m_fullScreen ? kPosTopmost : kPosNoTopmost) | kPosShowWindow);
    // The window may have got another size than the one asked for, so the client area is read back
    // instead of taking over the wanted size.
    UseWindowClientSize();
    SetFocus(window);
    SetForegroundWindow(window);
    if (!fits)
        return LargerThanScreen;
    return request.fallbackAttempt ? PlacedAtFallback : Placed;
}

// Without an input engine the null cursor is attached all the same, so that no old pointer stays
// behind, and the call still succeeds.
bool CMainWindow::AttachInputDevices()
{
    ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
    ibis::CMouseCursor* cursor = engine ? &engine->GetMouseCursor() : nullptr;
    AttachMouseCursor(cursor);
    if (cursor) {
        // A damaged file was reported and leaves the defaults; the run goes on.
        cursor->Load();
        cursor->Bind(&m_cursorWindow, m_mainSystem ? static_cast<ITimer*>(m_mainSystem->QueryInterface(IID_ITimer)) : nullptr);
    }
    return true;
}

// The one place that hands the cursor to its holders here, so that they change together. Null
// detaches them.
void CMainWindow::AttachMouseCursor(ibis::CMouseCursor* cursor)
{
    m_mouseCursor = cursor;
    m_cursorConfig.Attach(cursor);
    m_hideCursorByGame.Attach(cursor);
    m_joystick.Get()->SetMouseCursor(cursor);
}

// The cursor is saved and its hiding undone while it is still bound to this window; the pointers
// held here are cleared last. A second call finds no cursor and does nothing, so reload and ending
// can both come through here.
void CMainWindow::DetachMouseCursor()
{
    if (!m_mouseCursor)
        return;
    m_mouseCursor->Save();
    m_mouseCursor->SetHiddenByGame(false);
    m_mouseCursor->ShowAgain();
    m_mouseCursor->Bind(nullptr, nullptr);
    AttachMouseCursor(nullptr);
}

// True only while the window is active and the cursor lies in the drawn view. On false, x and y
// are not always 0: a cursor beside the view leaves its converted position in them.
bool CMainWindow::GetViewCursorPos(int& x, int& y)
{
    x = 0;
    y = 0;
    common::CPoint screen;
    bool inside = false;
    return m_active && platform::GetCursorScreenPos(screen.x, screen.y) && ScreenToViewPos(screen, x, y, inside) &&
           inside;
}

void CMainWindow::GetViewWheelTurns(std::vector<SWheelTurn>& turns)
{
    turns.clear();
    if (!m_active)
        return;
    // The loop works on a copy of each turn, so the conversion to view coordinates does not write
    // into the wheel's own list. Turns outside the drawn view are left out.
    for (SWheelTurn turn : m_mouseWheel.GetTurns()) {
        bool inside = false;
        if (ScreenToViewPos({turn.x, turn.y}, turn.x, turn.y, inside))
            turns.push_back(turn);
    }
}

// The result and inside tell different things: false means the window could not convert the point,
// while inside is false for a converted point that misses the drawn view, for example on a
// letterbox bar.
bool CMainWindow::ScreenToViewPos(const common::CPoint& screen, int& x, int& y, bool& inside)
{
    int clientX = screen.x;
    int clientY = screen.y;
    if (!ScreenToClient(m_window.GetHandle(), clientX, clientY))
        return false;
    // A held button keeps the cursor on the window, as its capture does.
    if (m_captureCount > 0) {
        // In a client area 800 wide, x is kept within 0 to 799. The inner max holds the upper
        // bound at 0 for an empty client area, as std::clamp must not get an upper bound below the
        // lower one.
        clientX = std::clamp(clientX, 0, std::max(m_clientSize.cx - 1, 0));
        clientY = std::clamp(clientY, 0, std::max(m_clientSize.cy - 1, 0));
    }
    common::CPoint view;
    inside = m_view.ClientToView({clientX, clientY}, view);
    x = view.x;
    y = view.y;
    return true;
}

// Goes the way of ScreenToViewPos backwards, from view over client to screen. The cursor is not
// moved when the window is inactive or minimised or when the point would fall outside the client
// area.
bool CMainWindow::SetViewCursorPos(int x, int y)
{
    if (!m_active)
        return false;
    common::CPoint client;
    if (!m_view.ViewToClient({x, y}, client))
        return false;
    const WindowHandle window = m_window.GetHandle();
    // ClientToScreen converts in place, so the variable starts out with the client point.
    common::CPoint screen = client;
    if (!ClientToScreen(window, screen.x, screen.y) || IsWindowMinimized(window) || !IsInsideClient(screen))
        return false;
    return SetCursorScreenPos(screen.x, screen.y);
}

bool CMainWindow::ReadCursorScreenPos(common::CPoint& position)
{
    return platform::GetCursorScreenPos(position.x, position.y);
}

// left and top start as client point (0, 0) and become its place on the screen. The right and
// bottom edges are outside: from 100 with a width of 800 the columns 100 to 899 count. False
// without a window.
bool CMainWindow::IsInsideClient(const common::CPoint& screen)
{
    const WindowHandle window = m_window.GetHandle();
    SRect client;
    int left = 0;
    int top = 0;
    if (!window || !GetClientRect(window, client) || !ClientToScreen(window, left, top))
        return false;
    return screen.x >= left && screen.y >= top && screen.x < left + client.Width() && screen.y < top + client.Height();
}

bool CMainWindow::IsOverForegroundClient(const common::CPoint& position)
{
    return IsForeground() && IsInsideClient(position);
}

void CMainWindow::ShowSystemCursor(bool show)
{
    // The namespace has to be named: the bare name would find this member, which would call itself
    // without end.
    platform::ShowSystemCursor(show);
}

void CMainWindow::AddDebugMenuItems()
{
    mainwindow::AddDebugMenuItems(m_mainMenu);
}

bool CMainWindow::SetTitle(const char* title)
{
    return title && SetWindowTitle(m_window.GetHandle(), title);
}

// Writes only the data that exists at the moment, so it can be called in any state of the run;
// both reload and ending do so.
void CMainWindow::SaveSystemFiles()
{
    if (commonsystemdata::GetCommonSystemData())
        SaveCommonSystemData();
    if (msgskip::GetMsgSkip())
        SaveMsgSkip();
}

void CMainWindow::PrepareReload()
{
    // Does nothing unless the view follows the window. If it does, this also leaves full screen
    // and brings back the base view size.
    SetViewFollowsWindow(false);
    DetachMouseCursor();
    SaveSystemFiles();
}

// False once the quit message was taken or while a reload is requested. True does not mean that
// the queue is empty: with a key press and its release waiting, one call handles the press and the
// next one the release.
bool CMainWindow::PumpMessages()
{
    if (m_quitSeen || (m_mainSystem && m_mainSystem->IsReloadRequested()))
        return false;
    // The debugger programs' records are messages like any other; they
    // never end the pump.
    m_link.Serve();
    debuglog::CIDELogRelay::Get().Serve();
    debuglog::CFloodTeller::TellEndedFloods();
    SMessage message;
    while (PeekWindowMessage(message)) {
        // The quit message is for the thread and not for a window, so it is taken out before
        // translation and dispatch. OnDestroy posts it.
        if (message.message == wm::Quit) {
            m_exitCode = static_cast<int>(static_cast<std::intptr_t>(message.wParam));
            m_quitSeen = true;
            return false;
        }
        // A key that an accelerator takes is not dispatched, so OnKeyDown does not see it, but it
        // still ends this round of the pump below.
        if (!m_accelerator.Translate(m_window.GetHandle(), message))
            DispatchWindowMessage(message);
        if (StopsPump(message.message))
            break;
    }
    m_fullScreenMenu.CloseIfCursorLeft();
    return true;
}

// Full screen has to be left first, because PlaceWindow prefers the full screen size to anything
// in a request. The saved placement is ignored so that the window comes back centred at the view's
// size.
bool CMainWindow::ResetWindowPlacement()
{
    const WindowHandle window = m_window.GetHandle();
    if (!window || (m_fullScreen && !LeaveFullScreen()))
        return true;
    ShowHostWindow(window, EShow::Restore);
    SPlaceRequest request;
    request.ignoreSaved = true;
    if (PlaceWindow(request) == LargerThanScreen)
        usernotice::Error(kDoesNotFit);
    return true;
}

// Wider than IsForeground: any window that GetActiveWindow reports counts, not just the main
// window. OnTimer relies on this before it silences the sound.
bool CMainWindow::IsActive()
{
    return m_active || GetActiveWindow() != nullptr;
}

// In full screen the move is ignored and reported as done. The zero size is not applied because of
// kPosNoSize.
bool CMainWindow::MoveWindowTo(int x, int y)
{
    if (m_fullScreen)
        return true;
    return platform::SetWindowPos(m_window.GetHandle(), x, y, 0, 0, kPosNoSize | kPosNoZOrder);
}

// The outer edge of the window with its frame, not that of the client area; 0 when there is no
// window.
int CMainWindow::GetLeft()
{
    SRect rect;
    return GetWindowRect(m_window.GetHandle(), rect) ? rect.left : 0;
}

int CMainWindow::GetTop()
{
    SRect rect;
    return GetWindowRect(m_window.GetHandle(), rect) ? rect.top : 0;
}

// Most pointers lead to members and are borrowed: they are good as long as this window lives. The
// joystick and the graph engine come with a reference added, which the caller has to release. Each
// cast to the interface type matters, since the caller turns the void pointer back into exactly
// that type. Ids not known here go on to the debug plug-ins.
void* CMainWindow::QueryInterface(const GUID& iid)
{
    if (IsSameGUID(iid, IID_IWinMsg))
        return static_cast<IWinMsg*>(&m_winMsg);
    if (IsSameGUID(iid, IID_IShutdown))
        return static_cast<IShutdown*>(&m_shutdown);
    if (IsSameGUID(iid, IID_IWindowActiveState))
        return static_cast<IWindowActiveState*>(&m_activeState);
    if (IsSameGUID(iid, IID_IOpenWeb))
        return static_cast<IOpenWeb*>(&m_openWeb);
    if (IsSameGUID(iid, IID_IDebugLink))
        return static_cast<IDebugLink*>(&m_debugLink);
    if (IsSameGUID(iid, IID_IMouseWheel))
        return static_cast<IMouseWheel*>(&m_mouseWheel);
    if (IsSameGUID(iid, IID_IWindowSetting))
        return static_cast<IWindowSetting*>(&m_settingProxy);
    if (IsSameGUID(iid, IID_IInputDevice))
        return static_cast<IInputDevice*>(&m_inputDevice);
    if (IsSameGUID(iid, IID_IJoystick)) {
        m_joystick.Get()->AddRef();
        return static_cast<IJoystick*>(m_joystick.Get());
    }
    if (IsSameGUID(iid, IID_IMouseCursorPos))
        return static_cast<IMouseCursorPos*>(&m_cursorPos);
    if (IsSameGUID(iid, IID_IMouseCursorConfig))
        return static_cast<IMouseCursorConfig*>(&m_cursorConfig);
    if (IsSameGUID(iid, IID_IHideMouseCursorByGame))
        return static_cast<IHideMouseCursorByGame*>(&m_hideCursorByGame);
    if (IsSameGUID(iid, IID_IDisableScreensaver))
        return static_cast<IDisableScreensaver*>(&m_screensaver);
    if (IsSameGUID(iid, IID_IInputString))
        return static_cast<IInputString*>(&m_inputString);
    // This request may make the engine, and it can give null when that fails.
    if (IsSameGUID(iid, IID_IGraphEngine))
        return m_view.GetGraphEngine(m_window.GetHandle(), m_instance, IsDebugMode());
    if (IsSameGUID(iid, IID_IDXOption))
        return m_view.GetOptions();
    return m_debugPlugins.Lookup(iid);
}

bool CMainWindow::DeleteWindowSetting()
{
    return m_setting.Delete();
}

bool CMainWindow::RequestShutdown()
{
    // The pump is off for good once the end is on its way: it comes once.
    if (!m_pumpEnabled)
        return true;
    m_pumpEnabled = false;
    // Posted, not sent: the handler that asked for the end returns first, and OnEnding destroys
    // the window from a later round of messages.
    return PostWindowMessage(m_window.GetHandle(), kEndingMessage, 0, 0);
}

bool CMainWindow::IsDebugMode() const
{
    auto* debugMode = m_mainSystem ? static_cast<IDebugMode*>(m_mainSystem->QueryInterface(IID_IDebugMode)) : nullptr;
    return debugMode && debugMode->IsDebugMode();
}

void CMainWindow::PushEvent(std::vector<EventCell> cells)
{
    // Without an event queue the event is dropped.
    if (IWindowEventQueue* queue = GetWindowEventQueue())
        queue->PushEventCells(std::move(cells));
}

platform::LResult CMainWindow::OnMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
    // Arrives while the window is being created. The missing manual is greyed out before the bar
    // goes onto the window, which needs m_mainSystem to be set already.
    case wm::Create:
        m_mainMenu = LoadMainMenu();
        GreyOutMissingManual();
        SetWindowMenu(window, m_mainMenu);
        AddSystemMenuItems(GetSystemMenu(window));
        return 0;
    case wm::Destroy: OnDestroy(); return 0;
    case wm::Size:
        // The width is in the low word and the height in the high word: 0x02580320 is 800 by 600.
        OnResize({LoWord(static_cast<std::uintptr_t>(lParam)), HiWord(static_cast<std::uintptr_t>(lParam))});
        return 0;
    case wm::Activate: OnActivate(wParam, lParam); return 0;
    case wm::FullScreenRefused: OnFullScreenRefused(); return 0;
    case wm::Paint: OnPaint(window); return 0;
    case wm::Close: OnClose(); return 0;
    // The system's request to end (a signal), not the player's: no
    // question, and the script is not asked.
    case wm::EndSession:
        // A zero here means that the session goes on after all.
        if (wParam != 0)
            RequestShutdown();
        return 0;
    case wm::KeyUp: OnKeyUp(wParam); return 0;
    case wm::KeyDown: OnKeyDown(wParam); return 0;
    case wm::Char:
        OnChar(wParam);
        return DefaultWindowProc(window, message, wParam, lParam);
    case wm::ImeStartComposition:
    case wm::ImeEndComposition:
        m_inputString.SetComposing(message == wm::ImeStartComposition);
        return DefaultWindowProc(window, message, wParam, lParam);
    case wm::Timer:
        UpdateMouseCursor();
        OnTimer();
        return 0;
    case wm::MouseMove:
        UpdateMouseCursor();
        WatchTopRow(HiWord(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case wm::MenuSelect:
        // A high word of 0xFFFF together with a null menu handle is how the system tells that the
        // menu was closed; anything else means one is open.
        if (m_mouseCursor)
            m_mouseCursor->SetMenuOpen(!(HiWord(wParam) == 0xFFFF && lParam == 0));
        return 0;
    case wm::Command:
        // Menu items come with 0 in the high word and accelerators with 1; higher values are
        // notifications from controls.
        if (HiWord(wParam) <= 1)
            OnCommand(LoWord(wParam));
        return 0;
    case wm::SysCommand: return OnSysCommand(window, wParam, lParam);
    case wm::LButtonDown:
    case wm::RButtonDown:
    case wm::MButtonDown:
        // The buttons are counted so that the capture lasts from the first press to the last
        // release. Left down, right down, left up, right up counts 1, 2, 1, 0: captured at the
        // first step, released at the fourth.
        if (m_captureCount++ == 0)
            SetCapture(window);
        return 0;
    case wm::LButtonUp:
    case wm::RButtonUp:
    case wm::MButtonUp:
        // A button can come up after losing the focus has already set the count to 0; the check
        // keeps it from going negative, which would spoil the next capture.
        if (m_captureCount >= 1 && --m_captureCount == 0)
            ReleaseCapture();
        return 0;
    case wm::MouseWheel:
        // The cast brings back the sign of a turn towards the user: 0xFF88 becomes -120. The
        // position is a screen position, which GetViewWheelTurns converts later.
        m_mouseWheel.AddDelta(static_cast<std::int16_t>(HiWord(wParam)), {XFromLParam(lParam), YFromLParam(lParam)});
        return 0;
    case wm::DropFiles: OnDropFiles(wParam); return 0;
    case kEndingMessage: OnEnding(); return 0;
    default:
        if (message >= wm::User) {
            m_debugPlugins.Dispatch(window, message, wParam, lParam);
            OnDebuggerMessage(message, wParam, lParam);
        }
        return DefaultWindowProc(window, message, wParam, lParam);
    }
}

void CMainWindow::OnClose()
{
    // Once the game ends (a quit decided, the system's request to end,
    // taken or still to come) a close has nothing to ask: neither the
    // player nor the script can keep the game.
    if (!m_pumpEnabled || platform::IsCloseRequestPending())
        return;
    // When the script handles closing, it is only told about the request. The window stays open
    // until a shutdown is requested from elsewhere.
    if (IWindowEventQueue* queue = GetWindowEventQueue(); queue && queue->IsScriptHandlingClose()) {
        queue->PushCloseRequested();
        return;
    }
    if (IsOptionOn(CWindowSetting::kConfirmQuit)) {
        switch (usernotice::Ask(kConfirmQuit, GetWindowTitle(m_window.GetHandle()))) {
        case usernotice::EAnswer::Yes: break;
        case usernotice::EAnswer::No: return;
        case usernotice::EAnswer::NotShown:
            // A close must never hang on a box that cannot appear: as a
            // failed error dialog counts as continue, this one counts as yes.
            if (!m_toldConfirmNotShown) {
                m_toldConfirmNotShown = true;
                WriteDebugLogLine("mainwindow: the quit confirmation could not be shown; the window closes without it");
            }
            break;
        }
    }
    RequestShutdown();
}

// The order is fixed by what each step needs: the run's objects and the cursor go while the window
// still exists, the placement is read before the window is hidden, and destroying the window comes
// last, as that leads on to OnDestroy.
void CMainWindow::OnEnding()
{
    if (m_mainSystem)
        m_mainSystem->ReleaseRunObjects();
    DetachMouseCursor();
    SaveSystemFiles();
    // What is saved is what the window is as the game ends: a request the
    // window manager has not answered yet is answered for a window gone.
    FollowWindowFullScreen(false);
    // In full screen this changes nothing, so the windowed placement stored on entering full
    // screen is the one that gets saved.
    StorePlacement();
    m_setting.fullScreen = m_fullScreen;
    m_setting.Save();
    const WindowHandle window = m_window.GetHandle();
    ShowHostWindow(window, EShow::Hide);
    DestroyHostWindow(window);
}

void CMainWindow::UseDisplayMethodOfSetting()
{
    m_displaySetting.SetMethod(IsOptionOn(CWindowSetting::kWindowedFullScreen)
                                   ? win32only::CDisplaySetting::EMethod::NoChange
                                   : win32only::CDisplaySetting::EMethod::ModeList);
}

// False when the option does not exist or the device would not take the new vertical sync; the
// setting then keeps its old value, because the device is asked before anything is stored.
bool CMainWindow::SetWindowOption(int type, int value)
{
    std::int32_t old = 0;
    if (!m_setting.GetOption(type, old))
        return false;
    // Compared as on or off: going from 1 to 2 does not touch the device.
    if (type == CWindowSetting::kVerticalSync && (value != 0) != (old != 0) &&
        !m_view.GetOptions()->Set(CDXOption::kVerticalSync, value != 0 ? 1 : 0))
        return false;
    m_setting.SetOption(type, value);
    // The stored value is read back, and the reactions below compare it with the old one instead
    // of relying on the value passed in.
    std::int32_t now = 0;
    m_setting.GetOption(type, now);
    if (type == CWindowSetting::kWindowedFullScreen && now != old) {
        UseDisplayMethodOfSetting();
        // The new way only takes effect on the next switch; the pause lets
        // the screen settle between the two.
        if (m_fullScreen) {
            LeaveFullScreen();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EnterFullScreen();
        }
    }
    // Switching the option on takes the present placement at once, so that the next PlaceWindow
    // does not go by older saved numbers.
    if (type == CWindowSetting::kRestorePlacement && now != 0)
        StorePlacement();
    // Draws a frame right away so that the change can be seen without waiting for the next one.
    if ((type == CWindowSetting::kPresentMode || type == CWindowSetting::kVerticalSync) && now != old)
        DrawFrame();
    return true;
}

bool CMainWindow::GetWindowOption(int type, int& value) const
{
    std::int32_t stored = 0;
    if (!m_setting.GetOption(type, stored))
        return false;
    value = stored;
    return true;
}

// Asks for a display mode for the view's size and notes the size that comes back, which
// PlaceWindow uses while m_fullScreen is set. On failure the earlier full screen size stays.
bool CMainWindow::ChangeDisplayMode()
{
    int width = 0;
    int height = 0;
    if (!m_displaySetting.SetMode(m_viewSize.cx, m_viewSize.cy, width, height))
        return false;
    // The size asked for: the client area takes the size the window gets.
    m_fullScreenSize = {width, height};
    return true;
}

bool CMainWindow::EnterFullScreen()
{
    if (m_fullScreen)
        return true;
    const WindowHandle window = m_window.GetHandle();
    if (!window)
        return false;
    // Has to come before m_fullScreen is set, since StorePlacement skips a window in full screen.
    // This is where the placement to return to is kept.
    StorePlacement();
    const bool released = BeginDeviceChange();
    // A failed switch leaves the window as it was and says so, rather than
    // reporting full screen.
    if (!ChangeDisplayMode()) {
        EndDeviceChange(released);
        return usernotice::Error(kFullScreenFailed);
    }
    // Set before the window is placed: PlaceWindow reads it to choose the size, the position (0,
    // 0) and the topmost order.
    m_fullScreen = true;
    if (!UseFullScreenStyles(true))
        return FallBackToWindowed(released);
    PlaceWindow({});
    if (!EndDeviceChange(released))
        return false;
    // Noted only once the device is back.
    m_setting.fullScreen = true;
    return true;
}

// Ends the device change that the caller began; released is the result of that BeginDeviceChange,
// and the caller must not end it again.
bool CMainWindow::FallBackToWindowed(bool released)
{
    // The window stays as the window manager kept it: so do the view, the
    // display and the setting.
    m_fullScreen = false;
    UseFullScreenStyles(false);
    m_displaySetting.Restore();
    UseWindowClientSize();
    EndDeviceChange(released);
    m_setting.fullScreen = false;
    return usernotice::Error(kFullScreenFailed);
}

// Opens a device change of its own because FallBackToWindowed closes one. A refusal that finds the
// window already out of full screen is ignored.
void CMainWindow::OnFullScreenRefused()
{
    if (m_fullScreen)
        FallBackToWindowed(BeginDeviceChange());
}

bool CMainWindow::LeaveFullScreen()
{
    if (!m_fullScreen)
        return true;
    const bool released = BeginDeviceChange();
    if (!m_displaySetting.Restore())
        return false;
    // Cleared before PlaceWindow, which would otherwise choose the full screen size again. With
    // placement restoring switched on, the window returns to where StorePlacement found it;
    // otherwise it is centred at the view's size.
    m_fullScreen = false;
    UseFullScreenStyles(false);
    PlaceWindow({});
    if (!EndDeviceChange(released))
        return false;
    m_setting.fullScreen = false;
    return true;
}

void CMainWindow::StorePlacement()
{
    const WindowHandle window = m_window.GetHandle();
    if (!window || m_fullScreen || IsWindowMinimized(window))
        return;
    SRect rect;
    if (!GetWindowRect(window, rect))
        return;
    // The position is that of the outer frame, but the size is that of the client area. This is
    // the pair PlaceWindow expects, as it adds the frame itself; saving the outer size would make
    // the window grow at every start.
    m_setting.left = rect.left;
    m_setting.top = rect.top;
    m_setting.width = m_clientSize.cx;
    m_setting.height = m_clientSize.cy;
}

bool CMainWindow::IsOptionOn(CWindowSetting::EOption option) const
{
    std::int32_t value = 0;
    return m_setting.GetOption(option, value) && value != 0;
}

void CMainWindow::OnDestroy()
{
    // The strip holds the bar too; it gives it back as it goes.
    m_fullScreenMenu.Close();
    // The bar goes with the window when it is on it; off it in full screen,
    // it is ours to destroy.
    if (GetWindowMenu(m_window.GetHandle()) != m_mainMenu)
        DestroyMenu(m_mainMenu);
    // Null tells the destructor that the bar has been dealt with.
    m_mainMenu = nullptr;
    m_debugMenu = nullptr;
    debuglog::CIDELogRelay::Get().ClearServingThread();
    CloseMessageLink();
    m_pumpEnabled = false;
    // A button still held will not send its release to this window any more, so the capture is
    // given up here.
    if (m_captureCount > 0) {
        m_captureCount = 0;
        ReleaseCapture();
    }
    m_joystick.Get()->ReleaseDevices();
    m_timer.Stop();
    // The device draws into this window; it cannot outlive it, even while
    // others still hold the engine.
    ReleaseGraphResources();
    usernotice::SetOwnerWindow(nullptr);
    // Ends PumpMessages with exit code 0.
    PostQuitMessage(0);
}

void CMainWindow::OnCommand(std::uint16_t id)
{
    switch (id) {
    // Sent as a close message so that the menu item goes through OnClose, with the same question
    // and the same chance for the script as the close box.
    case command::Quit: SendWindowMessage(m_window.GetHandle(), wm::Close, 0, 0); break;
    case command::BackToTitle:
    case command::BackToTitleKey: BackToTitle(); break;
    case command::Version: ShowVersion(); break;
    case command::Screenshot:
        TakeScreenshot();
        m_inputString.Reapply();
        break;
    case command::ScreenshotKey: TakeScreenshot(); break;
    case command::SaveSnapshot: ChooseSnapshot(true); break;
    case command::LoadSnapshot: ChooseSnapshot(false); break;
    case command::Manual:
        // Checked again at this moment, since the file may have gone after the menu item was last
        // greyed or enabled.
        if (const std::string manual = GetManualPath(m_mainSystem); ManualExists(manual))
            m_openWeb.OpenFile(manual.c_str());
        break;
    case command::FullScreenAltEnter:
    case command::FullScreenF11: ToggleFullScreen(); break;
    case command::Reload:
    case command::ReloadKey:
        if (IsDebugMode())
            PushEvent({event::Reload});
        break;
    default:
        // The id's distance from the first one is the plug-in's index: FirstDebugPlugin + 2 opens
        // plug-in 2.
        if (id >= command::FirstDebugPlugin && id <= command::LastDebugPlugin)
            m_debugPlugins.Open(id - command::FirstDebugPlugin);
        break;
    }
}

void CMainWindow::BackToTitle()
{
    if (IsOptionOn(CWindowSetting::kConfirmTitle) && !usernotice::AskYesNo(kConfirmBackToTitle, GetWindowTitle(m_window.GetHandle())))
        return;
    // Nothing is torn down here: PumpMessages returns false once m_mainSystem reports the request.
    if (m_mainSystem)
        m_mainSystem->RequestReload();
}

void CMainWindow::ShowVersion()
{
    auto* ini = m_mainSystem ? static_cast<IFennIni2*>(m_mainSystem->QueryInterface(IID_IFennIni2)) : nullptr;
    if (!ini)
        return;
    // m_mainSystem needs no check of its own, because ini could not have been found without it.
    usernotice::ShowMessage(std::string(ini->GetGameName()) + "\r\n\r\nVersion " + m_mainSystem->GetVersionText());
}

void CMainWindow::OnKeyDown(WParam key)
{
    if (!m_mouseCursor || key == vk::LButton || key == vk::RButton || key == vk::MButton)
        return;
    // Keys pressed over the window fall under the joystick-use setting too.
    common::CPoint position;
    if (ReadCursorScreenPos(position) && IsInsideClient(position))
        m_mouseCursor->OnJoystickUse();
}

void CMainWindow::UpdateMouseCursor()
{
    if (m_mouseCursor)
        m_mouseCursor->Update();
}

void CMainWindow::OnKeyUp(WParam key)
{
    if (key != vk::Shift && key != vk::LShift && key != vk::RShift && key != vk::NumLock)
        return;
    // Releasing Shift over a held arrow or keypad key would leave it down
    // for good; mark them released.
    std::uint8_t state[256];
    GetKeyboardState(state);
    // Runs over the neighbouring key codes from Prior to Down. The mask clears the bit for a key
    // held down and leaves the toggle bit alone: 0x81 becomes 0x01.
    for (int k = vk::Prior; k <= vk::Down; ++k)
        state[k] &= 0x7F;
    for (int k : {0x61, 0x62, 0x63, 0x64, 0x66, 0x67, 0x68, 0x69})
        state[k] &= 0x7F;
    SetKeyboardState(state);
}

void CMainWindow::OnDropFiles(WParam drop)
{
    if (IsDebugMode()) {
        const std::vector<std::string> paths = DragQueryFiles(drop);
        if (!paths.empty()) {
            // The event carries its number, the count of files and then one cell for each path, so
            // two files make four cells.
            std::vector<EventCell> cells{event::FilesDropped, static_cast<int>(paths.size())};
            cells.insert(cells.end(), paths.begin(), paths.end());
            PushEvent(std::move(cells));
        }
    }
    // Called outside debug mode too, since the drop's memory has to be given back in either case.
    DragFinish(drop);
}

IFennIni2* CMainWindow::GetIni() const
{
    return m_mainSystem ? static_cast<IFennIni2*>(m_mainSystem->QueryInterface(IID_IFennIni2)) : nullptr;
}

// Rounds down to whole pixels: 1366 by 768 at a scale of 1.25 is 1707.5 by 960 and becomes 1707 by
// 960.
void CMainWindow::ComputeBaseSize(IFennIni2& ini)
{
    const double scale = m_setting.GetScale();
    m_baseSize = {static_cast<int>(std::floor(ini.GetViewWidth() * scale)),
                  static_cast<int>(std::floor(ini.GetViewHeight() * scale))};
}

// In full screen the bar is taken off the window but kept in m_mainMenu, from where it is put back
// later or shown in the strip. The manual is looked for again before the bar returns. The result
// tells whether the window accepted the change.
bool CMainWindow::UseFullScreenStyles(bool fullScreen)
{
    const WindowHandle window = m_window.GetHandle();
    if (!fullScreen)
        GreyOutMissingManual();
    SetWindowMenu(window, fullScreen ? nullptr : m_mainMenu);
    return SetWindowFullScreen(window, fullScreen);
}

void CMainWindow::GreyOutMissingManual()
{
    if (SMenuItem* item = FindMenuItem(m_mainMenu, command::Manual))
        item->grayed = !ManualExists(GetManualPath(m_mainSystem));
}

// Brings our own state in line with the window without moving it or touching the device. Nothing
// happens when the host cannot tell or both agree already.
void CMainWindow::FollowWindowFullScreen(bool countWaiting)
{
    const WindowHandle window = m_window.GetHandle();
    const std::optional<bool> host = IsHostFullScreen(window, countWaiting);
    if (!host || *host == m_fullScreen)
        return;
    m_fullScreen = *host;
    m_setting.fullScreen = *host;
    if (*host) {
        // No display mode was set for this switch, so the size the window now has serves as the
        // full screen size.
        m_fullScreenSize = m_clientSize;
    } else {
        GreyOutMissingManual();
        m_displaySetting.Restore();
    }
    SetWindowMenu(window, *host ? nullptr : m_mainMenu);
}

void CMainWindow::ToggleFullScreen()
{
    // While the strip is open it holds the menu bar, which leaving full screen would put back on
    // the window.
    if (!m_fullScreenMenu.IsClosed())
        return;
    // The key turns what the window is: a window manager may have changed
    // it since the last switch (ending, starting over the game, or by its
    // own command).
    FollowWindowFullScreen(true);
    if (m_fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

// Gives kViewSizeRefused or the result of PlaceWindow. The window itself takes the new size only
// when neither full screen nor a saved placement comes first there.
int CMainWindow::SetViewSize(int width, int height)
{
    // The view is drawn into a texture and presented, and captured into
    // pictures of its size: together they keep to a view's budget, and a
    // size with no pixels could show and capture nothing.
    if (!graphics::AcceptViewSize(width, height))
        return kViewSizeRefused;
    UseViewSize({width, height});
    return PlaceWindow({});
}

void CMainWindow::SetScale(float scale)
{
    IFennIni2* ini = GetIni();
    const WindowHandle window = m_window.GetHandle();
    if (!ini || !window)
        return;
    // Filled in before anything changes, because OnResize below overwrites m_clientSize with the
    // new base size. In full screen PlaceWindow passes over these values.
    SPlaceRequest keep;
    keep.useGivenSize = true;
    keep.size = m_clientSize;
    keep.useGivenPosition = true;
    SRect rect;
    if (GetWindowRect(window, rect))
        keep.position = {rect.left, rect.top};

    const bool released = BeginDeviceChange();
    // The display mode was chosen for the old view size, so it is given back here and chosen anew
    // by ChangeDisplayMode once m_viewSize has changed.
    if (m_fullScreen && !m_displaySetting.Restore())
        usernotice::Error(kScaleFailed);
    m_setting.SetScale(scale);
    ComputeBaseSize(*ini);
    // Drawing is off during the device change, so unless the view follows the window this only
    // notes the size. PlaceWindow then reads the window's real client size back in.
    OnResize(m_baseSize);
    UseViewSize(m_baseSize);
    if (m_fullScreen) {
        if (ChangeDisplayMode())
            UseFullScreenStyles(true);
        else
            usernotice::Error(kScaleFailed);
    }
    // The window keeps its size; only the view changes.
    PlaceWindow(keep);
    EndDeviceChange(released);
}

void CMainWindow::SetViewFollowsWindow(bool on)
{
    if (on == m_viewFollowsWindow)
        return;
    // Changed before anything is resized: switched on, the resize below already counts for the
    // view; switched off, the resizes from leaving full screen leave the view alone.
    m_viewFollowsWindow = on;
    if (on) {
        SRect client;
        if (GetClientRect(m_window.GetHandle(), client)) {
            OnResize({client.Width(), client.Height()});
            // Needed besides OnResize, which returns early when the client size has not changed
            // and would then leave the old view size.
            UseViewSize({client.Width(), client.Height()});
        }
        return;
    }
    LeaveFullScreen();
    SetViewSize(m_baseSize.cx, m_baseSize.cy);
}

void CMainWindow::OnResize(const common::CSize& client)
{
    // A minimised window reports 0 by 0; the last real size is kept then. An unchanged size would
    // cost a rebuild of the device for nothing.
    if (client.cx <= 0 || client.cy <= 0 || client == m_clientSize)
        return;
    UseClientSize(client);
    if (m_viewFollowsWindow)
        UseViewSize(client);
    IGraphEngine* engine = GetEngineWithDevice();
    // While drawing is off, the new size is noted and the device is left alone, as EndDeviceChange
    // restores it later. A view that follows the window is the exception and goes on when there is
    // a device.
    if (!m_drawingEnabled && !(m_viewFollowsWindow && engine))
        return;
    // Without a device there is nothing to rebuild, so a frame is drawn at the new size instead.
    if (!engine) {
        DrawFrame();
        return;
    }
    // What the view built on the device goes with the device's resources,
    // also when the size comes back to the one it was built for.
    m_view.ReleaseResources();
    // UseClientSize has already given the engine its new back buffer size, so it is in place when
    // the device is restored. A failure is reported, and the new size stays in force.
    if (!engine->ReleaseDeviceResources())
        usernotice::Error(kResizeReleaseFailed);
    else if (!engine->RestoreDeviceResources())
        usernotice::Error(kResizeRestoreFailed);
}

void CMainWindow::UseWindowClientSize()
{
    // Taken as any size the window hears of, so that the device is rebuilt
    // for it where drawing goes on.
    SRect client;
    if (GetClientRect(m_window.GetHandle(), client))
        OnResize({client.Width(), client.Height()});
}

void CMainWindow::UseClientSize(const common::CSize& client)
{
    m_clientSize = client;
    m_view.SetOutputSize(client.cx, client.cy);
    // Only an engine that exists is told; a resize must not be what creates one.
    if (IGraphEngine* engine = m_view.GetExistingEngine())
        engine->SetBackBufferSize(client.cx, client.cy);
}

void CMainWindow::UseViewSize(const common::CSize& view)
{
    m_viewSize = view;
    m_view.SetViewSize(view.cx, view.cy);
}

// Borrowed. Null stands both for no engine and for an engine without a device.
IGraphEngine* CMainWindow::GetEngineWithDevice() const
{
    IGraphEngine* engine = m_view.GetExistingEngine();
    return engine && engine->HasDevice() ? engine : nullptr;
}

// True only when the device's resources were really released. The caller has to hand this result
// to EndDeviceChange, which restores only what was given up here.
bool CMainWindow::BeginDeviceChange()
{
    m_drawingEnabled = false;
    m_view.SetRebuilding(true);
    m_view.ReleaseResources();
    IGraphEngine* engine = GetEngineWithDevice();
    return engine && engine->ReleaseDeviceResources();
}

// When the device does not come back, the view stays marked as rebuilding and drawing stays off,
// so OnPaint fills the window with black.
bool CMainWindow::EndDeviceChange(bool released)
{
    if (released) {
        IGraphEngine* engine = m_view.GetExistingEngine();
        if (!engine || !engine->RestoreDeviceResources())
            return usernotice::Error(kDeviceRebuildFailed);
    }
    m_view.SetRebuilding(false);
    m_drawingEnabled = true;
    return true;
}

void CMainWindow::OnPaint(WindowHandle window)
{
    if (!m_view.IsFailed() && !m_view.IsRebuilding() && GetEngineWithDevice()) {
        // Drawing through the device does not clear the window's update region; left invalid, it
        // would bring one paint message after another.
        ValidateWindow(window);
        DrawFrame();
        return;
    }
    PaintWindowBlack(window);
}

bool CMainWindow::DrawFrame()
{
    std::int32_t presentMode = 0;
    m_setting.GetOption(CWindowSetting::kPresentMode, presentMode);
    const bool drawn = m_view.Draw(m_window.GetHandle(), m_instance, presentMode, IsDebugMode());
    m_heapReturn.AfterFrame();
    return drawn;
}

void CMainWindow::ReleaseGraphEngine()
{
    m_view.ReleaseGraphEngine();
}

// Gives up the device only. The engine itself stays with m_view until ReleaseGraphEngine.
void CMainWindow::ReleaseGraphResources()
{
    if (IGraphEngine* engine = m_view.GetExistingEngine())
        engine->ReleaseDevice();
}

bool CMainWindow::SaveScreenshot(const char* path, int x, int y, int width, int height)
{
    if (!path)
        return false;
    ISurface* surface = m_view.Capture(x, y, width, height);
    if (!surface)
        return false;
    const bool saved = SaveBitmapFile(path, *surface);
    // Capture hands over one reference, which is released whether or not the file could be
    // written.
    surface->Release();
    return saved;
}

void CMainWindow::OnActivate(WParam wParam, LParam lParam)
{
    const WindowHandle window = m_window.GetHandle();
    // The high word is not zero while the window is minimised; such a window does not count as
    // active even when it is activated.
    m_active = LoWord(wParam) != kWaInactive && HiWord(wParam) == 0;
    m_joystick.Get()->SetActive(m_active);
    if (m_active) {
        InvalidateWindow(window);
        UpdateHostWindow(window);
        // The sound is switched on here but not off on the way out: OnTimer does that once no
        // window of ours is active, so a dialog box does not silence the game.
        SetSoundApplicationActive(true);
        return;
    }
    // Another program took the screen: give it its mode back and keep out
    // of its way. Our own menu strip taking the focus is no such case.
    if (LoWord(wParam) == kWaInactive && m_fullScreen && IsOptionOn(CWindowSetting::kMinimiseWhenInactive) &&
        lParam == 0 && GetActiveWindow() == nullptr) {
        // m_fullScreen stays set while the window is minimised; this is how restoring it later
        // finds its way to ReopenFullScreen.
        m_displaySetting.Restore();
        ShowHostWindow(window, EShow::Minimize);
    }
    if (m_captureCount > 0) {
        m_captureCount = 0;
        ReleaseCapture();
    }
}

LResult CMainWindow::OnSysCommand(WindowHandle window, WParam wParam, LParam lParam)
{
    // The system uses the low four bits for itself, so they are masked off before comparing:
    // 0xF012 is treated as 0xF010.
    switch (wParam & 0xFFF0) {
    case command::ResetPlacement: ResetWindowPlacement(); return 0;
    case kScMinimize:
        if (m_fullScreen)
            m_displaySetting.Restore();
        return DefaultWindowProc(window, wm::SysCommand, wParam, lParam);
    case kScMaximize:
        if (!m_fullScreen) {
            if (IsWindowMinimized(window))
                ShowHostWindow(window, EShow::Restore);
            EnterFullScreen();
        } else if (IsWindowMinimized(window)) {
            ReopenFullScreen();
        }
        return 0;
    case kScScreenSave:
    case kScMonitorPower:
        // Returning without the default procedure keeps the screensaver or the monitor's power
        // saving from starting.
        if (m_screensaver.IsSuppressing())
            return 1;
        return DefaultWindowProc(window, wm::SysCommand, wParam, lParam);
    case kScRestore:
        // A windowed window is simply restored, a minimised full screen is opened again, and a
        // full screen that is showing is left for the windowed state.
        if (!m_fullScreen)
            ShowHostWindow(window, EShow::Restore);
        else if (IsWindowMinimized(window))
            ReopenFullScreen();
        else
            LeaveFullScreen();
        return 0;
    default: return DefaultWindowProc(window, wm::SysCommand, wParam, lParam);
    }
}

// Minimising gave the display its own mode back, so the mode is set again before the window shows.
// If that fails, the window is still restored first and then leaves full screen in the usual way.
void CMainWindow::ReopenFullScreen()
{
    const bool modeBack = ChangeDisplayMode();
    ShowHostWindow(m_window.GetHandle(), EShow::Restore);
    if (!modeBack)
        LeaveFullScreen();
}

void CMainWindow::OnChar(WParam byte)
{
    if (byte > 0xFF)
        return;
    // Control codes and 127 are dropped, everything else up to 255 is kept. Bytes arrive singly,
    // so a two-byte character such as 0x83 0x51 is handed on in two calls.
    if (byte >= 0x80 || (byte > 31 && byte != 127)) {
        const char text[2] = {static_cast<char>(byte), '\0'};
        m_inputString.AppendText(text);
    }
}

void CMainWindow::OnTimer()
{
    // The composition follows the picture when it moves in the client area.
    const common::CPoint origin = m_view.GetLetterboxOrigin();
    const common::CSize shown = m_view.GetShownSize();
    const bool empty = m_viewSize.cx < 1 || m_viewSize.cy < 1;
    // The factors lead from view to shown size: 1280 shown as 1600 gives 1.25. A view without
    // pixels uses 1.0, which avoids dividing by zero.
    m_inputString.SetViewTransform(origin.x, origin.y,
                                   empty ? 1.0f : static_cast<float>(shown.cx) / static_cast<float>(m_viewSize.cx),
                                   empty ? 1.0f : static_cast<float>(shown.cy) / static_cast<float>(m_viewSize.cy));
    m_screensaver.Update();
    // Sound that must not play in the background goes quiet once another
    // program has the focus.
    if (!IsActive())
        SetSoundApplicationActive(false);
    const WindowHandle window = m_window.GetHandle();
    int x = 0;
    int y = 0;
    // A cursor resting on the top row sends no more move messages, so the timer keeps asking;
    // otherwise the waiting time in WatchTopRow would never be seen to end.
    if (m_fullScreen && GetCursorScreenPos(x, y) && ScreenToClient(window, x, y))
        WatchTopRow(y);
}

// Narrower than IsActive: another window of ours having the focus does not count.
bool CMainWindow::IsForeground() const
{
    // A host that tells of no focused window leaves it to our own
    // activation state.
    const WindowHandle active = GetActiveWindow();
    return active ? active == m_window.GetHandle() : m_active;
}

// Opens the menu strip when the cursor has stayed on the top row of a full screen window for
// kTopRowDelayMs. The first call on row 0 starts the clock, later ones compare with it, and any
// other row starts the wait over.
void CMainWindow::WatchTopRow(int clientY)
{
    if (!m_fullScreen || !IsForeground())
        return;
    if (clientY != 0) {
        m_topRowArmed = false;
        return;
    }
    // The difference is unsigned and so stays right when the tick counter wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ms.
    const std::uint32_t now = GetTickCount32();
    if (!m_topRowArmed) {
        m_topRowArmed = true;
        m_topRowSince = now;
    } else if (now - m_topRowSince >= kTopRowDelayMs) {
        m_fullScreenMenu.Show(m_window.GetHandle(), m_mainMenu);
    }
}

} // namespace mainwindow
