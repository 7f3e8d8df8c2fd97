/*
 * Checks the fully loaded, non-streaming sound buffer: loops, position, resampling, volume and the
 * formats it accepts. The StaticBuffer tests play numbered frames on a virtual clock and compare
 * what comes out. The NoSoundDevice tests make SDL fail to open a driver, so that the buffer has
 * to keep time from the main system's clock alone. In both groups the end of a sound is awaited in
 * real time, as it is not noticed in the same call that moves the clock.
 */
#include "sound/output/DirectSoundBuffer.h"

#include "foundation/usernotice/UserNotice.h"
#include "platform/Headless.h"
#include "tests/sound/output/SoundOutputFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using soundtest::FrameRun;
using soundtest::Joined;
using soundtest::PlayedFrames;
using soundtest::Silence;

// Unlike the streaming tests, this class adds no Play of its own, so Play() here starts the buffer
// and waits for the device.
class StaticBuffer : public soundtest::SoundOutput {
protected:
    StaticBuffer() : SoundOutput(false) {}
};

// 4410 frames: ten steps of the clock, so each pass ends on a step.
constexpr int kFrames = 4410;

TEST_F(StaticBuffer, PlaysOnceThenSilenceAndReplaysFromTheStart)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    // Lengths are in milliseconds: 4410 frames at 44100 Hz are 100.
    EXPECT_EQ(m_buffer->GetLength(), 100);
    Play();
    EXPECT_EQ(PlayedFrames(m_clock.Advance(kFrames + 882)), Joined({FrameRun(0, kFrames - 1), Silence(882)}));
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(m_buffer->GetPosition(), 0);

    // Rewound, and the data of the one Load is still there.
    Play();
    EXPECT_EQ(PlayedFrames(m_clock.Advance(441)), FrameRun(0, 440));
    EXPECT_TRUE(m_buffer->Stop());
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_EQ(PlayedFrames(m_clock.Advance(441)), Silence(441));
}

TEST_F(StaticBuffer, CountedLoopPlaysEachPassAndRestartsThePosition)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    ASSERT_TRUE(m_buffer->SetLoopCount(3));
    Play();
    const auto pass = FrameRun(0, kFrames - 1);
    EXPECT_EQ(PlayedFrames(m_clock.Advance(kFrames + 441)), Joined({pass, FrameRun(0, 440)}));
    // With a counted loop the position restarts in each pass: 441 frames into the second one is 10
    // ms.
    EXPECT_LE(m_buffer->GetPosition(), 10);
    // The second pass still has frames 441 to 4409, which is 3969, and the third has 4410.
    // Together they are the 8379 frames asked for before the 882 of silence.
    EXPECT_EQ(PlayedFrames(m_clock.Advance(2 * kFrames - 441 + 882)), Joined({FrameRun(441, kFrames - 1), pass, Silence(882)}));
    EXPECT_TRUE(WaitUntilStopped());
}

TEST_F(StaticBuffer, EndlessLoopPlaysUntilStopAndCountsPastTheLength)
{
    ASSERT_TRUE(Load(soundtest::MakeIndexedPcm(kFrames)));
    ASSERT_TRUE(m_buffer->SetLoopCount(0));
    Play();
    const auto pass = FrameRun(0, kFrames - 1);
    EXPECT_EQ(PlayedFrames(m_clock.Advance(3 * kFrames)), Joined({pass, pass, pass}));
    // In an endless loop the position is not wrapped: three passes of 100 ms give at least 300.
    EXPECT_GE(m_buffer->GetPosition(), 300);
    EXPECT_TRUE(m_buffer->IsPlaying());
    EXPECT_TRUE(m_buffer->Stop());
    EXPECT_EQ(PlayedFrames(m_clock.Advance(441)), Silence(441));
}

