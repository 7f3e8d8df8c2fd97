#include "platform/SoundDevice.h"

#include <SDL.h>

namespace platform {

namespace {

// SDL's audio device, converting from the mixer's format when the hardware
// wants another. The audio subsystem is initialised for as long as a device
// is open, so that each device uses the driver chosen when it opened.
class CSdlSoundDevice : public CSoundDevice {
public:
    ~CSdlSoundDevice() override
    {
        if (m_device != 0)
            SDL_CloseAudioDevice(m_device);
        if (m_initialised)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_initialised = true;
        SDL_AudioSpec wanted{};
        wanted.freq = kMixRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kMixChannels;
        wanted.samples = 1024;
        wanted.callback = &CSdlSoundDevice::Callback;
        wanted.userdata = m_mixer.get();
        SDL_AudioSpec obtained{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (m_device == 0)
            return false;
        // What SDL has taken for its next output cannot be written any more.
        m_mixer->SetReadAhead(obtained.samples);
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

private:
    static void SDLCALL Callback(void* mixer, Uint8* stream, int bytes)
    {
        static_cast<CSoundMixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                             bytes / static_cast<int>(kMixChannels * sizeof(std::int16_t)));
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_initialised = false;
};

} // namespace

std::shared_ptr<CSoundDevice> OpenSdlSoundDevice()
{
    auto device = std::make_shared<CSdlSoundDevice>();
    if (!device->Open())
        return nullptr;
    return device;
}

} // namespace platform
