/*
 * Checks the fade curves and the fades that zure::CSoundChannel runs on a sound buffer. A
 * recording buffer stands in for the device and a hand-moved timer for the clock, so a test
 * decides how far a fade has come. The fade itself runs on another thread: after moving the clock
 * a test polls until the expected volume shows up. The shared values are atomic for that reason.
 */
#include "sound/FadeCurve.h"
#include "sound/SoundChannel.h"
#include "sound/output/SoundBuffer.h"
#include "foundation/common/RefCounter.h"
#include "foundation/host/GameServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A buffer that records its volume and whether it was stopped.
class CRecordingBuffer : public common::SuicideRefCounter<zure::ISoundBuffer> {
public:
    // The overrides that only return a constant are there to satisfy the interface; the recorded
    // state is in Stop, Play and the volume.
    bool Load(ISoundData*, IWaveFormat*) override { return true; }
    bool Unload() override { return true; }
    bool Play() override { return playing = true; }
    bool Stop() override
    {
        stops.fetch_add(1);
        // Keeps the volume at the moment of the stop, since a later fade changes volume again.
        stoppedAtVolume = volume.load();
        playing = false;
        return true;
    }
    bool IsPlaying() override { return playing; }
    bool SetVolume(float value) override
    {
        volume = value;
        return true;
    }
    float GetVolume() override { return volume; }
    int GetPosition() override { return 0; }
    int GetLength() override { return 0; }
    bool SetLoopCount(int) override { return true; }
    int GetLoopCount() override { return 0; }
    bool SetLoopPoints(int, int) override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool IsPaused() override { return false; }
    bool Seek(int) override { return true; }

    std::atomic<float> volume{1.0f};
    std::atomic<float> stoppedAtVolume{-1.0f};
    std::atomic<int> stops{0};
    // The buffer counts as playing from the start, so a test need not call Play before a fade.
    std::atomic<bool> playing{true};
};

// Time stands still until a test adds to now, so a fade cannot move on by itself between two
// checks.
class CHandTimer : public ITimer {
public:
    std::uint32_t GetTime() override { return now; }
    std::atomic<std::uint32_t> now{1000};
};

// Polls every millisecond against the real clock, since the hand timer does not run. A condition
// that never comes true gives false after 2 seconds instead of hanging the test.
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

class SoundChannel : public testing::Test {
protected:
    SoundChannel() : m_buffer(new CRecordingBuffer)
    {
        m_buffer->AddRef(); // one for the channel, one for the test
        m_channel = std::make_unique<zure::CSoundChannel>(m_buffer, &m_timer, false);
        // Googletest allows one stderr capture at a time, so a test that reads the capture must
        // start a new one for the destructor to end.
        testing::internal::CaptureStderr();
    }
    ~SoundChannel() override
    {
        // The channel goes first, while the timer and the buffer it uses still exist.
        m_channel.reset();
        m_buffer->Release();
        testing::internal::GetCapturedStderr();
    }

    // Moves the clock and waits until the fade thread has set the volume
    // the curve gives there.
    bool WaitForVolume(float expected)
    {
        return WaitUntil([&] { return std::abs(m_buffer->volume.load() - expected) < 1e-6f; });
    }

    CHandTimer m_timer;
    CRecordingBuffer* m_buffer;
    std::unique_ptr<zure::CSoundChannel> m_channel;
};

