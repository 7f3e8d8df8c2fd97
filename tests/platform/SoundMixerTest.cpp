/*
 * Plays buffers on a virtual sound device and checks the samples that come out. Tests fill a
 * buffer through a locked range, start it, and call Advance with a number of output frames, which
 * returns the mix as interleaved 16-bit stereo. The buffers of a device share its mixer, which
 * also sets the read-ahead and counts playing buffers. Each test makes its own device, so no state
 * passes between tests.
 */
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::CVirtualSoundDevice;
using platform::SLockedRange;

// Two channels of 16 bits make a frame of 4 bytes, so a buffer of 400 bytes holds 100 frames.
constexpr platform::SPcmFormat kStereo16{2, 44100, 16};

// Sets each sample to value. A lock of the full size from 0 does not wrap, so part1 covers the
// whole buffer. A failed ASSERT_TRUE leaves just this function, and the calling test goes on.
void Fill16(platform::CSoundBuffer& buffer, std::int16_t value)
{
    SLockedRange range;
    ASSERT_TRUE(buffer.Lock(0, buffer.GetSize(), range));
    for (std::uint32_t i = 0; i < range.size1 / 2; ++i)
        std::memcpy(range.part1 + i * 2, &value, 2);
    ASSERT_TRUE(buffer.Unlock(range));
}

TEST(SoundMixer, LocksInTwoPartsAcrossTheEnd)
{
    CVirtualSoundDevice device;
    auto buffer = device.CreateBuffer(kStereo16, 400);
    ASSERT_NE(buffer, nullptr);
    SLockedRange range;
    // From 392 there are 8 bytes up to the end at 400, and the other 8 wrap round to the start.
    // Part2 is therefore the buffer's first byte, 392 below part1.
    ASSERT_TRUE(buffer->Lock(392, 16, range));
    EXPECT_EQ(range.size1, 8u);
    EXPECT_EQ(range.size2, 8u);
    EXPECT_EQ(range.part2 + 392, range.part1);
    ASSERT_TRUE(buffer->Lock(0, 400, range));
    EXPECT_EQ(range.part2, nullptr);
    EXPECT_FALSE(buffer->Lock(0, 0, range));
    EXPECT_FALSE(buffer->Lock(0, 401, range));
    // An offset equal to the size is refused, not wrapped to 0.
    EXPECT_FALSE(buffer->Lock(400, 4, range));
    EXPECT_EQ(device.CreateBuffer({2, 11025, 16}, 400), nullptr);
    EXPECT_EQ(device.CreateBuffer(kStereo16, 0), nullptr);
}

TEST(SoundMixer, SumsInThirtyTwoBitsAndSaturatesOnce)
{
    CVirtualSoundDevice device;
    auto a = device.CreateBuffer(kStereo16, 400);
    auto b = device.CreateBuffer(kStereo16, 400);
    auto c = device.CreateBuffer(kStereo16, 400);
    Fill16(*a, 30000);
    Fill16(*b, 30000);
    Fill16(*c, -30000);
    a->Play(true);
    b->Play(true);
    // 30000 + 30000 = 60000 is limited to 32767, the largest 16-bit value.
    EXPECT_EQ(device.Advance(1)[0], 32767);
    c->Play(true);
    EXPECT_EQ(device.Advance(1)[0], 30000); // not 32767 - 30000
    a->Stop();
    b->Stop();
    Fill16(*a, -30000);
    a->Play(true);
    // c is still playing, so the sum is -60000, limited to -32768.
    EXPECT_EQ(device.Advance(1)[0], -32768);
}

TEST(SoundMixer, ReadsEightBitSamplesAroundTheirMiddle)
{
    CVirtualSoundDevice device;
    auto buffer = device.CreateBuffer({2, 44100, 8}, 6);
    SLockedRange range;
    ASSERT_TRUE(buffer->Lock(0, 6, range));
    const std::uint8_t samples[] = {0x80, 0xFF, 0x00, 0x81, 0x7F, 0x80};
    std::memcpy(range.part1, samples, 6);
    buffer->Unlock(range);
    buffer->Play(false);
    const auto mix = device.Advance(4);
    // A sample s becomes (s - 128) * 256: 0xFF gives 127 * 256 = 32512. Six bytes are three stereo
    // frames; the fourth lies past the end of a buffer that does not loop and is silent.
    EXPECT_EQ(mix, (std::vector<std::int16_t>{0, 32512, -32768, 256, -256, 0, 0, 0}));
}

