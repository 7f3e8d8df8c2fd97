/*
 * Mixes the playing buffers into 16-bit stereo and lets other threads wait until those buffers
 * have been looked at. Mix walks the registered buffers under one mutex; MixBuffer splits each
 * one's share into runs that stop at the buffer's end, and MixRun picks a direct or an
 * interpolating loop for each run. The loops add into 32-bit sums, which Mix clamps at the end.
 * Mix also records each played buffer's query count, and WaitForQueries compares later counts with
 * that record.
 */
#include "platform/SoundMixer.h"

#include "platform/SoundBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t kOneFrame = std::uint64_t{1} << 32;

// Brings both sample widths to the 16-bit scale: byte 0 becomes -32768, 128 becomes 0 and 255
// becomes 32512. In 16-bit stereo, frame 3, channel 1 is index 7, read from bytes 14 and 15.
template <int Bits, int Channels>
inline std::int32_t SampleAt(const std::uint8_t* data, std::uint32_t frame, int channel)
{
    const std::uint32_t index = frame * Channels + channel;
    if constexpr (Bits == 8) {
        return (static_cast<std::int32_t>(data[index]) - 128) * 256;
    } else {
        std::int16_t value;
        std::memcpy(&value, data + index * 2, sizeof value);
        return value;
    }
}

// Frames at the mixer's own rate: no interpolation, and simple enough loops
// for the compiler to vectorise.
template <int Bits, int Channels>
void MixDirect(const std::uint8_t* data, std::uint32_t first, std::int32_t* sum, int frames, std::int32_t gain)
{
    // No bounds are checked here: MixBuffer has already cut the run at the buffer's end.
    if constexpr (Bits == 16) {
        const std::uint8_t* bytes = data + std::size_t{first} * Channels * 2;
        if constexpr (Channels == 2) {
            for (int i = 0; i < frames * 2; ++i) {
                std::int16_t s;
                std::memcpy(&s, bytes + i * 2, sizeof s);
                // Gain is at most 65536, so the extreme product, -32768 * 65536, is exactly -2^31
                // and still fits 32 bits.
                sum[i] += (s * gain) >> 16;
            }
        } else {
            for (int i = 0; i < frames; ++i) {
                std::int16_t s;
                std::memcpy(&s, bytes + i * 2, sizeof s);
                // A mono sample goes to both output channels at full level.
                const std::int32_t v = (s * gain) >> 16;
                sum[i * 2] += v;
                sum[i * 2 + 1] += v;
            }
        }
    } else {
        const std::uint8_t* bytes = data + std::size_t{first} * Channels;
        for (int i = 0; i < frames; ++i) {
            const std::int32_t left = ((bytes[i * Channels] - 128) * 256 * gain) >> 16;
            const std::int32_t right =
                Channels == 2 ? ((bytes[i * Channels + 1] - 128) * 256 * gain) >> 16 : left;
            sum[i * 2] += left;
            sum[i * 2 + 1] += right;
        }
    }
}

// Frames of another rate, read at position (32.32 frames) by linear
// interpolation between a frame and the next; the frame after the last is
// the first for a looping buffer, else the last again.
template <int Bits, int Channels>
void MixInterpolated(const std::uint8_t* data, std::uint32_t frameCount, bool looping, std::uint64_t& position,
                     std::uint64_t step, std::int32_t* sum, int frames, std::int32_t gain)
{
    std::uint64_t p = position;
    for (int i = 0; i < frames; ++i) {
        const auto frame = static_cast<std::uint32_t>(p >> 32);
        const std::uint32_t next = frame + 1 < frameCount ? frame + 1 : (looping ? 0 : frame);
        // The top 15 bits of the fraction. With 15, the largest product below, 65535 * 32767,
        // still fits in 32 bits; 16 would overflow. At position 2.5 the fraction is 16384, so
        // samples 100 and 200 give 150.
        const auto fraction = static_cast<std::int32_t>((p >> 17) & 0x7FFF);
        std::int32_t values[2];
        for (int c = 0; c < Channels; ++c) {
            const std::int32_t a = SampleAt<Bits, Channels>(data, frame, c);
            const std::int32_t b = SampleAt<Bits, Channels>(data, next, c);
            values[c] = ((a + (((b - a) * fraction) >> 15)) * gain) >> 16;
        }
        sum[i * 2] += values[0];
        // For mono, index 0 again, so both sides get the same value.
        sum[i * 2 + 1] += values[Channels - 1];
        p += step;
    }
    position = p;
}

