#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/apeg/ApegPlayer.h"
#include "images/apeg/MovieSound.h"
#include "images/apeg/PackYCbCrFrame.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(ApegQueue, PastPicturesAreDroppedUpToTheOneDue)
{
    apeg::SApegFrame frames[4];
    struct SCase {
        const char* what;
        bool lastDisplayable;
        std::int32_t t;
        std::int32_t front;
        std::size_t left;
    } const cases[] = {
        {"next displayable: 66 is shown", true, 70, 66, 2},
        {"next not displayable: 33 stays in front", false, 70, 33, 3},
        {"nothing due yet", true, -1, 0, 4},
        {"only the first due", true, 10, 0, 4},
        {"all past: the last stays", true, 500, 100, 1},
    };
    for (const SCase& c : cases) {
        apeg::PictureQueue queue;
        const std::int32_t times[4] = {0, 33, 66, 100};
        for (int i = 0; i < 4; ++i) {
            frames[i].displayable = i < 3 || c.lastDisplayable;
            queue.emplace(times[i], &frames[i]);
        }
        apeg::DropPastPictures(queue, c.t);
        EXPECT_EQ(queue.begin()->first, c.front) << c.what;
        EXPECT_EQ(queue.size(), c.left) << c.what;
    }
    apeg::PictureQueue empty;
    apeg::DropPastPictures(empty, 70);
    EXPECT_TRUE(empty.empty());
}

TEST(ApegPacking, ChromaFillsTheTopLeftQuarterWithRepeatedEdges)
{
    // 40 x 24 pads to 48 x 32: chroma 24 x 16.
    apeg::SApegFrame frame;
    frame.Allocate(40, 24);
    for (std::size_t i = 0; i < frame.y.size(); ++i)
        frame.y[i] = static_cast<std::int16_t>(i % 300);  // some below 16 and above 235
    for (std::size_t i = 0; i < frame.cb.size(); ++i) {
        frame.cb[i] = static_cast<std::int16_t>(20 + i % 200);
        frame.cr[i] = static_cast<std::int16_t>(-5 + i % 300);
    }
    testsupport::CTestSurface target(48, 32);
    apeg::PackYCbCrFrame(frame, target.GetPixelAddress(0, 0), target.GetPitch(), 48, 32);
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 48; ++c) {
            const std::uint8_t* p = target.GetPixelAddress(c, r);
            ASSERT_EQ(p[0], std::clamp<int>(frame.y[r * 48 + c], 16, 235)) << c << "," << r;
            ASSERT_EQ(p[3], 255) << c << "," << r;
            // Which chroma sample this pixel carries, if any.
            const int cc = std::min(c, 23), cr = std::min(r, 15);
            const bool hasChroma = c < 26 && r < 18;
            ASSERT_EQ(p[1], hasChroma ? std::clamp<int>(frame.cb[cr * 24 + cc], 16, 240) : 0) << c << "," << r;
            ASSERT_EQ(p[2], hasChroma ? std::clamp<int>(frame.cr[cr * 24 + cc], 16, 240) : 0) << c << "," << r;
        }
    }
    // A target of the movie's own size gets its rows and columns only.
    testsupport::CTestSurface small(40, 24);
    apeg::PackYCbCrFrame(frame, small.GetPixelAddress(0, 0), small.GetPitch(), 40, 24);
    EXPECT_EQ(small.GetPixelAddress(39, 23)[0], std::clamp<int>(frame.y[23 * 48 + 39], 16, 235));
}

// The sound engine's channels as a test plays them.
class CFakeChannels final : public apeg::IMovieSoundChannels {
public:
    bool LoadChannelFromMemory(int channel, const void* image, int size, int group) override
    {
        loaded.assign(static_cast<const std::uint8_t*>(image), static_cast<const std::uint8_t*>(image) + size);
        loadedChannel = channel;
        loadedGroup = group;
        return loads;
    }
    // A channel's stream starts from its beginning.
    bool PlayChannel(int) override
    {
        position = 0;
        return playing = true;
    }
    bool StopChannel(int) override
    {
        playing = false;
        return true;
    }
    bool SeekChannel(int, int ms) override
    {
        ++seeks;
        position = ms;
        return true;
    }
    bool IsChannelPlaying(int) override { return playing; }
    int GetChannelPosition(int) override { return position; }
    bool ReleaseChannel(int channel) override
    {
        released = channel;
        return true;
    }

    std::vector<std::uint8_t> loaded;
    int loadedChannel = -1, loadedGroup = -1, released = -1;
    bool loads = true;
    std::atomic<bool> playing{false};
    std::atomic<int> position{0};
    std::atomic<int> seeks{0};
};

