/*
 * Follows one movie sound through its whole life on a channel: load, play, position, end and
 * release. The test advances the fake device clock itself, but the stream has a thread of its own,
 * so what that thread changes is waited for and not read at once.
 */
#include "host/mainsystem/MovieSoundChannels.h"

#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/sound/output/SoundOutputFixture.h"

namespace {

using soundtest::LevelWav;
using soundtest::Peak;

class MovieSoundChannels : public soundtest::SoundEngine {};

TEST_F(MovieSoundChannels, AMoviesSoundPlaysOnceOnItsChannelAndGivesItsClock)
{
    mainsystem::CMovieSoundChannels& channels = mainsystem::GetSoundEngineMovieChannels();
    const auto wav = LevelWav(8000, 4410);
    EXPECT_FALSE(channels.LoadChannelFromMemory(3, wav.data(), static_cast<int>(wav.size()), -1))
        << "no sound engine yet";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(channels.LoadChannelFromMemory(3, wav.data(), static_cast<int>(wav.size()), -1));
    // A failed load on another channel leaves channel 3 ready to play.
    EXPECT_FALSE(channels.LoadChannelFromMemory(4, "not a sound file", 16, -1));
    ASSERT_TRUE(channels.PlayChannel(3));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    EXPECT_TRUE(channels.IsChannelPlaying(3));
    // Group 1 at its default volume, the movie's internal factor 0.5.
    EXPECT_NEAR(Peak(m_clock.Advance(2205)), 4000, 8);
    // The stream's thread takes its position from the device's cursor.
    EXPECT_TRUE(soundtest::WaitUntil([&] { return channels.GetChannelPosition(3) >= 40; }))
        << channels.GetChannelPosition(3);
    // Once through, then silence.
    m_clock.Advance(44100 * 3 / 2);
    EXPECT_TRUE(soundtest::WaitUntil([&] { return !channels.IsChannelPlaying(3); }));
    EXPECT_EQ(Peak(m_clock.Advance(441)), 0);
    EXPECT_TRUE(channels.ReleaseChannel(3));
    // The first release emptied the channel, so there is nothing left to release.
    EXPECT_FALSE(channels.ReleaseChannel(3));
}

} // namespace
