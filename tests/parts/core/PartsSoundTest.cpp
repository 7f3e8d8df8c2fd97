/*
 * Plays sounds made by name on an engine whose clock the test moves by hand, then reads off their
 * number, loudness and end. The manager's lifetime bounds the playing, while each created sound is
 * released by the test itself.
 */
#include "parts/core/PartsSound.h"
#include "tests/sound/engine/SoundEngineFixture.h"

namespace {

using namespace partsengine;
using soundtest::LevelWav;
using soundtest::Peak;

class PartsSound : public soundtest::SoundEngine {
protected:
    void SetUp() override
    {
        WriteArchive({{"click.wav", LevelWav(8000, 44100)}});
        ASSERT_TRUE(Start());
    }
};

TEST_F(PartsSound, APartsSoundPlaysOnSoundNumber3AndStopsWithTheManager)
{
    auto manager = std::make_unique<CSoundManager>();
    ASSERT_TRUE(CSoundManager::SetChannelSetOptions());
    CSound* sound = CreatePartsSound("click");
    EXPECT_EQ(sound->GetSoundNumber(), 3);
    ASSERT_TRUE(sound->Play());
    // The count is one above the effects playing: 2 with one, 3 with two overlapping, 1 once the
    // manager is gone.
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    EXPECT_TRUE(System().GetHighLevelList().IsSoundPlaying(3));
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 4000, 8) << "an effect at the internal factor 0.5";
    // Within 50 ms the same sound does not start again.
    EXPECT_FALSE(sound->Play());
    // At 44100 frames a second, 441 frames are 10 ms and 2205 are 50 ms, so the next start comes
    // 60 ms after the first.
    m_clock.Advance(2205);
    EXPECT_TRUE(sound->Play()) << "after 50 ms it does, overlapping the first";
    ASSERT_TRUE(m_clock.WaitForPlaying(3));
    sound->Release();

    CSound* flat = CreateFlatSound("click");
    EXPECT_EQ(flat->GetSoundNumber(), 2);
    flat->Release();

    manager.reset();
    ASSERT_TRUE(m_clock.WaitForPlaying(1));
    EXPECT_FALSE(System().GetHighLevelList().IsSoundPlaying(3));
    EXPECT_EQ(Peak(m_clock.Advance(441)), 0);
}

TEST_F(PartsSound, WithoutASoundSystemNothingPlays)
{
    DestroyZureSoundEngine();
    CSound* sound = CreatePartsSound("click");
    EXPECT_FALSE(sound->Play());
    sound->Release();
    EXPECT_FALSE(CSoundManager::SetChannelSetOptions());
    CSoundManager manager; // its end touches no engine
}

} // namespace
