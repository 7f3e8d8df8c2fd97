#pragma once

#include "platform/SoundBuffer.h"
#include "platform/SoundMixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// A sound output: one mixer whose buffers are made here. The backends
// differ only in who drives the mixer's clock.
class CSoundDevice {
public:
    CSoundDevice();
    virtual ~CSoundDevice();
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    // A silent, stopped buffer of size bytes; null for a format the mixer
    // cannot play or a size of 0.
    std::unique_ptr<CSoundBuffer> CreateBuffer(const SPcmFormat& format, std::uint32_t size);
    // The output's own format: only the mixer's, 44100 Hz 16-bit stereo.
    bool SetPrimaryFormat(const SPcmFormat& format);

    CSoundMixer& GetMixer() { return *m_mixer; }

protected:
    std::shared_ptr<CSoundMixer> m_mixer;
};

// A device whose clock is its caller: nothing is heard, and each Advance
// mixes the next frames and hands them over.
class CVirtualSoundDevice : public CSoundDevice {
public:
    // The next frames of output, two samples (left, right) each.
    std::vector<std::int16_t> Advance(int frames);
    // Waits until the threads that watch the buffers of the last Advance
    // have looked at them twice (see CSoundMixer::WaitForQueries).
    bool Settle(std::uint32_t timeoutMs);
    void SetLost(bool lost) { m_mixer->SetLost(lost); }
};

// The SDL audio device, whose callback pulls the mixer; null when SDL opens
// no device (the reason is in SDL_GetError).
std::shared_ptr<CSoundDevice> OpenSdlSoundDevice();

// The engine's device: the one UseSoundDevice put in place, else a virtual
// one when MEREL_AUDIO is "virtual", else SDL's. Null when none opens.
std::shared_ptr<CSoundDevice> OpenSoundDevice();
// Tests hand their own device to the engine; null restores the choice above.
void UseSoundDevice(std::shared_ptr<CSoundDevice> device);

} // namespace platform
