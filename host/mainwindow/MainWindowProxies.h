#pragma once

#include "foundation/host/WindowServices.h"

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
// and smaller deltas add up across messages.
class CMouseWheel : public IMouseWheel {
public:
    void AddDelta(int delta);
    void Reset() override;
    int GetForwardCount() override { return m_forward; }
    int GetBackwardCount() override { return m_backward; }

private:
    int m_accumulated = 0;
    int m_forward = 0;
    int m_backward = 0;
};

} // namespace mainwindow
