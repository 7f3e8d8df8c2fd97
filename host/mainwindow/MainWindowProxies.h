#pragma once

#include "foundation/host/DebugServices.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/WindowServices.h"
#include "host/ibis/MouseCursor.h"

// The small services the main window hands out; each forwards to the window
// it is a member of and lives as long as it.
namespace mainwindow {

template <class TWindow>
class CWinMsg : public IWinMsg {
public:
    explicit CWinMsg(TWindow& window) : m_window(window) {}
    bool PumpMessages() override { return m_window.IsPumpEnabled() && m_window.PumpMessages(); }

private:
    TWindow& m_window;
};

template <class TWindow>
class CShutdown : public IShutdown {
public:
    explicit CShutdown(TWindow& window) : m_window(window) {}
    bool RequestShutdown() override { return m_window.RequestShutdown(); }

private:
    TWindow& m_window;
};

template <class TWindow>
class CDebugLinkProxy : public IDebugLink {
public:
    explicit CDebugLinkProxy(TWindow& window) : m_window(window) {}
    std::uint32_t GetLinkNumber() override { return m_window.GetLinkNumber(); }
    bool SendToProgram(std::uint32_t program, std::uint32_t message, std::uint32_t wParam,
                       std::uint32_t lParam) override
    {
        return m_window.SendToProgram(program, message, wParam, lParam);
    }
    void SayGoodbye(std::uint32_t program, std::uint32_t message) override { m_window.SayGoodbye(program, message); }

private:
    TWindow& m_window;
};

template <class TWindow>
class CWindowActiveState : public IWindowActiveState {
public:
    explicit CWindowActiveState(TWindow& window) : m_window(window) {}
    bool IsActive() override { return m_window.HasActiveFlag(); }

private:
    TWindow& m_window;
};

template <class TWindow>
class CWindowSettingProxy : public IWindowSetting {
public:
    explicit CWindowSettingProxy(TWindow& window) : m_window(window) {}
    bool Set(int type, int value) override { return m_window.SetWindowOption(type, value); }
    bool Get(int type, int& value) override { return m_window.GetWindowOption(type, value); }

private:
    TWindow& m_window;
};

// Notches counted from the wheel deltas the window receives; a notch is 120
// and smaller deltas add up across messages. The pointer's screen place
// goes with each delta, and the notches are kept by the place they were
// turned at, in order, until the counters are cleared: a frame that takes
// notches turned over two parts gives each its own. A script that never
// clears keeps the last kMaxTurns places, the older notches counted with
// the oldest of them.
class CMouseWheel : public IMouseWheel {
public:
    static constexpr std::size_t kMaxTurns = 64;

    void AddDelta(int delta, const common::CPoint& screen);
    void Reset() override;
    int GetForwardCount() override { return m_forward; }
    int GetBackwardCount() override { return m_backward; }
    // In screen coordinates.
    const std::vector<SWheelTurn>& GetTurns() const { return m_turns; }

private:
    int m_accumulated = 0;
    int m_forward = 0;
    int m_backward = 0;
    std::vector<SWheelTurn> m_turns;
};

template <class TWindow>
class CInputDevice : public IInputDevice {
public:
    explicit CInputDevice(TWindow& window) : m_window(window) {}
    bool GetCursorPos(int* x, int* y) override { return x && y && m_window.GetViewCursorPos(*x, *y); }
    void GetWheelTurns(std::vector<SWheelTurn>& turns) override { m_window.GetViewWheelTurns(turns); }

private:
    TWindow& m_window;
};

template <class TWindow>
class CMouseCursorPos : public IMouseCursorPos {
public:
    explicit CMouseCursorPos(TWindow& window) : m_window(window) {}
    bool SetCursorPos(int x, int y) override { return m_window.SetViewCursorPos(x, y); }

private:
    TWindow& m_window;
};

// What the input engine's mouse cursor asks of the window.
template <class TWindow>
class CMouseCursorWindow : public ibis::IMouseCursorWindow {
public:
    explicit CMouseCursorWindow(TWindow& window) : m_window(window) {}
    bool GetCursorScreenPos(common::CPoint& position) override { return m_window.ReadCursorScreenPos(position); }
    bool IsOverForegroundClient(const common::CPoint& position) override
    {
        return m_window.IsOverForegroundClient(position);
    }
    void ShowSystemCursor(bool show) override { m_window.ShowSystemCursor(show); }

private:
    TWindow& m_window;
};

// The two cursor proxies answer for the cursor attached for the run, and
// refuse while there is none.
class CMouseCursorConfigProxy : public IMouseCursorConfig {
public:
    void Attach(ibis::CMouseCursor* cursor) { m_cursor = cursor; }
    bool Set(int type, int value) override { return m_cursor && m_cursor->SetSetting(type, value); }
    bool Get(int type, int& value) override { return m_cursor && m_cursor->GetSetting(type, value); }

private:
    ibis::CMouseCursor* m_cursor = nullptr;
};

class CHideMouseCursorByGameProxy : public IHideMouseCursorByGame {
public:
    void Attach(ibis::CMouseCursor* cursor) { m_cursor = cursor; }
    void SetHidden(bool hidden) override
    {
        if (m_cursor)
            m_cursor->SetHiddenByGame(hidden);
    }
    bool IsHidden() override { return m_cursor && m_cursor->IsHiddenByGame(); }

private:
    ibis::CMouseCursor* m_cursor = nullptr;
};

} // namespace mainwindow
