#pragma once

#include "foundation/common/InterfacePtr.h"
#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/debuglog/FloodTeller.h"
#include "foundation/host/WindowServices.h"
#include "foundation/win32only/Accelerator.h"
#include "foundation/win32only/DisplaySetting.h"
#include "foundation/win32only/Timer.h"
#include "foundation/win32only/Window.h"
#include "host/ibis/Joystick.h"
#include "host/mainwindow/DebugPlugin.h"
#include "host/mainwindow/DebugPluginSetting.h"
#include "host/mainwindow/DisableScreensaver.h"
#include "host/mainwindow/FullScreenMenu.h"
#include "host/mainwindow/InputString.h"
#include "host/mainwindow/HeapReturn.h"
#include "host/mainwindow/MainView.h"
#include "host/mainwindow/MainWindowProxies.h"
#include "host/mainwindow/OpenWeb.h"
#include "host/mainwindow/WindowEventQueue.h"
#include "host/mainwindow/WindowSetting.h"
#include "platform/MessageLink.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class IFennIni2;
class IMainSystem;

namespace mainwindow {

// The one top-level window: its size comes from the fixed base resolution
// 1920 x 1080 and the scale, its procedure turns input into the engine's
// state and events, and its pump lets the script's main loop through one
// input change at a time.
class CMainWindow : public common::SuicideRefCounter<IMainWindow>, public win32only::CWindowCallback {
public:
    // The message that makes the window save its state and go away.
    static constexpr std::uint32_t kEndingMessage = 0x7FFF;
    static constexpr std::uintptr_t kTimerId = 1;
    static constexpr std::uint32_t kTimerPeriodMs = 200;

    explicit CMainWindow(void* instance);

    bool Initialize(IMainSystem* mainSystem) override;
    bool AttachInputDevices() override;
    void AddDebugMenuItems() override;
    void LoadDebugPlugins(bool buildMenu, bool startDebugger) override;
    bool SetTitle(const char* title) override;
    void SaveSystemFiles() override;
    // The view lets go of its resources and the engine.
    void ReleaseGraphEngine() override;
    // The engine's device goes; the engine stays.
    void ReleaseGraphResources() override;
    void CloseDebugPlugins() override;
    int GetExitCode() override { return m_exitCode; }
    void PrepareReload() override;
    bool PumpMessages() override;
    platform::WindowHandle GetWindowHandle() override { return m_window.GetHandle(); }
    bool ResetWindowPlacement() override;
    bool IsActive() override;
    int GetBaseWidth() override { return m_baseSize.cx; }
    int GetBaseHeight() override { return m_baseSize.cy; }
    int GetViewWidth() override { return m_viewSize.cx; }
    int GetViewHeight() override { return m_viewSize.cy; }
    int SetViewSize(int width, int height) override;
    void SetScale(float scale) override;
    float GetScale() override { return m_setting.GetScale(); }
    bool MoveWindowTo(int x, int y) override;
    int GetLeft() override;
    int GetTop() override;
    bool WasFullScreen() override { return m_setting.fullScreen; }
    bool IsFullScreen() override { return m_fullScreen; }
    // Full screen through the display setting: over the desktop when the
    // setting asks for no mode change, else on the smallest mode that holds
    // the view. Leaving restores the mode and places the window again.
    bool EnterFullScreen() override;
    bool LeaveFullScreen() override;
    void SetViewFollowsWindow(bool on) override;
    bool GetViewFollowsWindow() override { return m_viewFollowsWindow; }
    void* QueryInterface(const GUID& iid) override;
    bool DeleteWindowSetting() override;
    bool DrawFrame() override;
    bool SaveScreenshot(const char* path, int x, int y, int width, int height) override;

    platform::LResult OnMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                platform::LParam lParam) override;

    // For the proxies.
    bool IsPumpEnabled() const { return m_pumpEnabled; }
    bool HasActiveFlag() const { return m_active; }
    // Closes without asking and without telling the script.
    bool RequestShutdown();

    // The options behind IWindowSetting, with what a change sets off.
    bool SetWindowOption(int type, int value);
    bool GetWindowOption(int type, int& value) const;