template <int Bits, int Channels>
void MixRun(const std::uint8_t* data, std::uint32_t frameCount, bool looping,
            std::uint64_t& position, std::uint64_t step, std::int32_t* sum, int frames, std::int32_t gain)
{
    // At this rate the position stays on whole frames, since seeks, steps and loop wraps are all
    // whole, so dropping the low 32 bits loses nothing.
    if (step == kOneFrame) {
        MixDirect<Bits, Channels>(data, static_cast<std::uint32_t>(position >> 32), sum, frames, gain);
        position += static_cast<std::uint64_t>(frames) << 32;
    } else {
        MixInterpolated<Bits, Channels>(data, frameCount, looping, position, step, sum, frames, gain);
    }
}

} // namespace

void CSoundMixer::Mix(std::int16_t* out, int frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Cleared before the early returns, so after an empty or lost mix WaitForQueries has nothing
    // to wait for.
    m_watched.clear();
    if (frames <= 0)
        return;
    if (m_lost) {
        std::memset(out, 0, static_cast<std::size_t>(frames) * kMixChannels * sizeof(std::int16_t));
        return;
    }
    m_sum.assign(static_cast<std::size_t>(frames) * kMixChannels, 0);
    for (CSoundBuffer* buffer : m_buffers) {
        buffer->m_endedInMix = false;
        if (!buffer->m_playing)
            continue;
        MixBuffer(*buffer, m_sum.data(), frames);
        // A buffer that ended in this mix is recorded too, so its watcher gets time to notice the
        // stop.
        m_watched.emplace_back(buffer, buffer->m_polls);
    }
    // Clamping the finished sum rather than each addition keeps passing peaks intact: 30000 +
    // 10000 - 20000 gives 20000.
    for (std::size_t i = 0; i < m_sum.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(m_sum[i], -32768, 32767));
    // Notifications wait until the output is complete, but the mutex is still held while they run.
    for (const auto& [buffer, polls] : m_watched) {
        if (buffer->m_endedInMix && buffer->m_notify)
            buffer->m_notify();
    }
}

