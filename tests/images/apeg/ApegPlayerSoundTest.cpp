#include "host/mainsystem/MovieSoundChannels.h"
#include "images/apeg/ApegPlayer.h"
#include "images/apeg/MovieSound.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/sound/output/SoundOutputFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The player on the sound engine's channels, heard on the virtual device.
class ApegPlayerOnTheSoundEngine : public soundtest::SoundEngine {
protected:
    ApegPlayerOnTheSoundEngine() { apeg::SetMovieSoundChannels(&mainsystem::GetSoundEngineMovieChannels()); }
    ~ApegPlayerOnTheSoundEngine() override { apeg::SetMovieSoundChannels(nullptr); }

    // A one-second movie of four pictures with the sound, opened on channel
    // 4 and played from 0. The device's own buffer and the movie's stream
    // play once the stream's thread has filled its first half; the device
    // moves only once the thread has taken it up. From then on the movie's
    // clock follows the device.
    void PlayMovie(apeg::CApegPlayer& player, std::vector<std::uint8_t> sound)
    {
        ASSERT_TRUE(Start());
        apegtool::SClipSettings settings;
        settings.framesPerSecond = 4;
        settings.encoder.quantiserScale = 10;
        apegtool::SApegFile file = apegtest::EncodePattern(32, 16, 4, settings);
        file.sound = std::move(sound);
        const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
        m_folder.WriteHostFile("movie.apg", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(player.Open(m_folder.EnginePath("movie.apg"), 4, -1));
        ASSERT_TRUE(player.Play(0));
        ASSERT_TRUE(m_clock.WaitForPlaying(2));
        ASSERT_TRUE(soundtest::WaitUntil([&] { return m_clock.Settle(); }));
    }
};

TEST_F(ApegPlayerOnTheSoundEngine, TheMoviesChannelIsItsClockUntilItStops)
{
    apeg::CApegPlayer player;
    // Half a second of sound under a one-second movie.
    ASSERT_NO_FATAL_FAILURE(PlayMovie(player, soundtest::LevelWav(3000, 22050)));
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

TEST_F(ApegPlayerOnTheSoundEngine, AMovieStartedAt0PlaysItsSoundOnceFromTheStart)
{
    // One second of a ramp on the left channel: frame f carries f + 1 (up to
    // 32767, then it starts again from 0), heard through the channel's gain.
    constexpr int kFrames = 44100;
    apeg::CApegPlayer player;
    ASSERT_NO_FATAL_FAILURE(PlayMovie(player, audio::MakeWav(soundtest::MakeIndexedPcm(kFrames))));
    std::vector<int> left;
    for (int step = 0; step < 40; ++step) {
        const std::vector<std::int16_t> mix = m_clock.Advance(2205, 441);
        for (std::size_t i = 0; i < mix.size(); i += 2)
            left.push_back(mix[i]);
    }
    // From the first sound to the last the ramp falls back once, where it
    // starts again at 32768: a start heard twice would fall back before.
    const auto first = std::find_if(left.begin(), left.end(), [](int v) { return v != 0; });
    const auto last = std::find_if(left.rbegin(), left.rend(), [](int v) { return v != 0; }).base();
    ASSERT_LT(first, last);
    std::vector<std::ptrdiff_t> falls;
    for (auto at = first + 1; at != last; ++at) {
        if (*at + 2 < *(at - 1))
            falls.push_back(at - first);
    }
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_NEAR(double(falls[0]), 32767.0, 2.0);
    EXPECT_NEAR(double(last - first), double(kFrames), 2.0);
    player.Close();
}

} // namespace