TEST(FadeCurve, EachTypeAtAFewPoints)
{
    struct SCase {
        int type;
        float t;
        float value;
    };
    // The values fit t for type 0, 1 - (1 - t)^2 for type 2 and 1 - cos(90° * t) for type 4: at
    // 0.5 they give 0.5, 0.75 and 0.2928932. The unknown type 9 answers like type 0, and a t of -1
    // gives 0.
    const SCase cases[] = {
        {0, 0.25f, 0.25f},      {0, 0.5f, 0.5f},        {1, 0.5f, 0.0990210f}, {1, 0.9f, 0.3289407f},
        {2, 0.5f, 0.75f},       {2, 0.25f, 0.4375f},    {3, 0.5f, 0.9090909f}, {3, 0.25f, 0.6906790f},
        {4, 0.5f, 0.2928932f},  {4, 0.25f, 0.0761205f}, {5, 0.5f, 0.5f},       {5, 0.25f, 0.1464466f},
        {6, 0.5f, 0.2928932f},  {6, 0.75f, 0.5f},       {7, 0.04f, 0.01792f},  {7, 0.1f, 0.275f},
        {7, 0.5f, 0.9565290f},  {9, 0.3f, 0.3f},        {2, -1.0f, 0.0f},      {1, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(zure::GetFadeCurve(c.type, c.t), c.value, 2e-5f) << "type " << c.type << " at " << c.t;
}

TEST_F(SoundChannel, TimeZeroSetsTheVolumeAndStopsWithoutAThread)
{
    EXPECT_TRUE(m_channel->Fade(0.25f, 0, true, 0));
    // Everything is done when Fade returns, so the checks need no waiting.
    EXPECT_FALSE(m_channel->IsFading());
    EXPECT_FLOAT_EQ(m_buffer->volume, 0.25f);
    EXPECT_EQ(m_buffer->stops, 1);
    EXPECT_TRUE(m_channel->Fade(7.0f, 0, false, 0));
    EXPECT_FLOAT_EQ(m_buffer->volume, 1.0f) << "clamped";
}

TEST_F(SoundChannel, AFadeFollowsItsCurveByTheClockAndStopsAtItsEnd)
{
    m_buffer->volume = 1.0f;
    ASSERT_TRUE(m_channel->Fade(0.0f, 100, true, 2));
    EXPECT_TRUE(m_channel->IsFading());
    m_timer.now += 50;
    // Half the time on curve 2 is 0.75 of the way from 1 to 0, which leaves 0.25.
    EXPECT_TRUE(WaitForVolume(1.0f - 0.75f));
    EXPECT_EQ(m_buffer->stops, 0);
    m_timer.now += 50;
    // The end is awaited through IsFading; only then are the final volume and the stop checked.
    EXPECT_TRUE(WaitUntil([&] { return !m_channel->IsFading(); }));
    EXPECT_FLOAT_EQ(m_buffer->volume, 0.0f);
    EXPECT_EQ(m_buffer->stops, 1);
}

TEST_F(SoundChannel, AnUnknownTypeIsLoggedAndRunsLinearANegativeOneSilently)
{
    m_buffer->volume = 0.0f;
    ASSERT_TRUE(m_channel->Fade(1.0f, 100, false, 9));
    // "不正なフェードタイプ(9)です"
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(9)"), std::string::npos);
    testing::internal::CaptureStderr();
    m_timer.now += 30;
    // 30 of 100 ms run linearly from 0 to 1 give 0.3. The wait also fixes where the next fade
    // starts.
    EXPECT_TRUE(WaitForVolume(0.3f));

    ASSERT_TRUE(m_channel->Fade(0.0f, 100, false, -3));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("(-3)"), std::string::npos);
    testing::internal::CaptureStderr();
    m_timer.now += 50;
    // A new fade starts from the current volume: half way from 0.3 to 0 is 0.15.
    EXPECT_TRUE(WaitForVolume(0.3f * 0.5f));
}

TEST_F(SoundChannel, ASecondFadeCancelsTheFirstWhoseStopStillRuns)
{
    m_buffer->volume = 1.0f;
    ASSERT_TRUE(m_channel->Fade(0.0f, 100, true, 0));
    m_timer.now += 40;
    // Without this wait the first fade could be cancelled before its thread had seen the new time,
    // at a volume other than 0.6.
    ASSERT_TRUE(WaitForVolume(0.6f));
    ASSERT_TRUE(m_channel->Fade(1.0f, 100, false, 0));
    // The first fade stopped the buffer where it was cancelled.
    EXPECT_EQ(m_buffer->stops, 1);
    EXPECT_FLOAT_EQ(m_buffer->stoppedAtVolume, 0.6f);
    m_timer.now += 50;
    // Half way from 0.6 to 1 is 0.8; the cancelled fade no longer pulls the volume down.
    EXPECT_TRUE(WaitForVolume(0.8f));
    EXPECT_TRUE(m_channel->StopFade());
    EXPECT_FALSE(m_channel->IsFading());
    EXPECT_EQ(m_buffer->stops, 1) << "the second fade does not stop";
}

} // namespace
