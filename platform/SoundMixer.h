#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class CSoundBuffer;

// Output of the mixer: 44100 frames a second, 16-bit signed, stereo.
inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;

// The one software mixer behind every sound device. Each buffer that plays
// is read at its own rate (linear interpolation from 22050 Hz), scaled by
// its volume and summed in 32 bits; the sum is saturated to 16 bits once.
// Whoever drives the device's clock (the audio callback, or a test) calls
// Mix; buffers are changed by other threads under the same lock.
class CSoundMixer {
public:
    CSoundMixer() = default;
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    // Writes frames x 2 samples. Buffers that come to their end stop and
    // call their stop notification.
    void Mix(std::int16_t* out, int frames);

    // Frames of output the device takes ahead of what is heard; the write
    // cursor of a buffer leads its play cursor by this much.
    void SetReadAhead(int frames);
    int GetReadAhead();

    // While lost the mixer plays silence, moves no cursor, and buffers
    // refuse status queries and locks.
    void SetLost(bool lost);
    bool IsLost();

    // Waits until every buffer that played in the last Mix (or since
    // WatchPlaying) and that some thread watches has been queried (status or
    // cursor) count times more, so that its thread has seen what changed.
    // Buffers nobody ever queried are not waited for, so a buffer whose
    // thread has not yet queried it escapes the wait: WaitForPlaying first.
    // False on time-out.
    bool WaitForQueries(int count, std::uint32_t timeoutMs);
    void WatchPlaying();
    // Waits until exactly count buffers play and at least watched of them
    // have been queried since they last started, that is, until the threads
    // that watch them have taken them up. False on time-out.
    bool WaitForPlaying(int count, int watched, std::uint32_t timeoutMs);

private:
    friend class CSoundBuffer;

    void Add(CSoundBuffer* buffer);
    void Remove(CSoundBuffer* buffer);
    // Called with the lock held by the buffer's status and cursor queries.
    void CountQuery(CSoundBuffer& buffer);
    std::uint32_t GetReadAheadBytes(const CSoundBuffer& buffer) const;
    void MixBuffer(CSoundBuffer& buffer, std::int32_t* sum, int frames);

    std::mutex m_lock;
    // Signalled by every query and every change of a buffer's playing state.
    std::condition_variable m_queried;
    std::vector<CSoundBuffer*> m_buffers;
    std::vector<std::int32_t> m_sum;
    // Buffers to wait for after the last Mix, with their query counts then.
    std::vector<std::pair<CSoundBuffer*, std::uint64_t>> m_watched;
    int m_readAhead = 441;
    bool m_lost = false;
};

} // namespace platform
