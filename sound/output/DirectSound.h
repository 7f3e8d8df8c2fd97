#pragma once

#include "foundation/common/RefCounter.h"
#include "platform/WindowHandle.h"
#include "sound/output/NoizeStepBuf.h"
#include "sound/output/SoundBuffer.h"

#include <atomic>
#include <memory>

class ITimer;

namespace platform {
class CSoundDevice;
} // namespace platform

namespace zure {

// The output device and the maker of its buffers. Without a device (none
// could be opened) it still makes buffers, which then run on the clock and
// are not heard.
class CDirectSound : public common::SuicideRefCounter<ISoundBufferFactory> {
public:
    CDirectSound();
    ~CDirectSound() override;

    // Opens the device for the window and starts the silent step buffer.
    // Always true: a device that cannot be opened leaves the no-device mode.
    bool Initialize(platform::WindowHandle window, ITimer* timer);
    ISoundBuffer* CreateBuffer(bool streaming) override;

    // Null in the no-device mode.
    platform::CSoundDevice* GetDevice() const { return m_device.get(); }

private:
    bool OpenDevice(platform::WindowHandle window);
    void ReleaseDevice();

    // Each notice is shown once per device object. Buffers keep the address
    // of the second and set it from their own threads.
    std::atomic<bool> m_deviceErrorShown{false};
    std::atomic<bool> m_bufferErrorShown{false};
    std::shared_ptr<platform::CSoundDevice> m_device;
    ITimer* m_timer = nullptr;
    CNoizeStepBuf m_stepBuffer;
};

// The device object for the main window and the main system's timer; null
// when either service is missing.
CDirectSound* CreateSoundBufferFactory();

} // namespace zure
