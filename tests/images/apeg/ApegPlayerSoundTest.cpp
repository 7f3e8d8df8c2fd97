#include "host/mainsystem/MovieSoundChannels.h"
#include "images/apeg/ApegPlayer.h"
#include "images/apeg/MovieSound.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/sound/output/SoundOutputFixture.h"

namespace {

// The player on the sound engine's channels, heard on the virtual device.
class ApegPlayerOnTheSoundEngine : public soundtest::SoundEngine {
protected:
    ApegPlayerOnTheSoundEngine() { apeg::SetMovieSoundChannels(&mainsystem::GetSoundEngineMovieChannels()); }
    ~ApegPlayerOnTheSoundEngine() override { apeg::SetMovieSoundChannels(nullptr); }
};

TEST_F(ApegPlayerOnTheSoundEngine, TheMoviesChannelIsItsClockUntilItStops)
{
    ASSERT_TRUE(Start());
    apegtool::SClipSettings settings;
    settings.framesPerSecond = 4;
    settings.encoder.quantiserScale = 10;
    apegtool::SApegFile file = apegtest::EncodePattern(32, 16, 4, settings);
    // Half a second of sound under a one-second movie.
    file.sound = soundtest::LevelWav(3000, 22050);
    const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
    m_folder.WriteHostFile("movie.apg", std::string(bytes.begin(), bytes.end()));

    apeg::CApegPlayer player;
    ASSERT_TRUE(player.Open(m_folder.EnginePath("movie.apg"), 4, -1));
    ASSERT_TRUE(player.Play(0));
    // The device's own buffer and the movie's stream, which starts playing
    // once its thread has filled the first half. Play's seek to 0 reaches
    // the stream's thread after that: the device moves only once the
    // thread has taken it up. From then on the movie's clock follows the
    // device.
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    ASSERT_TRUE(soundtest::WaitUntil([&] { return m_clock.Settle(); }));
    int heard = 0;
    for (int step = 0; step < 100 && heard == 0; ++step)
        heard = soundtest::Peak(m_clock.Advance(4410));
    ASSERT_GT(heard, 0);
    const int start = player.GetTime();
    m_clock.Advance(8820);
    // The stream's thread reads the device's cursor in its own time.
    EXPECT_TRUE(soundtest::WaitUntil([&] { return player.GetTime() - start >= 170; }));
    EXPECT_NEAR(player.GetTime() - start, 200, 30);
    EXPECT_FALSE(player.IsEnd());
    // The sound plays once: after its end the clock stands at the duration.
    m_clock.Advance(44100);
    EXPECT_TRUE(soundtest::WaitUntil([&] { return player.IsEnd(); }));
    EXPECT_EQ(player.GetTime(), 1000);
    player.Close();
    EXPECT_EQ(System().GetLowLevelList().Find(4), nullptr);
}

} // namespace
