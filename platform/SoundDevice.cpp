/*
 * Makes buffers on a device's mixer and decides which device the engine gets. A buffer shares
 * ownership of the mixer, so it can outlive its device. The virtual device runs the mixer by hand:
 * Advance mixes, then Settle waits for the watching threads to react.
 */
#include "platform/SoundDevice.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex g_chosenLock;
std::shared_ptr<CSoundDevice> g_chosen;

} // namespace

CSoundDevice::CSoundDevice() : m_mixer(std::make_shared<CSoundMixer>()) {}

CSoundDevice::~CSoundDevice() = default;

std::unique_ptr<CSoundBuffer> CSoundDevice::CreateBuffer(const SPcmFormat& format, std::uint32_t size)
{
    // Guarantees the buffer a block of 1, 2 or 4 bytes and a nonzero step, which the mixer divides
    // by.
    if (!format.IsMixable() || size == 0)
        return nullptr;
    return std::make_unique<CSoundBuffer>(m_mixer, format, size);
}

bool CSoundDevice::SetPrimaryFormat(const SPcmFormat& format)
{
    // Changes nothing; it just tells whether the format matches the fixed output.
    return format.channels == kMixChannels && format.samplesPerSecond == kMixRate && format.bitsPerSample == 16;
}

std::vector<std::int16_t> CVirtualSoundDevice::Advance(int frames)
{
    std::vector<std::int16_t> out(frames > 0 ? static_cast<std::size_t>(frames) * kMixChannels : 0);
    // Called for 0 or fewer frames too: Mix then writes nothing but still forgets the buffers
    // watched before.
    m_mixer->Mix(out.data(), frames);
    return out;
}

bool CVirtualSoundDevice::Settle(std::uint32_t timeoutMs)
{
    // When a thread asks a second time, it is done with the first answer.
    return m_mixer->WaitForQueries(2, timeoutMs);
}

std::shared_ptr<CSoundDevice> OpenSoundDevice()
{
    {
        // Held just for the look-up, not while a device is opened.
        std::lock_guard<std::mutex> lock(g_chosenLock);
        if (g_chosen)
            return g_chosen;
    }
    const char* choice = std::getenv("MEREL_AUDIO");
    if (choice && std::strcmp(choice, "virtual") == 0)
        return std::make_shared<CVirtualSoundDevice>();
    return OpenSdlSoundDevice();
}

void UseSoundDevice(std::shared_ptr<CSoundDevice> device)
{
    std::lock_guard<std::mutex> lock(g_chosenLock);
    g_chosen = std::move(device);
}

} // namespace platform