TEST_F(StaticBuffer, MonoAt22050IsInterpolatedOntoBothChannels)
{
    audio::SPcm pcm;
    pcm.channels = 1;
    pcm.rate = 22050;
    pcm.bits = 16;
    // A ramp with steps of 10 makes a blended value easy to tell from its neighbours, and its top
    // of 9990 still fits in 16 bits.
    for (int k = 0; k < 1000; ++k) {
        pcm.bytes.push_back(static_cast<std::uint8_t>(k * 10));
        pcm.bytes.push_back(static_cast<std::uint8_t>((k * 10) >> 8));
    }
    ASSERT_TRUE(Load(pcm));
    Play();
    const auto mix = m_clock.Advance(2205);
    // At twice the source rate one input frame gives two stereo output frames, so four values
    // belong to each k. For k = 3 they are 30, 30 and then 35, 35, halfway to 40. The loop stops
    // at 998 because the last frame has no successor to blend with.
    for (int k = 0; k < 999; ++k) {
        ASSERT_EQ(mix[4 * k], 10 * k) << k;
        ASSERT_EQ(mix[4 * k + 1], 10 * k) << k;
        ASSERT_EQ(mix[4 * k + 2], 10 * k + 5) << k;
        ASSERT_EQ(mix[4 * k + 3], 10 * k + 5) << k;
    }
    EXPECT_EQ(mix[4 * 999 + 2], 9990); // the last frame is held, not blended with the first
    EXPECT_EQ(mix[4 * 1000], 0);
}

TEST_F(StaticBuffer, VolumeScalesTheSamples)
{
    // The tone only supplies a buffer of the right size and format; the loop below overwrites
    // every sample with 10000.
    const auto tone = audio::MakeTone(0.0, 0.0, kFrames, 44100, 2, 16);
    audio::SPcm level = tone;
    for (std::size_t i = 0; i < level.bytes.size(); i += 2) {
        level.bytes[i] = 10000 & 0xFF;
        level.bytes[i + 1] = 10000 >> 8;
    }
    ASSERT_TRUE(Load(level));
    ASSERT_TRUE(m_buffer->SetVolume(0.5f));
    EXPECT_FLOAT_EQ(m_buffer->GetVolume(), 0.5f);
    Play();
    for (std::int16_t sample : m_clock.Advance(441))
        ASSERT_NEAR(sample, 5000, 1);
    // Set while the sound is playing, so a change must take effect without a restart.
    ASSERT_TRUE(m_buffer->SetVolume(0.0f));
    for (std::int16_t sample : m_clock.Advance(441))
        ASSERT_EQ(sample, 0);
}

TEST(SoundVolume, MapsToHundredthsOfADecibel)
{
    // The value is 2000 times the base-10 logarithm of the volume: 0.5 gives -602.06, cut to -602.
    // Volumes above 1 are held at 0. Zero and negative volumes have no usable logarithm and take
    // the floor of -10000.
    const std::pair<float, int> cases[] = {{0.5f, -602}, {0.001f, -6000}, {1.5f, 0}, {1.0f, 0}, {-1.0f, -10000}, {0.0f, -10000}};
    for (const auto& [volume, decibels] : cases)
        EXPECT_EQ(zure::VolumeToDecibels(volume), decibels) << volume;
}

TEST_F(StaticBuffer, RefusesFormatsTheDeviceCannotPlay)
{
    struct SFormat {
        int rate, bits, channels;
    };
    // Each case breaks exactly one property, rate, bits or channels, so a refusal points to that
    // property.
    for (const SFormat f : {SFormat{11025, 16, 2}, SFormat{32000, 16, 2}, SFormat{44100, 24, 2}, SFormat{44100, 16, 3}}) {
        audio::SPcm pcm;
        pcm.rate = f.rate;
        pcm.bits = f.bits;
        pcm.channels = f.channels;
        pcm.bytes.assign(static_cast<std::size_t>(pcm.GetBlockAlign()) * 100, 0);
        EXPECT_FALSE(Load(pcm)) << f.rate << " Hz, " << f.bits << " bits, " << f.channels << " channels";
    }
    // These go into the same buffer one after another, so loading again over earlier data has to
    // work too.
    for (const SFormat f : {SFormat{22050, 8, 1}, SFormat{44100, 8, 2}, SFormat{22050, 16, 2}}) {
        audio::SPcm pcm;
        pcm.rate = f.rate;
        pcm.bits = f.bits;
        pcm.channels = f.channels;
        pcm.bytes.assign(static_cast<std::size_t>(pcm.GetBlockAlign()) * 100, 0x80);
        EXPECT_TRUE(Load(pcm)) << f.rate << " Hz, " << f.bits << " bits, " << f.channels << " channels";
    }
}

