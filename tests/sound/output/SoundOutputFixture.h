#pragma once

#include "sound/SoundDataWav.h"
#include "sound/output/DirectSound.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/SoundClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace soundtest {

// Waits (for real) until done() holds; false after two seconds.
template <class Done>
bool WaitUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A device object on the virtual clock with one buffer of its own.
class SoundOutput : public testing::Test {
protected:
    explicit SoundOutput(bool streaming) : m_streaming(streaming) {}

    void SetUp() override
    {
        // Any window will do: the device only needs one to exist.
        m_system.mainWindowHandle = reinterpret_cast<platform::WindowHandle>(&m_system);
        m_factory = zure::CreateSoundBufferFactory();
        ASSERT_NE(m_factory, nullptr);
        ASSERT_NE(m_factory->GetDevice(), nullptr);
        m_buffer = m_factory->CreateBuffer(m_streaming);
    }

    void TearDown() override
    {
        if (m_buffer)
            m_buffer->Release();
        if (m_factory)
            m_factory->Release();
    }

    bool Load(const audio::SPcm& pcm, const audio::SLoop* loop = nullptr)
    {
        zure::CSoundDataWav* data = OpenWav(audio::MakeWav(pcm, loop));
        auto* format = new zure::CWaveFormat;
        const bool loaded = data && data->GetWaveFormat(format) && m_buffer->Load(data, format);
        if (data)
            data->Release();
        format->Release();
        return loaded;
    }

    // Starts the buffer and waits until the device plays it beside its own
    // silent buffer.
    void Play()
    {
        ASSERT_TRUE(m_buffer->Play());
        ASSERT_TRUE(m_clock.WaitForPlaying(2));
    }

    bool WaitUntilStopped()
    {
        return WaitUntil([this] { return !m_buffer->IsPlaying(); });
    }

    testsupport::CFakeMainSystem m_system;
    testsupport::CSoundClock m_clock{m_system};
    zure::CDirectSound* m_factory = nullptr;
    zure::ISoundBuffer* m_buffer = nullptr;

private:
    bool m_streaming;
};

// The frames first, first + 1, ..., last.
inline std::vector<int> FrameRun(int first, int last)
{
    std::vector<int> frames;
    for (int f = first; f <= last; ++f)
        frames.push_back(f);
    return frames;
}

inline std::vector<int> Silence(int frames)
{
    return std::vector<int>(static_cast<std::size_t>(frames), -1);
}

inline std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace soundtest
