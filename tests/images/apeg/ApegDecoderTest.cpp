/*
 * Exercises the movie container through the decoder: opening, optional chunks, versions, key
 * picture lookup, seeking and reading up to the end or a bad chunk. The tests start from one small
 * encoded clip and change either its description before it is written or the finished bytes
 * afterwards. The result goes through the fixture's temporary folder, and a decoder must open it
 * before any lookup or read. Several tests open variant after variant with the same decoder, so
 * they also rely on a new Open replacing what the last one left.
 */
#include "foundation/usernotice/UserNotice.h"
#include "tests/images/apeg/ApegFixtures.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ApegContainer : public testing::Test {
protected:
    // A small movie: 32 x 16, 13 pictures (I every 6, two B between
    // references), 30 per second.
    static apegtool::SApegFile SmallMovie()
    {
        apegtool::SClipSettings settings;
        settings.keyInterval = 6;
        settings.encoder.quantiserScale = 8;
        return apegtest::EncodePattern(32, 16, 13, settings);
    }

    std::string Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "movie.apg")
    {
        m_folder.WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
        return m_folder.EnginePath(name);
    }
    std::string Write(const apegtool::SApegFile& file) { return Write(apegtool::WriteApegFile(file)); }

    // gtest builds a new fixture for each test, so every test has its own folder object and can
    // use the default file name.
    testsupport::CTempFolder m_folder;
};

TEST_F(ApegContainer, ThumbnailIsOptionalAndSoundMayBeEmpty)
{
    struct SCase {
        bool thumbnail;
        std::vector<std::uint8_t> sound;
    } const cases[] = {{false, {}}, {true, {}}, {false, {1, 2, 3}}, {true, {9, 8, 7, 6}}};
    for (const SCase& c : cases) {
        apegtool::SApegFile file = SmallMovie();
        // The thumbnail's content looks like an empty sound chunk: the tag SOND and a size of
        // zero. A reader that searched for the tag instead of stepping over the thumbnail by its
        // size would take this for the sound and lose the bytes 9, 8, 7, 6 of the last case.
        if (c.thumbnail)
            file.thumbnail = std::vector<std::uint8_t>{'S', 'O', 'N', 'D', 0, 0, 0, 0};
        file.sound = c.sound;
        apeg::CApegDecoder decoder;
        ASSERT_TRUE(decoder.Open(Write(file))) << c.thumbnail;
        EXPECT_EQ(decoder.GetSoundData(), c.sound);
        EXPECT_EQ(decoder.GetHeader().width, 32);
        // Integer milliseconds: 13 pictures at 30 per second give 433.
        EXPECT_EQ(decoder.GetHeader().duration, 13 * 1000 / 30);
        EXPECT_EQ(apegtest::DecodeAll(decoder).size(), 13u);
    }
}

TEST_F(ApegContainer, OnlyVersionsThreeAndFiveAreRead)
{
    testsupport::CFakeMainSystem mainSystem;
    mainSystem.hasOutputLog = true;
    testing::internal::CaptureStderr();
    apegtool::SApegFile file = SmallMovie();
    file.version = 4;
    apeg::CApegDecoder decoder;
    EXPECT_FALSE(decoder.Open(Write(file)));
    testing::internal::GetCapturedStderr();
    // This must stop the test on failure, since the next check indexes the first text.
    ASSERT_EQ(mainSystem.outputLog.texts.size(), 1u);
    // "APEG バージョン3, 5 以外のファイルはサポートしていません【version=4】"
    EXPECT_EQ(mainSystem.outputLog.texts[0],
              "APEG \x83o\x81[\x83W\x83\x87\x83\x93" "3, 5 \x88\xc8\x8aO\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xcd\x83T"
              "\x83|\x81[\x83g\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81yversion=4\x81z");

    std::map<std::uint32_t, apegtool::SPlanes8> decoded[2];
    const int versions[2] = {3, 5};
    for (int i = 0; i < 2; ++i) {
        // Only the version number changes between the two files, so their decoded pictures can be
        // compared by time. The decoder is the one that has just refused version 4, which shows
        // that a failed Open does not spoil it.
        file.version = versions[i];
        ASSERT_TRUE(decoder.Open(Write(file)));
        decoded[i] = apegtest::DecodeAll(decoder);
    }
    ASSERT_EQ(decoded[0].size(), 13u);
    for (const auto& [time, planes] : decoded[0])
        EXPECT_TRUE(planes.y == decoded[1][time].y && planes.cb == decoded[1][time].cb);
}

