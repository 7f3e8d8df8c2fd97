/*
 * Opens the output device and hands it, together with the timer and a shared error flag, to the
 * buffers it makes. The factory function looks up both host services before it makes the object,
 * and runs Initialize at once so that later buffers receive the device and the timer. The step
 * buffer is started only when a device was opened.
 */
#include "sound/output/DirectSound.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"
#include "foundation/host/WindowServices.h"
#include "foundation/usernotice/UserNotice.h"
#include "platform/SoundDevice.h"
#include "sound/output/DirectMusicBuffer.h"
#include "sound/output/DirectSoundBuffer.h"
#include "sound/output/SoundMessages.h"

namespace zure {

CDirectSound::CDirectSound() = default;

CDirectSound::~CDirectSound()
{
    ReleaseDevice();
}

void CDirectSound::ReleaseDevice()
{
    // The step buffer lets go first, while the device is still held here. Buffers made earlier
    // share the device, so it lives on until the last holder drops it.
    m_stepBuffer.Release();
    m_device.reset();
}

bool CDirectSound::Initialize(platform::WindowHandle window, ITimer* timer)
{
    ReleaseDevice();
    OpenDevice(window);
    m_timer = timer;
    if (m_device) {
        m_stepBuffer.SetDevice(m_device);
        if (m_stepBuffer.Create())
            m_stepBuffer.Play();
    }
    return true;
}

bool CDirectSound::OpenDevice(platform::WindowHandle window)
{
    m_device.reset();
    if (!window)
        return false;
    m_device = platform::OpenSoundDevice();
    if (!m_device) {
        if (!m_deviceErrorShown.exchange(true))
            usernotice::Error(messages::kDeviceInitFailed);
        return false;
    }
    // A refused format is only logged: the device stays in use.
    if (!m_device->SetPrimaryFormat({2, 44100, 16}))
        WriteDebugLog(messages::kPrimaryBufferFailed);
    return true;
}

ISoundBuffer* CDirectSound::CreateBuffer(bool streaming)
{
    if (streaming)
        return new CDirectMusicBuffer(m_device, m_timer, &m_bufferErrorShown);
    return new CDirectSoundBuffer(m_device, m_timer, &m_bufferErrorShown);
}

CDirectSound* CreateSoundBufferFactory()
{
    auto* timer = host::QueryMainSystem<ITimer>(IID_ITimer);
    auto* window = host::QueryMainSystem<IMainWindow>(IID_IMainWindow);
    if (!timer || !window)
        return nullptr;
    auto* factory = new CDirectSound;
    factory->Initialize(window->GetWindowHandle(), timer);
    return factory;
}

} // namespace zure