    const common::CSize& GetClientSize() const { return m_clientSize; }
    const CMainView& GetMainView() const { return m_view; }
    CMainView& GetMainView() { return m_view; }
    const CFullScreenMenu& GetFullScreenMenu() const { return m_fullScreenMenu; }
    const CDebugPlugin& GetDebugPlugins() const { return m_debugPlugins; }
    // The debugger programs' link, open in debug mode under the process id.
    const platform::CMessageLink& GetMessageLink() const { return m_link; }
    // For the debug plug-ins (IDebugLink): the link's number, a record
    // sent to a program through it (also after the window is gone), and a
    // program's goodbye.
    std::uint32_t GetLinkNumber() const { return m_processId; }
    bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    void SayGoodbye(std::uint32_t program, std::uint32_t message);

    // How long the cursor rests on the top row in full screen before the
    // menu strip comes down.
    static constexpr std::uint32_t kTopRowDelayMs = 300;

    // The cursor in view coordinates, for the input proxies: reading gives
    // 0, 0 and false while the window is inactive; moving refuses a point
    // off the client area.
    bool GetViewCursorPos(int& x, int& y);
    // The wheel's notches by where they were turned, on the view or off it.
    void GetViewWheelTurns(std::vector<SWheelTurn>& turns);
    bool SetViewCursorPos(int x, int y);
    // For the mouse cursor's decisions (screen coordinates).
    bool ReadCursorScreenPos(common::CPoint& position);
    bool IsOverForegroundClient(const common::CPoint& position);
    void ShowSystemCursor(bool show);

    // Results of placing the window.
    enum EPlacement { Placed = 0, PlacedAtFallback = 1, LargerThanScreen = 2, NoWindow = 3 };
    struct SPlaceRequest {
        bool ignoreSaved = false;
        bool useGivenSize = false;
        common::CSize size;
        bool useGivenPosition = false;
        common::CPoint position;
        bool fallbackAttempt = false;
    };
    EPlacement PlaceWindow(const SPlaceRequest& request);

protected:
    ~CMainWindow() override;

private:
    void OnClose();
    void OnEnding();
    void OnResize(const common::CSize& client);
    void OnActivate(platform::WParam wParam, platform::LParam lParam);
    platform::LResult OnSysCommand(platform::WindowHandle window, platform::WParam wParam, platform::LParam lParam);
    void OnTimer();
    // Typed bytes go to the text input; control characters do not.
    void OnChar(platform::WParam byte);
    // The menu bar comes down once the cursor has rested on the top row.
    void WatchTopRow(int clientY);
    bool IsForeground() const;
    // Back from the taskbar to full screen on the changed mode, or windowed
    // when the mode cannot be had again.
    void ReopenFullScreen();
    // The full-screen state becomes what the window is, where its host
    // tells; with countWaiting, what it was last asked to be while the
    // window manager has not answered (platform::IsHostFullScreen).
    void FollowWindowFullScreen(bool countWaiting);
    void ToggleFullScreen();
    // False when full screen could not be asked for.
    bool UseFullScreenStyles(bool fullScreen);
    // Full screen was not had: windowed at the size the window kept, with
    // the error box; false.
    bool FallBackToWindowed(bool released);
    // The window manager did not answer the request for full screen in time.
    void OnFullScreenRefused();
    void GreyOutMissingManual();
    IFennIni2* GetIni() const;
    void ComputeBaseSize(IFennIni2& ini);
    void StorePlacement();
    bool ChangeDisplayMode();
    void UseDisplayMethodOfSetting();
    bool IsOptionOn(CWindowSetting::EOption option) const;
    void OnDestroy();
    void OnCommand(std::uint16_t id);
    void OnKeyDown(platform::WParam key);
    void UpdateMouseCursor();
    void OnKeyUp(platform::WParam key);
    void OnDropFiles(platform::WParam drop);
    void BackToTitle();
    void ShowVersion();
    // The screenshot command: the save dialog in the remembered folder, the
    // picture written in the chosen type, the outcome told in a box.
    void TakeScreenshot();
    bool WriteScreenshot(const std::string& path, int type);
    // The snapshot dialogs: the chosen name goes to the script with event
    // 5 (save) or 6 (load); no file is written here.
    void ChooseSnapshot(bool save);
    std::string GetSaveRoot() const;
    // The popup of the debug plug-ins at bar position 2, made anew.
    void AddDebugPluginMenu();
    // The debugger programs' messages 0x8A00 to 0x8A03 become event 8 for
    // the script, in debug mode; a text longer than the event queue holds
    // is refused with a line, before it is copied.
    void OnDebuggerMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
    void OpenMessageLink();
    // Closes it, telling how many records of which programs it held
    // untaken.
    void CloseMessageLink();
    // Sends the records together, logging each program dropped for not
    // answering in time.
    void SendToPrograms(std::span<platform::CMessageLink::SSend> sends);
    bool IsDebugMode() const;
    // One event for the script, whole.
    void PushEvent(std::vector<EventCell> cells);
    void AttachMouseCursor(ibis::CMouseCursor* cursor);
    // Saves the cursor's settings, shows the system cursor and lets go of
    // the cursor, which ends with the run.
    void DetachMouseCursor();
    bool IsInsideClient(const common::CPoint& screen);
    // The view point under a screen point, and whether it lies on the view;
    // false when the window cannot tell.
    bool ScreenToViewPos(const common::CPoint& screen, int& x, int& y, bool& inside);
    // The client size, also the view's output and the engine's back buffer.
    void UseClientSize(const common::CSize& client);
    // The client area the window really has, taken as WM_SIZE takes it.
    void UseWindowClientSize();
    // The view size, also the view's and the engine's.
    void UseViewSize(const common::CSize& view);
    // Drawing stops and the view lets go of its resources while the window
    // changes mode or size; the engine's device resources go too when it
    // has a device (the result says whether they did).
    bool BeginDeviceChange();
    // Brings released device resources back (false after the error box,
    // drawing staying off), then drawing resumes.
    bool EndDeviceChange(bool released);
    IGraphEngine* GetEngineWithDevice() const;
    void OnPaint(platform::WindowHandle window);