TEST_F(ApegContainer, KeyPictureLookup)
{
    apegtool::SApegFile file = SmallMovie();
    // With this off, the made-up entries below are what the lookup sees. Their offsets point at no
    // real pictures, which does no harm because this test never reads any.
    file.indexIntraPictures = false;
    file.keyPictures = {{0, 111}, {2000, 222}, {2000, 333}};
    apeg::CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Write(file)));
    // Two entries share the time 2000, and the first of them, 222, is expected in both directions.
    // Past the last entry, as at 5000, the lookup forward has nothing later to find and still
    // gives 222, not 333.
    struct SCase {
        std::uint32_t time, before, after;
    } const cases[] = {{0, 111, 111},    {1, 111, 222},      {1999, 111, 222},
                       {2000, 222, 222}, {2001, 222, 222},   {5000, 222, 222},
                       {0xFFFFFFFFu, 222, 222}};
    for (const SCase& c : cases) {
        EXPECT_EQ(decoder.KeyPictureAtOrBefore(c.time), c.before) << c.time;
        EXPECT_EQ(decoder.KeyPictureAtOrAfter(c.time), c.after) << c.time;
    }
    // Before every key picture: the first.
    file.keyPictures = {{100, 444}, {300, 555}};
    ASSERT_TRUE(decoder.Open(Write(file)));
    EXPECT_EQ(decoder.KeyPictureAtOrBefore(50), 444u);
    file.keyPictures.clear();
    ASSERT_TRUE(decoder.Open(Write(file)));
    // An empty table gives 0, the same value that SetPendingSeek takes as no seek.
    EXPECT_EQ(decoder.KeyPictureAtOrBefore(50), 0u);
    EXPECT_EQ(decoder.KeyPictureAtOrAfter(50), 0u);
}

TEST_F(ApegContainer, SeekStartsAtTheNextIntraPictureAndSkipsItsBPictures)
{
    // Decoding order: I0 P3 B1 B2 I6 B4 B5 P9 B7 B8 I12 B10 B11 (times in
    // pictures of 1000/30 ms).
    const apegtool::SApegFile file = SmallMovie();
    std::string order;
    for (const auto& chunk : file.pictures)
        order += chunk.type;
    // The offsets and times below depend on this exact order, so a change in the encoder's
    // grouping stops the test here.
    ASSERT_EQ(order, "IPBBIBBPBBIBB");
    apeg::CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Write(file)));
    const std::uint32_t secondKey = decoder.KeyPictureAtOrAfter(100);
    ASSERT_NE(secondKey, 0u);
    // Into the middle of the first group: the offset of P3, the second chunk.
    const std::uint32_t firstKey = decoder.KeyPictureAtOrBefore(0);
    // A picture chunk is a 4-byte tag, a 4-byte size and the payload, so the next chunk starts 8
    // bytes plus the payload size further on.
    const std::uint32_t p3 = firstKey + 8 + static_cast<std::uint32_t>(file.pictures[0].payload.size());
    decoder.SetPendingSeek(p3);
    apeg::SApegFrame frames[4];
    for (auto& f : frames)
        f.Allocate(32, 16);
    std::uint32_t time = 0;
    // I6, then its B pictures skipped and P9, both at once displayable;
    // then B7 and B8 as usual.
    const std::uint32_t expected[] = {200, 300, 233, 266};
    for (int i = 0; i < 4; ++i) {
        // Each picture gets a frame of its own, because B7 and B8 are predicted from I6 and P9,
        // which must stay intact in the first two frames. The times are the picture number times
        // 1000/30, so P9 comes at 300 before B7 at 233.
        ASSERT_TRUE(decoder.ReadPicture(frames[i], time));
        EXPECT_EQ(time, expected[i]) << i;
        EXPECT_TRUE(frames[i].displayable) << i;
    }
    EXPECT_TRUE(frames[0].reference);

    // Offset 0 is no seek: reading goes on where it was.
    decoder.SetPendingSeek(0);
    // This frame held B7, which no other picture refers to, so it can be overwritten. The next
    // chunk is I12, at 12 * 1000 / 30 = 400.
    ASSERT_TRUE(decoder.ReadPicture(frames[2], time));
    EXPECT_EQ(time, 400u);
}

