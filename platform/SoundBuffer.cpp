/*
 * Keeps a ring of PCM bytes together with the cursor, step and gain the mixer reads while it
 * plays. The constructor registers the buffer with the shared mixer and the destructor takes it
 * out again. In between, the methods here change playing state under the mixer's own mutex, so a
 * change lands between two mixes. Status and cursor queries are counted for the mixer's wait
 * functions.
 */
#include "platform/SoundBuffer.h"

#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

CSoundBuffer::CSoundBuffer(std::shared_ptr<CSoundMixer> mixer, const SPcmFormat& format, std::uint32_t size)
    : m_mixer(std::move(mixer)), m_format(format),
      m_frames(format.GetBlockAlign() > 0 ? size / static_cast<std::uint32_t>(format.GetBlockAlign()) : 0),
      // 8-bit samples are silent at their middle value.
      m_data(size, format.bitsPerSample == 8 ? 0x80 : 0),
      m_step((static_cast<std::uint64_t>(format.samplesPerSecond) << 32) / kMixRate)
{
    m_mixer->Add(this);
}

CSoundBuffer::~CSoundBuffer()
{
    // Waits for a running Mix to finish, so the mixer holds no pointer to the members destroyed
    // next.
    m_mixer->Remove(this);
}

bool CSoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, SLockedRange& range, bool fromWriteCursor)
{
    range = {};
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    const auto size = GetSize();
    // An empty buffer fails here for any bytes, which keeps the modulo below from dividing by 0.
    if (m_mixer->m_lost || bytes == 0 || bytes > size)
        return false;
    if (fromWriteCursor) {
        const std::uint32_t play = m_frames ? static_cast<std::uint32_t>((m_position >> 32) % m_frames) : 0;
        // With 4000 bytes of 16-bit stereo at 44100 Hz, play frame 900 and a read-ahead of 441
        // give 3600 + 1764 = 5364, which wraps to 1364.
        offset = (play * static_cast<std::uint32_t>(m_format.GetBlockAlign()) +
                  (m_playing ? m_mixer->GetReadAheadBytes(*this) : 0)) % size;
    }
    if (offset >= size)
        return false;
    range.part1 = m_data.data() + offset;
    range.size1 = std::min(bytes, size - offset);
    if (range.size1 < bytes) {
        range.part2 = m_data.data();
        range.size2 = bytes - range.size1;
    }
    return true;
}

bool CSoundBuffer::Unlock(const SLockedRange&)
{
    // Taking the mixer's lock is what hands the written bytes over to it.
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    return !m_mixer->m_lost;
}

bool CSoundBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    if (m_mixer->m_lost)
        return false;
    // Only a real start takes the snapshot; Play on a playing buffer just changes looping.
    if (!m_playing)
        m_pollsAtStart = m_polls;
    m_playing = true;
    m_looping = looping;
    m_mixer->m_queried.notify_all();
    return true;
}

bool CSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    if (m_playing) {
        m_playing = false;
        // Runs on the caller's thread with the mutex held; a callback that locks it again would
        // deadlock.
        if (m_notify)
            m_notify();
        m_mixer->m_queried.notify_all();
    }
    return true;
}

bool CSoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    m_mixer->CountQuery(*this);
    const std::uint32_t size = GetSize();
    // The modulo matters when a partial block ends the data: position 9 of 10 bytes sets frame 2
    // of 2, reported as 0.
    const std::uint32_t playBytes =
        m_frames ? static_cast<std::uint32_t>((m_position >> 32) % m_frames) * m_format.GetBlockAlign() : 0;
    if (play)
        *play = playBytes;
    if (write)
        *write = size && m_playing ? (playBytes + m_mixer->GetReadAheadBytes(*this)) % size : playBytes;
    return true;
}

bool CSoundBuffer::SetCurrentPosition(std::uint32_t position)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    if (position >= GetSize() && position != 0)
        return false;
    const auto block = static_cast<std::uint32_t>(m_format.GetBlockAlign());
    m_position = static_cast<std::uint64_t>(block ? position / block : 0) << 32;
    return true;
}

bool CSoundBuffer::SetVolume(int hundredthsOfDecibel)
{
    const int volume = std::clamp(hundredthsOfDecibel, kVolumeSilent, kVolumeMax);
    // -2000 gives 0.1, a gain of 6554. The power is computed before locking, so the mixer does not
    // wait for it.
    const auto gain = volume <= kVolumeSilent
                          ? 0
                          : static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    m_volume = volume;
    m_gain = std::min(gain, 65536);
    return true;
}

int CSoundBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    return m_volume;
}

bool CSoundBuffer::GetStatus(bool& playing, bool& looping)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    // Counted even while lost, when the outputs stay untouched.
    m_mixer->CountQuery(*this);
    if (m_mixer->m_lost)
        return false;
    playing = m_playing;
    looping = m_looping;
    return true;
}

void CSoundBuffer::SetStopNotification(std::function<void()> notify)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_lock);
    m_notify = std::move(notify);
}

} // namespace platform