class ApegPlayerTest : public testing::Test {
protected:
    static constexpr int kWidth = 40, kHeight = 24;

    void SetUp() override
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
        usernotice::SetNoBoxes(true);
        m_mainSystem.hasOutputLog = true;
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        apeg::SetMovieSoundChannels(nullptr);
        testing::internal::GetCapturedStderr();
        usernotice::SetNoBoxes(false);
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    // Ten pictures at one a second, key pictures at 0, 4000 and 8000.
    std::string WriteMovie(std::vector<std::uint8_t> sound = {})
    {
        apegtool::SClipSettings settings;
        settings.framesPerSecond = 1;
        settings.keyInterval = 4;
        settings.encoder.quantiserScale = 6;
        apegtool::SApegFile file = apegtest::EncodePattern(kWidth, kHeight, 10, settings);
        file.sound = std::move(sound);
        const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
        m_folder.WriteHostFile("movie.apg", std::string(bytes.begin(), bytes.end()));
        const std::string path = m_folder.EnginePath("movie.apg");
        apeg::CApegDecoder decoder;
        if (decoder.Open(path))
            m_pictures = apegtest::DecodeAll(decoder);
        return path;
    }

    // The target's luma is picture `time`'s, clamped as the packing does.
    bool ShowsPicture(testsupport::CTestSurface& target, std::uint32_t time)
    {
        const std::vector<std::uint8_t>& y = m_pictures.at(time).y;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                if (target.GetPixelAddress(c, r)[0] != std::clamp<int>(y[r * kWidth + c], 16, 235))
                    return false;
        return true;
    }

    // Asks for frames until the picture of `time` shows (the decode thread
    // works at its own pace), for at most a generous while.
    bool WaitForPicture(apeg::CApegPlayer& player, testsupport::CTestSurface& target, std::uint32_t time)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (player.GetFrame(&target) && ShowsPicture(target, time))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Waits until the decode thread has queued the whole movie, so that a
    // clock moved on finds its picture queued rather than jumping to the
    // next key picture as it does when decoding lags.
    static bool WaitForWholeMovie(apeg::CApegPlayer& player)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.GetQueuedCount() < 10) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::string> Notices() const { return m_mainSystem.outputLog.Notices(); }

    testsupport::CFakeMainSystem m_mainSystem;
    testsupport::CTempFolder m_folder;
    std::map<std::uint32_t, apegtool::SPlanes8> m_pictures;
};

TEST_F(ApegPlayerTest, WithoutSoundPlaysOnTheTimer)
{
    apeg::CApegPlayer player;
    m_mainSystem.time = 5000;
    ASSERT_TRUE(player.Open(WriteMovie(), 3, 0));
    testsupport::CTestSurface target(kWidth, kHeight);
    // Nothing is due before time 0, and there is no still picture.
    ASSERT_TRUE(player.Play(-100));
    EXPECT_EQ(player.GetTime(), -100);
    EXPECT_FALSE(player.GetFrame(&target));
    EXPECT_FALSE(player.IsEnd());

    ASSERT_TRUE(player.Play(0));
    EXPECT_EQ(player.GetTime(), 0);
    EXPECT_TRUE(WaitForPicture(player, target, 0));
    ASSERT_TRUE(WaitForWholeMovie(player));
    m_mainSystem.time = 5000 + 2500;
    EXPECT_TRUE(WaitForPicture(player, target, 2000));
    m_mainSystem.time = 5000 + 9999;
    EXPECT_FALSE(player.IsEnd());
    m_mainSystem.time = 5000 + 10000;
    EXPECT_TRUE(player.IsEnd());
    EXPECT_TRUE(WaitForPicture(player, target, 9000));
    // Played again after the decoder read its last picture: from the start.
    ASSERT_TRUE(player.Play(0));
    EXPECT_TRUE(WaitForPicture(player, target, 0));

    // One pixel narrower than the movie: the notice and no picture.
    testsupport::CTestSurface narrow(kWidth - 1, kHeight);
    EXPECT_FALSE(player.GetFrame(&narrow));
    ASSERT_FALSE(Notices().empty());
    // "サーフェスのサイズが足りません"
    EXPECT_EQ(Notices().back(), "\x83T\x81[\x83t\x83" "F\x83X\x82\xcc\x83T\x83" "C\x83Y\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n");
}