// Writes the 32-bit value at offset.
void Patch(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Copying avoids an unaligned write, as the offset need not be a multiple of four. The caller
    // must leave at least four bytes from the offset to the end.
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST_F(ApegContainer, DamagedFilesAreRefusedBeforeAnythingIsAllocated)
{
    apegtool::SApegFile file = SmallMovie();
    file.sound = {1, 2, 3, 4};
    file.thumbnail = std::vector<std::uint8_t>{5, 6};
    const std::vector<std::uint8_t> good = apegtool::WriteApegFile(file);
    std::uint32_t headerSize = 0;
    std::memcpy(&headerSize, good.data() + 4, 4);
    // The header size is read from the file, so these offsets follow the header's real length. The
    // thumbnail chunk takes 10 bytes: 8 of tag and size and 2 of content.
    const std::size_t thumbnail = 8 + headerSize, sound = thumbnail + 10;
    struct SCase {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    } const cases[] = {
        {"magic", 0, 0x47455041u + 1},
        {"header size past the end", 4, 0xFFFFFFF0u},
        {"header too short", 4, 100},
        {"key count past the header", 8 + 140, 0x40000000u},
        {"width too large", 8 + 4, 5000},
        {"thumbnail size past the end", thumbnail + 4, 0xFFFFFFF8u},
        {"sound tag", sound, 0x444E4F54u},
        {"sound size past the end", sound + 4, 0x7FFFFFFFu},
    };
    for (const SCase& c : cases) {
        // Every case starts from the good bytes again, so just one field is wrong at a time.
        std::vector<std::uint8_t> bytes = good;
        Patch(bytes, c.offset, c.value);
        apeg::CApegDecoder decoder;
        EXPECT_FALSE(decoder.Open(Write(bytes))) << c.what;
    }
    // Every cut of the file either fails to open or reads what is there.
    for (std::size_t size = 0; size < good.size(); size += 7) {
        apeg::CApegDecoder decoder;
        if (decoder.Open(Write(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))))) {
            // The pictures are at the end of the file, so even the smallest cut takes bytes from
            // the last one, and fewer than 13 can be read.
            EXPECT_LT(apegtest::DecodeAll(decoder).size(), 13u) << size;
        }
    }
}

TEST_F(ApegContainer, ReadingStopsAtAChunkThatIsNoPicture)
{
    apegtool::SApegFile file = SmallMovie();
    std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
    // The last chunk's tag becomes "XPIC"; a chunk whose size passes the
    // end is refused too.
    const std::size_t last = bytes.size() - file.pictures.back().payload.size() - 8;
    bytes[last] = 'X';
    apeg::CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Write(bytes)));
    EXPECT_EQ(apegtest::DecodeAll(decoder).size(), 12u);
    // The right tag is put back so that the size alone is at fault. The last chunk is a B picture,
    // which no other picture needs, so the 12 before it still decode.
    bytes[last] = 'B';
    Patch(bytes, last + 4, 0x10000);
    ASSERT_TRUE(decoder.Open(Write(bytes)));
    EXPECT_EQ(apegtest::DecodeAll(decoder).size(), 12u);
}

TEST_F(ApegContainer, PredictedPictureWithoutReferenceCountsAsReadWithTimeZero)
{
    apegtool::SApegFile file = SmallMovie();
    // Without I0 the file begins with P3, which then has nothing to be predicted from.
    file.pictures.erase(file.pictures.begin());
    apeg::CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Write(file)));
    apeg::SApegFrame frame;
    frame.Allocate(32, 16);
    // Starting from a value other than 0 shows that ReadPicture itself sets the time to 0.
    std::uint32_t time = 77;
    ASSERT_TRUE(decoder.ReadPicture(frame, time));
    EXPECT_EQ(time, 0u);
}

} // namespace