TEST(SoundMixer, MovesCursorsAtTheBufferRateAndNotifiesStops)
{
    CVirtualSoundDevice device;
    // Counted in output frames: 100 at 44100 Hz last as long as 50 at 22050 Hz, which are 100
    // bytes of this mono buffer.
    device.GetMixer().SetReadAhead(100);
    auto buffer = device.CreateBuffer({1, 22050, 16}, 2000); // 1000 frames
    int stops = 0;
    buffer->SetStopNotification([&stops] { ++stops; });
    std::uint32_t play = 0, write = 0;
    ASSERT_TRUE(buffer->GetCurrentPosition(&play, &write));
    EXPECT_EQ(write, play); // a stopped buffer takes nothing ahead

    buffer->Play(false);
    device.Advance(400);
    ASSERT_TRUE(buffer->GetCurrentPosition(&play, &write));
    EXPECT_EQ(play, 400u);        // 200 frames of 2 bytes
    EXPECT_EQ(write, 400u + 100); // 50 frames ahead
    bool playing = false, looping = true;
    ASSERT_TRUE(buffer->GetStatus(playing, looping));
    EXPECT_TRUE(playing);
    EXPECT_FALSE(looping);

    // With the 400 before, 2400 output frames make 1200 buffer frames, more than the 1000 there
    // are.
    device.Advance(2000); // past the end: stops by itself, cursor at 0
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(buffer->GetStatus(playing, looping));
    EXPECT_FALSE(playing);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);

    ASSERT_TRUE(buffer->SetCurrentPosition(1001)); // to the block boundary
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 1000u);
    EXPECT_FALSE(buffer->SetCurrentPosition(2000));
    buffer->Play(true);
    buffer->Stop();
    buffer->Stop();
    // The end of the buffer gave the first notice and the first Stop the second. Stopping a
    // stopped buffer gives none.
    EXPECT_EQ(stops, 2);
}

// A buffer counts as taken up by its thread only once it is queried after
// it starts: queries from before (or from its last run) do not count.
TEST(SoundMixer, APlayingBufferIsTakenUpByTheFirstQueryAfterItStarts)
{
    CVirtualSoundDevice device;
    platform::CSoundMixer& mixer = device.GetMixer();
    auto unwatched = device.CreateBuffer(kStereo16, 400);
    auto watched = device.CreateBuffer(kStereo16, 400);
    bool playing = false, looping = false;
    ASSERT_TRUE(watched->GetStatus(playing, looping));
    unwatched->Play(true);
    watched->Play(true);
    // The first number asks for playing buffers, the second for those of them taken up.
    EXPECT_TRUE(mixer.WaitForPlaying(2, 0, 0));
    EXPECT_FALSE(mixer.WaitForPlaying(2, 1, 0));
    // Both cursors may be null; the call still counts as a query.
    ASSERT_TRUE(watched->GetCurrentPosition(nullptr, nullptr));
    EXPECT_TRUE(mixer.WaitForPlaying(2, 1, 0));
    EXPECT_FALSE(mixer.WaitForPlaying(2, 2, 0));
    watched->Play(false); // goes on playing: still taken up
    EXPECT_TRUE(mixer.WaitForPlaying(2, 1, 0));

    watched->Stop();
    EXPECT_TRUE(mixer.WaitForPlaying(1, 0, 0));
    watched->Play(true);
    EXPECT_FALSE(mixer.WaitForPlaying(2, 1, 0));
    ASSERT_TRUE(watched->GetStatus(playing, looping));
    EXPECT_TRUE(mixer.WaitForPlaying(2, 1, 0));
}

TEST(SoundMixer, ALostDeviceIsSilentAndRefusesStatusAndLocks)
{
    CVirtualSoundDevice device;
    auto buffer = device.CreateBuffer(kStereo16, 400);
    Fill16(*buffer, 1000);
    buffer->Play(true);
    device.SetLost(true);
    bool playing = false, looping = false;
    EXPECT_FALSE(buffer->GetStatus(playing, looping));
    SLockedRange range;
    EXPECT_FALSE(buffer->Lock(0, 4, range));
    EXPECT_EQ(device.Advance(2), (std::vector<std::int16_t>{0, 0, 0, 0}));
    // Starts at 1 so that the 0 must come from the call. Two frames played normally would have
    // given 8.
    std::uint32_t play = 1;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
    device.SetLost(false);
    EXPECT_TRUE(buffer->GetStatus(playing, looping));
    // The buffer goes on without a new Play or a refill.
    EXPECT_EQ(device.Advance(1)[0], 1000);
}

TEST(SoundMixer, VolumeIsAFactorOfHundredthsOfADecibel)
{
    CVirtualSoundDevice device;
    auto buffer = device.CreateBuffer(kStereo16, 400);
    Fill16(*buffer, 20000);
    buffer->Play(true);
    // The factor is 10^(volume / 2000): -602 gives about one half, and -2000 gives 0.1, so 20000
    // becomes 2000. Volumes above 0 do not amplify.
    const std::pair<int, int> cases[] = {{0, 20000}, {-602, 9999}, {-2000, 2000}, {-10000, 0}, {-20000, 0}, {500, 20000}};
    for (const auto& [volume, sample] : cases) {
        buffer->SetVolume(volume);
        EXPECT_NEAR(device.Advance(1)[0], sample, 1) << volume;
    }
    // The last case set 500, so the limit applies to the stored volume too.
    EXPECT_EQ(buffer->GetVolume(), 0);
}

} // namespace
