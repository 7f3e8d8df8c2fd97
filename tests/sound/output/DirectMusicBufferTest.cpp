/*
 * Checks the streaming sound buffer against a virtual clock, frame by frame. The loaded PCM
 * carries its own frame numbers, so the output can be compared with runs of numbers, and silence
 * shows as -1. A test loads data, sets loop points or a count, starts the buffer and then advances
 * the clock, which yields the frames played. State changes made by the stream thread are awaited
 * in real time, since advancing the clock alone does not show that the thread has reacted.
 */
#include "sound/output/DirectMusicBuffer.h"

#include "tests/sound/output/SoundOutputFixture.h"

#include <gtest/gtest.h>

namespace {

using soundtest::FrameRun;
using soundtest::Joined;
using soundtest::PlayedFrames;
using soundtest::Silence;

// Steps of 50 ms: the stream thread refills half a second at a time.
constexpr int kStep = 2205;
constexpr int kSecond = 44100;

class StreamBuffer : public soundtest::SoundOutput {
protected:
    StreamBuffer() : SoundOutput(true) {}

    // Advances the clock and returns what was heard; it does not start anything. It hides the base
    // class's Play(), which is why the tests start the buffer with SoundOutput::Play().
    std::vector<int> Play(int frames) { return PlayedFrames(m_clock.Advance(frames, kStep)); }
};

TEST_F(StreamBuffer, EndlessLoopStartsAgainFromFrameZero)
{
    // 66150 frames or 1500 ms, longer than one refill, so a pass spans several of them.
    constexpr int kFrames = kSecond * 3 / 2;
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    EXPECT_EQ(m_buffer->GetLoopCount(), 0);
    SoundOutput::Play();
    EXPECT_EQ(m_buffer->GetLength(), 1500);
    const auto pass = FrameRun(0, kFrames - 1);
    EXPECT_EQ(Play(2 * kFrames + 4410), Joined({pass, pass, FrameRun(0, 4409)}));
    // The position is in milliseconds and starts again with the loop: 4410 frames into the third
    // pass is about 100 ms, not 3100.
    EXPECT_LT(m_buffer->GetPosition(), 200);
    EXPECT_TRUE(m_buffer->IsPlaying());
    EXPECT_TRUE(m_buffer->Stop());
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_EQ(m_buffer->GetLength(), 0);
}

TEST_F(StreamBuffer, CountedLoopPointsPlayTheLoopAgainThenSilence)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(3 * kSecond)));
    // Loop points are frame numbers and the end is exclusive. A count of 2 means the section is
    // heard twice in total: frames 0 to 88199, then 44100 to 88199. The third second of the data
    // is not played.
    ASSERT_TRUE(m_buffer->SetLoopPoints(kSecond, 2 * kSecond));
    ASSERT_TRUE(m_buffer->SetLoopCount(2));
    SoundOutput::Play();
    EXPECT_EQ(Play(3 * kSecond + kSecond / 2),
              Joined({FrameRun(0, 2 * kSecond - 1), FrameRun(kSecond, 2 * kSecond - 1), Silence(kSecond / 2)}));
    EXPECT_TRUE(soundtest::WaitUntil([this] { return !m_buffer->IsPlaying(); }));
}

TEST_F(StreamBuffer, LoopEndPastTheDataEndsWithTheData)
{
    constexpr int kFrames = kSecond * 3 / 4;
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    // The end lies at ten seconds but the data has only 33075 frames, so both passes must stop at
    // the data's end without a gap between them.
    ASSERT_TRUE(m_buffer->SetLoopPoints(0, 10 * kSecond));
    ASSERT_TRUE(m_buffer->SetLoopCount(2));
    SoundOutput::Play();
    const auto pass = FrameRun(0, kFrames - 1);
    EXPECT_EQ(Play(2 * kFrames + kSecond), Joined({pass, pass, Silence(kSecond)}));
}

TEST_F(StreamBuffer, EqualLoopPointsAreReportedAndEndTheStream)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kSecond)));
    ASSERT_TRUE(m_buffer->SetLoopPoints(100, 100));
    testing::internal::CaptureStderr();
    // Calls the buffer directly, because SoundOutput::Play() also waits for the device to be
    // playing two buffers, which a stream that ends at once may not satisfy.
    EXPECT_TRUE(m_buffer->Play());
    EXPECT_TRUE(soundtest::WaitUntil([this] { return !m_buffer->IsPlaying(); }));
    // The points were given as frames but are reported in bytes: frame 100 at 4 bytes a frame is
    // 400.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ループ位置エラー 400 ～ 400\n"), std::string::npos);
}

