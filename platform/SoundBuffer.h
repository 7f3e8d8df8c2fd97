#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CSoundMixer;

// The PCM layouts a buffer can hold: 8-bit unsigned or 16-bit signed
// little-endian samples, one or two channels, 22050 or 44100 frames a
// second.
struct SPcmFormat {
    int channels = 0;
    int samplesPerSecond = 0;
    int bitsPerSample = 0;

    int GetBlockAlign() const { return channels * bitsPerSample / 8; }
    bool IsMixable() const
    {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               (samplesPerSecond == 22050 || samplesPerSecond == 44100);
    }
};

// Volumes are hundredths of a decibel: 0 is the data as it is, -10000 and
// below silent; the mixer scales by 10^(volume / 2000).
inline constexpr int kVolumeMax = 0;
inline constexpr int kVolumeSilent = -10000;

// The two parts of a locked range: the second is the start of the buffer
// when the range runs past its end, else empty.
struct SLockedRange {
    std::uint8_t* part1 = nullptr;
    std::uint32_t size1 = 0;
    std::uint8_t* part2 = nullptr;
    std::uint32_t size2 = 0;
};

// One secondary buffer of the mixer: a ring of PCM bytes with a play
// cursor that the mixer moves, played once or looping. Callers write into
// it through Lock and Unlock; the mixer reads it on its own thread. Writing
// the bytes between the play and the write cursor races the mixer, as it
// would on any sound card.
class CSoundBuffer {
public:
    CSoundBuffer(std::shared_ptr<CSoundMixer> mixer, const SPcmFormat& format, std::uint32_t size);
    ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    // bytes from offset, or from the write cursor; false when the device is
    // lost, bytes is 0 or larger than the buffer, or offset is outside it.
    bool Lock(std::uint32_t offset, std::uint32_t bytes, SLockedRange& range, bool fromWriteCursor = false);
    // Publishes what was written to the mixer; false while the device is lost.
    bool Unlock(const SLockedRange& range);

    // Starts (or goes on) from the play cursor; a buffer that is not looping
    // stops by itself at its end.
    bool Play(bool looping);
    // Stops where the play cursor is.
    bool Stop();
    // Byte offsets; the write cursor leads the play cursor by what the mixer
    // has already taken for its next output.
    bool GetCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    // Moves the play cursor to a block boundary at or before position.
    bool SetCurrentPosition(std::uint32_t position);
    // Clamped into [kVolumeSilent, kVolumeMax].
    bool SetVolume(int hundredthsOfDecibel);
    int GetVolume() const;
    // Whether the buffer plays and loops; false while the device is lost.
    bool GetStatus(bool& playing, bool& looping);
    // Called on the mixer's thread whenever a playing buffer stops, at its
    // end or by Stop. Must not call back into the buffer.
    void SetStopNotification(std::function<void()> notify);

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_data.size()); }
    const SPcmFormat& GetFormat() const { return m_format; }

private:
    friend class CSoundMixer;

    std::shared_ptr<CSoundMixer> m_mixer;
    const SPcmFormat m_format;
    const std::uint32_t m_frames;
    std::vector<std::uint8_t> m_data;
    // Everything below belongs to the mixer's lock.
    std::uint64_t m_position = 0; // in frames, 32.32 fixed point
    std::uint64_t m_step = 0;     // frames of this buffer per output frame, 32.32
    bool m_playing = false;
    bool m_looping = false;
    bool m_endedInMix = false;    // stopped at its end during the last mix
    int m_volume = kVolumeMax;
    std::int32_t m_gain = 65536;  // 16.16 factor of the volume
    std::uint64_t m_polls = 0;    // status and cursor queries so far
    std::uint64_t m_pollsAtStart = 0; // m_polls when it last started playing
    std::function<void()> m_notify;
};

} // namespace platform
