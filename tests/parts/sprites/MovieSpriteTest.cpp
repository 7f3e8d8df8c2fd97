/*
 * Checks a sprite that plays an APEG movie: colour packing, the two surfaces it shows in turn, and
 * reopening a movie from its binary record or EX text. The fixture encodes a short clip into a
 * temporary folder and decodes it once to get reference pictures. Two clocks are at work: the
 * player follows the fake main system's time, which only the tests move, while its decode thread
 * runs in real time. Checks on a picture therefore set the fake clock first and then keep updating
 * until the decoder has caught up.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/Surface.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/apeg/ApegPlayer.h"
#include "parts/sprites/MovieSprite.h"
#include "platform/TextCodec.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/parts/sprites/SpriteRoundTrip.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using partsengine::CMovieSprite;

// ShowsPicture indexes the reference luma with kWidth as the row length, so the clip and the
// comparisons must share these sizes.
constexpr int kWidth = 40, kHeight = 24;

// Sets up the factories, the clock and the movie file for each test. Tests release their sprites
// before they end, while the factories still exist.
class MovieSprite : public testing::Test {
protected:
    void SetUp() override
    {
        // The factories must exist before a sprite creates surfaces; TearDown destroys them in the
        // reverse order.
        CreateSurfaceFactory();
        CreateGraphImplement();
        m_mainSystem.time = 1000;
        // Ten pictures at one a second, key pictures at 0, 4000 and 8000.
        apegtool::SClipSettings settings;
        settings.framesPerSecond = 1;
        settings.keyInterval = 4;
        settings.encoder.quantiserScale = 6;
        const std::vector<std::uint8_t> bytes =
            apegtool::WriteApegFile(apegtest::EncodePattern(kWidth, kHeight, 10, settings));
        m_folder.WriteHostFile("movie.apg", std::string(bytes.begin(), bytes.end()));
        m_path = m_folder.EnginePath("movie.apg");
        apeg::CApegDecoder decoder;
        ASSERT_TRUE(decoder.Open(m_path));
        // The references come from decoding the written file, not from the source pattern, so loss
        // in the encoding does not count as a mismatch.
        m_pictures = apegtest::DecodeAll(decoder);
    }
    void TearDown() override
    {
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    // Whether the surface holds picture `time`'s luma, clamped as packed.
    bool ShowsPicture(ISurface* surface, std::uint32_t time) const
    {
        // The key must be the time of an existing picture, a multiple of 1000 up to 9000 here,
        // because at() throws for any other value.
        const std::vector<std::uint8_t>& y = m_pictures.at(time).y;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                if (surface->GetPixelAddress(c, r)[0] != std::clamp<int>(y[r * kWidth + c], 16, 235))
                    return false;
        return true;
    }
    // Whether every pixel holds the colour in packed form.
    static bool ShowsColor(ISurface* surface, int red, int green, int blue)
    {
        // A packed pixel holds luma, Cb and Cr in its first three bytes; nothing is checked beyond
        // them.
        const partsengine::SPackedYCbCr packed = partsengine::ColorToPackedYCbCr(red, green, blue);
        for (int r = 0; r < surface->GetHeight(); ++r)
            for (int c = 0; c < surface->GetWidth(); ++c) {
                const std::uint8_t* p = surface->GetPixelAddress(c, r);
                if (p[0] != packed.y || p[1] != packed.cb || p[2] != packed.cr)
                    return false;
            }
        return true;
    }
    // Updates until the shown surface holds picture `time` (the decode
    // thread works at its own pace), for at most a generous while.
    bool UpdateUntil(CMovieSprite& sprite, std::uint32_t time) const
    {
        // The limit uses the real clock because the fake one stands still during the loop. That
        // also keeps the same picture due however many passes the decoder needs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            sprite.Update(16);
            // The surface is fetched anew in each pass, since every update switches to the other
            // one.
            if (ShowsPicture(sprite.GetSpriteSurface().GetSurface(), time))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The movie's path as EX text writes it, each backslash doubled.
    std::string EscapedPath() const
    {
        std::string escaped;
        // An unescaped backslash would be taken as the start of an escape when the text is read.
        for (const char c : m_path)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return escaped;
    }

    // The player's time source. Adding to its time field moves playback on at once, without
    // waiting.
    testsupport::CFakeMainSystem m_mainSystem;
    testsupport::CTempFolder m_folder;
    std::string m_path;
    // Reference pictures by their time in milliseconds.
    std::map<std::uint32_t, apegtool::SPlanes8> m_pictures;
};

TEST(MovieColor, ColoursArePackedAsStudioRangeLumaAndChroma)
{
    struct SCase {
        int r, g, b;
        int y, cb, cr;
    };
    // Luma runs from 16 for black to 235 for white, and greys have both chroma values at 128.
    // Components are held to 0 to 255 before the conversion, so (-5, 300, 0) packs like pure green
    // (0, 255, 0).
    const SCase cases[] = {
        {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {255, 0, 0, 81, 90, 240},
        {0, 0, 255, 41, 240, 110},   {-5, 300, 0, 145, 54, 34},
    };
    for (const SCase& c : cases) {
        const partsengine::SPackedYCbCr packed = partsengine::ColorToPackedYCbCr(c.r, c.g, c.b);
        EXPECT_EQ(packed.y, c.y) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(packed.cb, c.cb) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(packed.cr, c.cr) << c.r << " " << c.g << " " << c.b;
    }
}

// Follows one sprite from opening through playing and reopening to a failed open, so the order of
// the steps matters.
TEST_F(MovieSprite, TheColourShowsUntilAPictureIsDueAndUpdatesAlternateTheSurfaces)
{
    auto* sprite = new CMovieSprite;
    EXPECT_EQ(sprite->GetType(), 28);
    // The last three arguments are the colour that fills the surfaces while no picture is due.
    ASSERT_TRUE(sprite->Open(m_path, 3, 1, 10, 200, 30));
    EXPECT_EQ(sprite->GetWidth(), kWidth);
    EXPECT_EQ(sprite->GetHeight(), kHeight);
    const ririduri::CSprite* engineSprite = sprite->GetSpriteSurface().GetSprite();
    ASSERT_NE(engineSprite, nullptr);
    EXPECT_EQ(engineSprite->yuv, 1);
    // The colour is there right after Open, so the sprite can be drawn before its first update.
    EXPECT_EQ(sprite->GetSpriteSurface().GetSurface(), sprite->GetSurfaceA());
    EXPECT_TRUE(ShowsColor(sprite->GetSurfaceA(), 10, 200, 30));

    // Not played: no picture is due, so each update writes the colour, into
    // B and then A.
    sprite->Update(16);
    // An update writes into the surface that is not on show and then shows it; the next one goes
    // back to the other.
    EXPECT_EQ(sprite->GetSpriteSurface().GetSurface(), sprite->GetSurfaceB());
    EXPECT_TRUE(ShowsColor(sprite->GetSurfaceB(), 10, 200, 30));
    sprite->Update(16);
    EXPECT_EQ(sprite->GetSpriteSurface().GetSurface(), sprite->GetSurfaceA());

    apeg::CApegPlayer* player = sprite->GetPlayer();
    ASSERT_TRUE(player->Play(0));
    // The clock has not moved since Play(0), so picture 0 stays due while the decode thread
    // produces it.
    EXPECT_TRUE(UpdateUntil(*sprite, 0));
    // Once the whole movie is queued, a clock moved on finds its picture
    // rather than the next key picture that a lagging decoder jumps to.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ten is the whole clip. The wait gives up after 20 seconds without failing by itself, and the
    // picture check below then decides.
    while (player->GetQueuedCount() < 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Three seconds at one picture a second make the picture at 3000 due.
    m_mainSystem.time += 3000;
    EXPECT_TRUE(UpdateUntil(*sprite, 3000));
    // The same file again keeps its player and goes back to 0.
    ASSERT_TRUE(sprite->Open(m_path, 3, 1, 0, 0, 0));
    EXPECT_EQ(sprite->GetPlayer(), player);
    // The fake clock still stands 3000 ms further on, so a time of 0 shows that playback was reset
    // and not merely left running.
    EXPECT_EQ(player->GetTime(), 0);

    // A failed open is logged and leaves the sprite empty.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sprite->Open(m_folder.EnginePath("none.apg"), 3, 1, 0, 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              platform::Cp932ToUtf8("\x81\x79\x83\x80\x81\x5b\x83\x72\x81\x5b\x83\x70\x81\x5b\x83\x63\x81\x7a\x83\x76"
                                    "\x83\x8c\x83\x43\x83\x84\x81\x5b\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73"
                                    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n"));
    EXPECT_EQ(sprite->GetPlayer(), nullptr);
    EXPECT_FALSE(sprite->HasSprite());
    EXPECT_EQ(sprite->GetWidth(), 0);
    EXPECT_EQ(sprite->GetFileName(), "");
    // An update without a player or surfaces must do nothing.
    sprite->Update(16);
    sprite->Release();
}

// Three sources, one empty, one in mid-play and one at its end, go through both storage forms, and
// the copy must save the same bytes as its source.
TEST_F(MovieSprite, SavesAndEXTextReopenTheMovieWhereItStood)
{
    // Empty: the byte 0, an empty name, five 0 and the play time -1.
    auto* empty = new CMovieSprite;
    fileimage::CFileImageMaker expected;
    expected.WriteBool(false);
    expected.WriteString("");
    for (const int value : {0, 0, 0, 0, 0, -1})
        expected.WriteInt32(value);
    EXPECT_EQ(spritetest::Saved(*empty), expected.GetImage());

    auto* ended = new CMovieSprite;
    ASSERT_TRUE(ended->Open(m_path, 5, 0, 0, 0, 0));
    ASSERT_TRUE(ended->GetPlayer()->Play(0));
    // The clip lasts ten seconds, so moving the clock by 10000 ms brings the player to its end
    // with no decoding to wait for.
    m_mainSystem.time += 10000;
    ASSERT_TRUE(ended->GetPlayer()->IsEnd());
    // Opened only after the clock was moved; played earlier, this movie would have run on as well.
    // With the clock now still, its play time stays exactly 3000.
    auto* playing = new CMovieSprite;
    ASSERT_TRUE(playing->Open(m_path, 4, 2, 1, 2, 3));
    ASSERT_TRUE(playing->GetPlayer()->Play(3000));

    struct SCase {
        const char* name;
        CMovieSprite* source;
        int playTime;
    };
    for (const SCase& c : {SCase{"empty", empty, -1}, SCase{"playing", playing, 3000},
                           SCase{"ended", ended, -1}}) {
        SCOPED_TRACE(c.name);
        const auto bytes = spritetest::Saved(*c.source);
        // The play time is the last field of the record, so its four bytes can be read without
        // parsing the rest. It is -1 both without a movie and for one that has ended.
        fileimage::CFileImageAnalyser tail(bytes.data() + bytes.size() - 4, bytes.data() + bytes.size());
        std::int32_t playTime = 0;
        ASSERT_TRUE(tail.ReadInt32(playTime));
        EXPECT_EQ(playTime, c.playTime);

        std::vector<std::string> lines;
        c.source->DumpEX(lines);
        for (const bool fromText : {false, true}) {
            auto* loaded = new CMovieSprite;
            if (fromText) {
                spritetest::ReadLines(*loaded, lines);
            } else {
                fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + bytes.size());
                ASSERT_TRUE(loaded->Load(40, reader, false));
            }
            EXPECT_EQ(loaded->GetFileName(), c.source->GetFileName());
            EXPECT_EQ(loaded->HasSprite(), c.source->HasSprite());
            // Equal bytes include the play time, so a reopened movie has to stand where its source
            // stood.
            EXPECT_EQ(spritetest::Saved(*loaded), bytes);
            // Of the sources with -1 only the ended one has a player; the empty one has no
            // position to check.
            if (loaded->GetPlayer() && c.playTime < 0) {
                // Standing at its end.
                EXPECT_TRUE(loaded->GetPlayer()->IsEnd());
                // The end is stored as -1 but restored as the full duration, so the copy does not
                // start again from 0.
                EXPECT_EQ(loaded->GetPlayer()->GetTime(), loaded->GetPlayer()->GetHeader().duration);
            }
            loaded->Release();
        }
    }
    std::vector<std::string> lines;
    playing->DumpEX(lines);
    // After the leading 1 come the path, the two numbers given to Open, the colour as a list and
    // the play time, in the same order as in the record.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "\x8d\xec\x90\xac\x83\x74\x83\x89\x83\x4f = 1",
                         "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc = \"" + EscapedPath() + "\"",
                         "\x83\x54\x83\x45\x83\x93\x83\x68\x82\x68\x82\x63 = 4",
                         "\x83\x54\x83\x45\x83\x93\x83\x68\x83\x4f\x83\x8b\x81\x5b\x83\x76 = 2",
                         "\x90\x46 = [1, 2, 3]", "\x8d\xc4\x90\xb6\x8e\x9e\x8a\xd4 = 3000"}));

    // A short record changes nothing.
    const auto bytes = spritetest::Saved(*playing);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
        fileimage::CFileImageAnalyser reader(bytes.data(), bytes.data() + cut);
        EXPECT_FALSE(playing->Load(40, reader, false)) << cut;
    }
    // The refused loads must leave the open movie in place, so the record has to be read in full
    // before the old player is given up.
    EXPECT_NE(playing->GetPlayer(), nullptr);
    ended->Release();
    playing->Release();
    empty->Release();
}

} // namespace