// WAV data whose read position is lost after the first read, as a damaged
// stream's is.
class CLostAfterFirstRead final : public zure::CSoundDataWav {
public:
    bool Read(void* destination, int bytes, int* read) override
    {
        // Counted before the base call, so even the first read, whatever its result, makes the
        // position invalid from then on.
        ++m_reads;
        return CSoundDataWav::Read(destination, bytes, read);
    }
    int GetPosition() override { return m_reads > 0 ? -1 : CSoundDataWav::GetPosition(); }

private:
    int m_reads = 0;
};

TEST_F(StreamBuffer, AFailedSecondFillStopsTheStartedBuffer)
{
    // The first half fills and the device buffer starts; the second half
    // cannot be read, so the stream ends and the device plays nothing more.
    const std::vector<std::uint8_t> wav = audio::MakeWav(soundtest::MakeIndexedPcm(2 * kSecond), nullptr);
    auto* data = new CLostAfterFirstRead;
    ASSERT_TRUE(data->OpenMemory(wav.data(), int(wav.size())));
    auto* format = new zure::CWaveFormat;
    ASSERT_TRUE(data->GetWaveFormat(format));
    ASSERT_TRUE(m_buffer->Load(data, format));
    data->Release();
    format->Release();
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(WaitUntilStopped());
    // The clock has not been advanced before the stream ends, so not even the half that was filled
    // is heard.
    EXPECT_EQ(Play(kSecond + kSecond / 2), Silence(kSecond + kSecond / 2));
    EXPECT_FALSE(m_buffer->IsPlaying());
}

TEST_F(StreamBuffer, PauseAndResumeKeepTheCursor)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kSecond)));
    // Pausing is refused when nothing plays, and again below when already paused; Resume likewise
    // works once per pause.
    EXPECT_FALSE(m_buffer->Pause());
    SoundOutput::Play();
    EXPECT_EQ(Play(4410), FrameRun(0, 4409));

    EXPECT_TRUE(m_buffer->Pause());
    EXPECT_FALSE(m_buffer->Pause());
    EXPECT_TRUE(m_buffer->IsPaused());
    EXPECT_FALSE(m_buffer->IsPlaying());
    // One playing buffer means that just the device's own silent one is left. Without this wait
    // the next step could still pick up frames of the sound.
    ASSERT_TRUE(m_clock.WaitForPlaying(1));
    EXPECT_EQ(Play(kStep), Silence(kStep));

    EXPECT_TRUE(m_buffer->Resume());
    EXPECT_FALSE(m_buffer->Resume());
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    EXPECT_EQ(Play(4410), FrameRun(4410, 8819));
}

TEST_F(StreamBuffer, SeekWhilePlayingRewritesFromTheWriteCursor)
{
    constexpr int kFrames = kSecond * 3 / 2;
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    EXPECT_TRUE(m_buffer->Seek(500)); // before Play: no effect on the start
    SoundOutput::Play();
    EXPECT_EQ(Play(4410), FrameRun(0, 4409));

    // 1500 ms is the length itself and therefore already out of range. 1000 ms is accepted and
    // means frame 44100.
    EXPECT_FALSE(m_buffer->Seek(1500));
    ASSERT_TRUE(m_buffer->Seek(1000));
    ASSERT_TRUE(m_clock.Settle());
    // What the device already took plays out, then the new place follows,
    // and the refills go on from there round the loop.
    const int readAhead = m_clock.GetDevice().GetMixer().GetReadAhead();
    // After the read-ahead come the 22050 frames from 44100 to the end. The remaining 7950, less
    // the read-ahead, start again at frame 0.
    EXPECT_EQ(Play(30000), Joined({FrameRun(4410, 4410 + readAhead - 1), FrameRun(kSecond, kFrames - 1),
                                   FrameRun(0, 30000 - readAhead - (kFrames - kSecond) - 1)}));
}

TEST_F(StreamBuffer, PlayAfterTheEndStartsFromTheBeginning)
{
    constexpr int kFrames = kSecond / 2;
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    ASSERT_TRUE(m_buffer->SetLoopCount(1));
    SoundOutput::Play();
    EXPECT_EQ(Play(kFrames + kStep), Joined({FrameRun(0, kFrames - 1), Silence(kStep)}));
    Play(2 * kSecond);
    ASSERT_TRUE(soundtest::WaitUntil([this] { return !m_buffer->IsPlaying(); }));
    // The old playback must have left the device first. Otherwise the wait for two playing buffers
    // in the next start could be met by it.
    ASSERT_TRUE(m_clock.WaitForPlaying(1));

    SoundOutput::Play();
    EXPECT_EQ(Play(kStep), FrameRun(0, kStep - 1));
}

} // namespace
