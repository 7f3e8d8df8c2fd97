#pragma once

#include "platform/Menu.h"
#include "platform/WindowMessages.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace win32only {

// Receives every message of the window it is set on.
class CWindowCallback {
public:
    virtual platform::LResult OnMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam) = 0;

protected:
    ~CWindowCallback() = default;
};

// Position or size left to the system.
inline constexpr int kUseDefault = INT_MIN;
// Caption, system menu, sizing border, minimise and maximise boxes.
inline constexpr std::uint32_t kStyleOverlappedWindow = 0x00CF0000;
// Shown as soon as it is made.
inline constexpr std::uint32_t kStyleVisible = 0x10000000;

// What a window is made from; the owner fills it in before Create.
struct SWindowParams {
    platform::WindowHandle window = nullptr; // null until created and again after WM_DESTROY
    bool registered = false;                 // this block registered its class
    std::string className;
    std::string title;
    void* instance = nullptr;
    std::uint32_t exStyle = 0;
    std::uint32_t style = kStyleOverlappedWindow;
    int x = kUseDefault;
    int y = kUseDefault;
    int width = kUseDefault;
    int height = kUseDefault;
    platform::WindowHandle parent = nullptr;
    platform::MenuHandle menu = nullptr;
    CWindowCallback* callback = nullptr;
    bool openGl = false; // carries the graph engine's GL context
};

// A top-level window whose messages go to its callback. One class is
// registered per window; the window and its class go with this object.
class CWindow {
public:
    CWindow();
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    SWindowParams& Params() { return *m_params; }
    platform::WindowHandle GetHandle() const { return m_params->window; }

    // Destroys a window made before and gives up its class, then registers
    // the class and creates the window; on failure the class is given up
    // again.
    bool Create();

private:
    void Release();

    std::unique_ptr<SWindowParams> m_params;
};

} // namespace win32only