TEST_F(ApegPlayerTest, SeekShowsTheFirstPictureAtOrAfterItsTime)
{
    apeg::CApegPlayer player;
    ASSERT_TRUE(player.Open(WriteMovie(), 3, 0));
    // Key pictures at 0, 4000 and 8000: decoding starts at 4000, skips the
    // B pictures of 5000 and 6000 and stops at P 7000, the first decoded at
    // or after 5000.
    player.Seek(5000);
    EXPECT_EQ(player.GetTime(), 5000);
    testsupport::CTestSurface target(kWidth, kHeight);
    ASSERT_TRUE(player.GetFrame(&target));
    EXPECT_TRUE(ShowsPicture(target, 7000));
    // Playing on from 5000: the still picture shows until the key picture
    // at or after 5000 (8000) is due.
    m_mainSystem.time = 100;
    ASSERT_TRUE(player.Play(5000));
    ASSERT_TRUE(player.GetFrame(&target));
    EXPECT_TRUE(ShowsPicture(target, 7000));
    m_mainSystem.time = 100 + 3000;
    EXPECT_TRUE(WaitForPicture(player, target, 8000));
}

TEST_F(ApegPlayerTest, WithSoundTheChannelIsTheClock)
{
    CFakeChannels channels;
    apeg::CApegPlayer player;
    // No sound engine: a movie with sound does not open.
    const std::string path = WriteMovie({1, 2, 3, 4, 5});
    EXPECT_FALSE(player.Open(path, 7, 2));
    apeg::SetMovieSoundChannels(&channels);
    channels.loads = false;
    EXPECT_FALSE(player.Open(path, 7, 2));
    channels.loads = true;
    ASSERT_TRUE(player.Open(path, 7, 2));
    EXPECT_EQ(channels.loaded, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(channels.loadedChannel, 7);
    EXPECT_EQ(channels.loadedGroup, 2);

    channels.position = 700;
    ASSERT_TRUE(player.Play(0));
    EXPECT_TRUE(channels.playing);
    EXPECT_EQ(player.GetTime(), 0);
    EXPECT_EQ(channels.seeks, 0) << "a stream started at 0 is not sought";
    testsupport::CTestSurface target(kWidth, kHeight);
    EXPECT_TRUE(WaitForPicture(player, target, 0));
    ASSERT_TRUE(WaitForWholeMovie(player));
    channels.position = 3100;
    EXPECT_TRUE(WaitForPicture(player, target, 3000));
    EXPECT_FALSE(player.IsEnd());
    // Once the channel stops, the clock stands at the duration.
    channels.playing = false;
    EXPECT_EQ(player.GetTime(), 10000);
    EXPECT_TRUE(player.IsEnd());
    player.Close();
    EXPECT_EQ(channels.released, 7);
}

// Reopening the movie that plays sets its clock back to 0: the decode
// thread, which ended when it had read the last picture, must come back to
// serve the rewound clock.
TEST_F(ApegPlayerTest, AClockSetBackAfterTheWholeMovieWasReadShowsItsStartAgain)
{
    apeg::CApegPlayer player;
    m_mainSystem.time = 1000;
    ASSERT_TRUE(player.Open(WriteMovie(), 3, 0));
    ASSERT_TRUE(player.Play(0));
    ASSERT_TRUE(WaitForWholeMovie(player));
    m_mainSystem.time = 1000 + 9500;
    testsupport::CTestSurface target(kWidth, kHeight);
    EXPECT_TRUE(WaitForPicture(player, target, 9000));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.IsDecoding() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(player.IsDecoding()) << "the thread ends at the end of the file";

    ASSERT_TRUE(player.SetClock(0));
    EXPECT_EQ(player.GetTime(), 0);
    EXPECT_TRUE(WaitForPicture(player, target, 0));
    m_mainSystem.time = 1000 + 9500 + 3000;
    EXPECT_TRUE(WaitForPicture(player, target, 3000));

    // Paused, the clock moves without decoding; the still picture stays.
    player.Seek(5000);
    ASSERT_TRUE(player.GetFrame(&target));
    EXPECT_TRUE(ShowsPicture(target, 7000));
    player.SetClock(0);
    EXPECT_FALSE(player.IsDecoding());
    ASSERT_TRUE(player.GetFrame(&target));
    EXPECT_TRUE(ShowsPicture(target, 7000));
}

TEST_F(ApegPlayerTest, CloseAndPlayAgainWhileTheDecodeThreadRuns)
{
    const std::string path = WriteMovie();
    for (int round = 0; round < 3; ++round) {
        apeg::CApegPlayer player;
        ASSERT_TRUE(player.Open(path, 0, 0));
        ASSERT_TRUE(player.Play(0));
        ASSERT_TRUE(player.Play(0));
        testsupport::CTestSurface target(kWidth, kHeight);
        player.GetFrame(&target);
        if (round == 1) {
            player.Close();
        } else if (round == 2) {
            ASSERT_TRUE(player.Open(path, 0, 0));
        }
    }
}

} // namespace