TEST_F(StaticBuffer, PlayWithoutLoadIsRefused)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_buffer->Play());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CDirectSoundBuffer::Play()"), std::string::npos);
}

// SDL finds no driver of that name: the device object runs without a device.
class NoSoundDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process. Without restoring the driver, later tests
        // would also run without a device.
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_driver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        m_system.mainWindowHandle = reinterpret_cast<platform::WindowHandle>(&m_system);
        // Boxes left over from earlier tests would otherwise be counted by Notices().
        platform::CHeadlessUi::Instance().Reset();
    }
    void TearDown() override
    {
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        platform::CHeadlessUi::Instance().Reset();
    }

    // Counts message boxes whose text mentions DirectSound. Other boxes are ignored, and a box
    // counts once however often the word occurs in it.
    static int Notices()
    {
        int count = 0;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            count += box.text.find("DirectSound") != std::string::npos ? 1 : 0;
        return count;
    }

    testsupport::CFakeMainSystem m_system;
    std::string m_driver;
};

TEST_F(NoSoundDevice, TellsOncePerDeviceObject)
{
    zure::CDirectSound* factory = zure::CreateSoundBufferFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetDevice(), nullptr);
    EXPECT_EQ(Notices(), 1);
    // A second attempt on the same object also fails but must not tell the user again; a new
    // object does.
    factory->Initialize(m_system.mainWindowHandle, nullptr);
    EXPECT_EQ(Notices(), 1);
    zure::CDirectSound* second = zure::CreateSoundBufferFactory();
    EXPECT_EQ(Notices(), 2);
    second->Release();
    factory->Release();
}

TEST_F(NoSoundDevice, ACountedPassEndsByTheClock)
{
    zure::CDirectSound* factory = zure::CreateSoundBufferFactory();
    zure::ISoundBuffer* buffer = factory->CreateBuffer(false);
    zure::CSoundDataWav* data = soundtest::OpenWav(audio::MakeWav(soundtest::MakeIndexedPcm(kFrames)));
    auto* format = new zure::CWaveFormat;
    ASSERT_TRUE(data->GetWaveFormat(format));
    ASSERT_TRUE(buffer->Load(data, format));
    EXPECT_TRUE(buffer->Seek(50)); // nothing to seek without a device
    ASSERT_TRUE(buffer->Play());
    // The clock moves a millisecond at a time until the pass has started.
    ASSERT_TRUE(soundtest::WaitUntil([&] {
        // Time moves only when the test moves it, so it is nudged on each poll until the buffer
        // has noticed its start.
        ++m_system.time;
        return buffer->GetPosition() > 0;
    }));
    // Brings the position to exactly 98 whatever it was: from 1 it adds 97. That is 2 ms short of
    // the 100 ms pass, so the buffer must still be playing.
    m_system.time += 98 - buffer->GetPosition();
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetPosition(), 98);
    // Reaches the full 100 ms. The wait that follows gives the buffer real time to notice the end
    // and rewind.
    m_system.time += 2;
    EXPECT_TRUE(soundtest::WaitUntil([&] { return !buffer->IsPlaying(); }));
    EXPECT_EQ(buffer->GetPosition(), 0);
    buffer->Release();
    format->Release();
    data->Release();
    factory->Release();
}

} // namespace
