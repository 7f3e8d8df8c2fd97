/*
 * Drives a started sound engine through its numbered library functions and checks what can then be
 * heard or counted. Sounds are played under a number, the test clock is moved on, and the peak of
 * the frames it hands back or the count of playing sounds is compared. That count runs one above
 * the sounds played: it is 1 with every sound stopped and 0 once the engine is finalised. The last
 * tests shut the engine down and start a new one, and play a sound through a filter set.
 */
#include "sound/SoundLibraries.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/LibraryCaller.h"

namespace {

using soundtest::LevelWav;
using soundtest::Peak;
using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

// The library's function numbers used here.
enum : unsigned {
    kFindFreeSoundNumber = 1,
    kIsSoundNumberUsed = 2,
    kSetChannelSetOptions = 3,
    kPlaySoundByName = 4,
    kReleaseSound = 5,
    kIsSoundPlaying = 6,
    kMultiplyDivide1000 = 30,
};

class SoundSets : public soundtest::SoundEngine {
protected:
    void SetUp() override
    {
        // The archive has to be in place before Start, because the engine opens it while starting.
        // Both sounds last 44100 frames, one second, which outlasts the advances made in these
        // tests.
        WriteArchive({{"se.wav", LevelWav(8000, 44100)}, {"other.wav", LevelWav(4000, 44100)}});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an engine
        // that did not start.
        ASSERT_TRUE(Start());
    }

    Result Play(int number, const std::string& name)
    {
        return caller.Call(kPlaySoundByName, {CLibraryCaller::Int(number), caller.String(name)});
    }

    CLibraryCaller caller{zure::ZureSoundEngineDispatch};
};

TEST_F(SoundSets, ASoundPlaysByNameAtItsFinalVolume)
{
    EXPECT_EQ(Play(1, "se"), Result::Bool(true));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    // An effect (group 2) with no group table: the internal factor 0.5.
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 4000, 8);
    EXPECT_EQ(caller.Call(kIsSoundPlaying, {CLibraryCaller::Int(1)}), Result::Bool(true));
    EXPECT_EQ(Play(1, "missing"), Result::Bool(false));
}

TEST_F(SoundSets, WithAMinimumPositionARepeatWithinItIsRefused)
{
    // Number 3 gets a minimum position of 50 ms, with overlap allowed.
    EXPECT_EQ(caller.Call(kSetChannelSetOptions, {CLibraryCaller::Int(3), CLibraryCaller::Int(50), CLibraryCaller::Bool(true)}),
              Result::Bool(true));
    EXPECT_EQ(Play(3, "se"), Result::Bool(true));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    m_clock.Advance(882); // 20 ms
    EXPECT_EQ(Play(3, "se"), Result::Bool(false));
    EXPECT_EQ(Play(3, "other"), Result::Bool(true)) << "another name is not held back";
    ASSERT_TRUE(m_clock.WaitForPlaying(3));
    m_clock.Advance(1764); // 60 ms
    // The first sound is now 20 + 60 = 80 ms in, past the 50, so the repeat gets a channel of its
    // own: 1 for the engine, two of "se" and one of "other" make 4.
    EXPECT_EQ(Play(3, "se"), Result::Bool(true));
    EXPECT_TRUE(m_clock.WaitForPlaying(4)) << "the first still plays beside the second";
}

TEST_F(SoundSets, WithoutOverlapTheSameNameRestartsItsOneChannel)
{
    caller.Call(kSetChannelSetOptions, {CLibraryCaller::Int(2), CLibraryCaller::Int(0), CLibraryCaller::Bool(false)});
    EXPECT_EQ(Play(2, "se"), Result::Bool(true));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    m_clock.Advance(441);
    EXPECT_EQ(Play(2, "se"), Result::Bool(true));
    // The count has to stay at 2; a second channel for the same name would make it 3.
    EXPECT_TRUE(m_clock.WaitForPlaying(2));
    EXPECT_EQ(Play(2, "other"), Result::Bool(true));
    EXPECT_TRUE(m_clock.WaitForPlaying(3));
}

TEST_F(SoundSets, ReleaseStopsEverySoundOfTheNumberWhichStaysUsed)
{
    EXPECT_EQ(caller.Call(kIsSoundNumberUsed, {CLibraryCaller::Int(5)}), Result::Bool(false));
    // Asking about number 5 did not bring it into use, so there is still nothing to release.
    EXPECT_EQ(caller.Call(kReleaseSound, {CLibraryCaller::Int(5)}), Result::Bool(false));
    Play(5, "se");
    Play(5, "other");
    ASSERT_TRUE(m_clock.WaitForPlaying(3));
    EXPECT_EQ(caller.Call(kReleaseSound, {CLibraryCaller::Int(5)}), Result::Bool(true));
    EXPECT_TRUE(m_clock.WaitForPlaying(1));
    EXPECT_EQ(Peak(m_clock.Advance(441)), 0);
    EXPECT_EQ(caller.Call(kIsSoundPlaying, {CLibraryCaller::Int(5)}), Result::Bool(false));
    EXPECT_EQ(caller.Call(kIsSoundNumberUsed, {CLibraryCaller::Int(5)}), Result::Bool(true));
}

