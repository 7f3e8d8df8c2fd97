#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/InputServices.h"
#include "foundation/host/WindowServices.h"
#include "platform/WindowHandle.h"

#include <array>
#include <memory>
#include <vector>

struct _SDL_GameController;

namespace ibis {

class CMouseCursor;

// One game controller and what its last poll read.
class CJoystickDevice {
public:
    static constexpr int kStateCount = 37;
    static constexpr int kButtonCount = 32;

    // Takes over the opened controller.
    explicit CJoystickDevice(_SDL_GameController* controller);
    ~CJoystickDevice();
    CJoystickDevice(const CJoystickDevice&) = delete;
    CJoystickDevice& operator=(const CJoystickDevice&) = delete;

    // A device that cannot be read reads as all released; its axes keep
    // their last reading. True when the state shows the player at work.
    bool Poll(bool acquired);

    bool IsDown(int index) const;
    float GetAxis(int axis) const;

private:
    bool ShowsActivity() const;

    _SDL_GameController* m_controller;
    std::array<int, kStateCount> m_state{};
    // X, Y, Z and Z rotation.
    std::array<float, 4> m_axes{};
};

// The joysticks and joypads of the main window, used only when the start
// ini asks for them. They are read only while the window is active, as a
// device bound to the foreground window is.
class CJoystick : public common::SuicideRefCounter<IJoystick> {
public:
    CJoystick();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Opens every attached game controller. Disabled: nothing, true.
    bool Initialize(platform::WindowHandle window, void* instance);
    void ReleaseDevices();
    // The window's activation acquires or releases the devices.
    void SetActive(bool active) { m_acquired = active; }
    // Told when a poll shows a device in use; null for none.
    void SetMouseCursor(CMouseCursor* cursor) { m_cursor = cursor; }
    // Enabled whenever a poll shows a device in use, so that playing with
    // a pad keeps the screen saver away; null for none.
    void SetScreensaverGuard(IDisableScreensaver* guard) { m_screensaverGuard = guard; }

    bool Update() override;
    int GetDeviceCount() override { return static_cast<int>(m_devices.size()); }
    bool IsButtonDown(int device, int button) override;
    float GetAxis(int device, int axis) override;

protected:
    ~CJoystick() override;

private:
    const CJoystickDevice* Device(int device) const;

    bool m_enabled = false;
    bool m_started = false;
    bool m_acquired = false;
    std::vector<std::unique_ptr<CJoystickDevice>> m_devices;
    CMouseCursor* m_cursor = nullptr;
    IDisableScreensaver* m_screensaverGuard = nullptr;
};

} // namespace ibis