void CSoundMixer::MixBuffer(CSoundBuffer& buffer, std::int32_t* sum, int frames)
{
    const std::uint32_t frameCount = buffer.m_frames;
    // Without this, a looping buffer of no frames would never leave the loop below, as each run
    // would be 0 frames long.
    if (frameCount == 0) {
        buffer.m_playing = false;
        buffer.m_endedInMix = true;
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(frameCount) << 32;
    const std::uint64_t step = buffer.m_step;
    const std::uint8_t* data = buffer.m_data.data();
    const SPcmFormat& format = buffer.m_format;
    int done = 0;
    while (true) {
        // Tested before the output count, so a buffer whose last frame fills the output stops in
        // this mix, not the next.
        if (buffer.m_position >= end) {
            if (!buffer.m_looping) {
                // A buffer played once stops at its end, its cursor back at 0.
                buffer.m_playing = false;
                buffer.m_endedInMix = true;
                buffer.m_position = 0;
                return;
            }
            // Subtracting instead of zeroing keeps any overshoot, so the loop stays in time.
            buffer.m_position -= end;
        }
        if (done == frames)
            return;
        // Output frames until this buffer's end (or the end of the output).
        const std::uint64_t left = end - buffer.m_position;
        // Rounded up, so the run covers every position before the end. At frame 99 of 100 with a
        // step of 0.5, that is 2 output frames, at 99 and 99.5.
        const std::uint64_t untilEnd = (left + step - 1) / step;
        const int run = static_cast<int>(std::min<std::uint64_t>(untilEnd, static_cast<std::uint64_t>(frames - done)));
        std::int32_t* at = sum + static_cast<std::size_t>(done) * kMixChannels;
        const std::int32_t gain = buffer.m_gain;
        const bool looping = buffer.m_looping;
        // A reference, so MixRun moves the buffer's own cursor.
        std::uint64_t& p = buffer.m_position;
        if (format.bitsPerSample == 16 && format.channels == 2)
            MixRun<16, 2>(data, frameCount, looping, p, step, at, run, gain);
        else if (format.bitsPerSample == 16)
            MixRun<16, 1>(data, frameCount, looping, p, step, at, run, gain);
        else if (format.channels == 2)
            MixRun<8, 2>(data, frameCount, looping, p, step, at, run, gain);
        else
            MixRun<8, 1>(data, frameCount, looping, p, step, at, run, gain);
        done += run;
    }
}

void CSoundMixer::SetReadAhead(int frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A negative value would turn huge in the unsigned arithmetic of GetReadAheadBytes.
    m_readAhead = std::max(frames, 0);
}

int CSoundMixer::GetReadAhead()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_readAhead;
}

void CSoundMixer::SetLost(bool lost)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Playing flags and cursors are kept, so buffers go on from the same place once the device is
    // back.
    m_lost = lost;
}

bool CSoundMixer::IsLost()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lost;
}

bool CSoundMixer::WaitForQueries(int count, std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_queried.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, count] {
        return std::all_of(m_watched.begin(), m_watched.end(), [count](const auto& watched) {
            // A buffer recorded at 7 queries with a count of 2 is done at 9. The wait releases the
            // mutex, which lets the queries through.
            return watched.second == 0 || watched.first->m_polls >= watched.second + static_cast<std::uint64_t>(count);
        });
    });
}

bool CSoundMixer::WaitForPlaying(int count, int watched, std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_queried.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, count, watched] {
        int playing = 0;
        int queried = 0;
        for (const CSoundBuffer* buffer : m_buffers) {
            if (!buffer->m_playing)
                continue;
            ++playing;
            // Queries from before the latest start do not count, as Play took a snapshot of the
            // total.
            if (buffer->m_polls > buffer->m_pollsAtStart)
                ++queried;
        }
        return playing == count && queried >= watched;
    });
}

void CSoundMixer::WatchPlaying()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces the record of the last Mix, so the next WaitForQueries counts from now.
    m_watched.clear();
    for (CSoundBuffer* buffer : m_buffers) {
        if (buffer->m_playing)
            m_watched.emplace_back(buffer, buffer->m_polls);
    }
}

void CSoundMixer::Add(CSoundBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffers.push_back(buffer);
}

void CSoundMixer::Remove(CSoundBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_buffers, buffer);
    // A waiter would otherwise read a destroyed buffer. The wake-up follows because removal alone
    // can fulfil a wait.
    std::erase_if(m_watched, [buffer](const auto& watched) { return watched.first == buffer; });
    m_queried.notify_all();
}

void CSoundMixer::CountQuery(CSoundBuffer& buffer)
{
    ++buffer.m_polls;
    m_queried.notify_all();
}

std::uint32_t CSoundMixer::GetReadAheadBytes(const CSoundBuffer& buffer) const
{
    // Rounded up to whole frames: 441 output frames are 220.5 at 22050 Hz, so 221, or 442 bytes in
    // 16-bit mono. The result may exceed the buffer's size; callers wrap it and hold the mutex.
    const std::uint64_t frames =
        (static_cast<std::uint64_t>(m_readAhead) * buffer.m_format.samplesPerSecond + kMixRate - 1) / kMixRate;
    return static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(buffer.m_format.GetBlockAlign());
}

} // namespace platform