TEST_F(SoundSets, FreeNumbersAndTheThousandthsProduct)
{
    for (int number : {1, 2})
        caller.Call(kSetChannelSetOptions, {CLibraryCaller::Int(number), CLibraryCaller::Int(0), CLibraryCaller::Bool(true)});
    struct SFree {
        int first, end, result;
    };
    // The end of a range is left out and 0 means that nothing was found: 1 to 4 gives 3, as 1 and
    // 2 are taken, while empty and reversed ranges give 0.
    for (const SFree& c : {SFree{5, 5, 0}, SFree{1, 4, 3}, SFree{0, 3, 0}, SFree{2, 2, 0}, SFree{4, 1, 0}})
        EXPECT_EQ(caller.Call(kFindFreeSoundNumber, {CLibraryCaller::Int(c.first), CLibraryCaller::Int(c.end)}),
                  Result::Int(c.result))
            << c.first << ".." << c.end;
    caller.Call(kSetChannelSetOptions, {CLibraryCaller::Int(3), CLibraryCaller::Int(0), CLibraryCaller::Bool(true)});
    // With 3 taken as well, the range 1 to 4 is used up; 4 is free but lies outside it.
    EXPECT_EQ(caller.Call(kFindFreeSoundNumber, {CLibraryCaller::Int(1), CLibraryCaller::Int(4)}), Result::Int(0));

    struct SProduct {
        int a, b, result;
    };
    // The product needs 64 bits before the division: 3000000 x 3000 is 9000000000, which gives
    // 9000000. Division drops the fraction towards zero, so -1999 gives -1.
    for (const SProduct& c : {SProduct{3000000, 3000, 9000000}, SProduct{-1999, 1, -1}, SProduct{1500, 2, 3},
                              SProduct{-2147483647 - 1, -1, 2147483}})
        EXPECT_EQ(caller.Call(kMultiplyDivide1000, {CLibraryCaller::Int(c.a), CLibraryCaller::Int(c.b)}),
                  Result::Int(c.result))
            << c.a << " x " << c.b;
}

} // namespace

namespace {

TEST_F(SoundSets, TheEndOfARunReleasesTheFinaliserWhichShutsTheEngineForGood)
{
    EXPECT_TRUE(InitSoundEngine()) << "started already";
    ASSERT_EQ(runObjects.objects.size(), 1u);
    EXPECT_EQ(Play(1, "se"), Result::Bool(true));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    runObjects.ReleaseAll();
    EXPECT_EQ(zure::GetSoundSystem(), nullptr);
    EXPECT_TRUE(m_clock.WaitForPlaying(0)) << "the device itself is closed";
    // No group table was set, so the file holds just its two leading bytes. The explicit length
    // keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(m_folder.ReadHostFile("save/Volume.sav"), std::string("\0\0", 2));
    EXPECT_FALSE(InitSoundEngine()) << "finalised for the rest of the process";
    EXPECT_EQ(Play(1, "se"), Result::Bool(false));
    // A reload makes a new engine, which starts again.
    EXPECT_TRUE(Start());
}

} // namespace

namespace {

// Has no SetUp of its own like SoundSets, because the filter set must be given before the engine
// starts.
class SoundFilterSets : public soundtest::SoundEngine {};

TEST_F(SoundFilterSets, AChannelLoadedWithAFilterSetIsHeardThroughIt)
{
    SetEX("Ｅ＿音声加工\n* half\n** g\n*** 種類 = \"ゲイン\"\n*** ratio = 0.5\n");
    WriteArchive({{"se.wav", LevelWav(8000, 44100)}});
    ASSERT_TRUE(Start());
    CLibraryCaller caller(zure::ZureSoundEngineDispatch);
    ExpectEXQuery();
    EXPECT_EQ(caller.Call(9, {CLibraryCaller::Int(1), caller.String("se"), caller.String("half"), CLibraryCaller::Bool(false)}),
              Result::Bool(true));
    EXPECT_EQ(caller.Call(11, {CLibraryCaller::Int(1)}), Result::Bool(true));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    // The set's gain 0.5 times the effect's internal factor 0.5.
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 2000, 8);
}

} // namespace