    void* m_instance;
    IMainSystem* m_mainSystem = nullptr;
    win32only::CWindow m_window;
    // After the window: the engine draws into it, so it goes first.
    CMainView m_view;
    // Gives back what the frames freed, now and then.
    CHeapReturn m_heapReturn;
    win32only::CTimer m_timer;
    win32only::CAccelerator m_accelerator;
    platform::MenuHandle m_mainMenu = nullptr;
    // Held by the bar once inserted there.
    platform::MenuHandle m_debugMenu = nullptr;
    CDebugPlugin m_debugPlugins;
    CDebugPluginSetting m_debugPluginSetting;
    bool m_debugPluginsMade = false;
    platform::CMessageLink m_link;
    debuglog::CFloodTeller m_refusedToolTexts{"mainwindow: ", " tool messages were refused for their texts"};
    std::uint32_t m_processId = 0;
    // The goodbyes said while the plug-ins are closed together, sent once
    // the last is closed.
    std::optional<std::vector<platform::CMessageLink::SSend>> m_goodbyes;

    int m_exitCode = 0;
    bool m_quitSeen = true;
    bool m_pumpEnabled = true;
    bool m_active = false;
    bool m_drawingEnabled = false;
    bool m_fullScreen = false;
    bool m_viewFollowsWindow = false;
    int m_captureCount = 0;
    // The close went ahead once without its confirmation, and said so.
    bool m_toldConfirmNotShown = false;
    bool m_topRowArmed = false;
    std::uint32_t m_topRowSince = 0;

    CWindowSetting m_setting;
    win32only::CDisplaySetting m_displaySetting;
    CFullScreenMenu m_fullScreenMenu;

    common::CSize m_baseSize;
    common::CSize m_fallbackSize;
    common::CSize m_viewSize;
    // The client size the window has; in full screen, the size it asks for.
    common::CSize m_clientSize;
    common::CSize m_fullScreenSize;

    CWinMsg<CMainWindow> m_winMsg{*this};
    CShutdown<CMainWindow> m_shutdown{*this};
    CWindowActiveState<CMainWindow> m_activeState{*this};
    CWindowSettingProxy<CMainWindow> m_settingProxy{*this};
    COpenWeb<CMainWindow> m_openWeb{*this};
    CDebugLinkProxy<CMainWindow> m_debugLink{*this};
    CMouseWheel m_mouseWheel;
    CInputDevice<CMainWindow> m_inputDevice{*this};
    CMouseCursorPos<CMainWindow> m_cursorPos{*this};
    CMouseCursorWindow<CMainWindow> m_cursorWindow{*this};
    CMouseCursorConfigProxy m_cursorConfig;
    CHideMouseCursorByGameProxy m_hideCursorByGame;
    CDisableScreensaver m_screensaver;
    CInputString m_inputString;

    common::CInterfacePtr<ibis::CJoystick> m_joystick;
    ibis::CMouseCursor* m_mouseCursor = nullptr;
};

} // namespace mainwindow
