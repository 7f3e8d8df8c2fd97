/*
 * Encodes short tones to Ogg Vorbis in memory and compares what zure::CSoundDataOgg hands out with
 * what the vorbisfile library decodes from the same bytes. The tests cover whole reads, seeks,
 * refused input, streams cut short and a stream packed inside a larger file. Positions and sizes
 * count decoded 16-bit PCM bytes, not frames or bytes of the encoded stream.
 */
#include "sound/SoundDataOgg.h"

#include "tests/support/TempFolder.h"
#include "tools/audio/AudioWriter.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace {

// A failed encoding is recorded as a test failure but does not stop the caller, which then works
// on whatever bytes came back.
std::vector<std::uint8_t> EncodeTone(std::uint32_t frames, int channels, int rate = 44100)
{
    const audio::SPcm pcm = audio::MakeTone(440.0, 0.5, frames, rate, channels, 16);
    std::vector<std::uint8_t> ogg;
    std::string error;
    EXPECT_TRUE(audio::EncodeVorbis(pcm, 0.3f, ogg, error)) << error;
    return ogg;
}

// What a plain vorbisfile loop decodes from the image, from frame on.
std::vector<std::uint8_t> DecodeWithVorbisfile(std::vector<std::uint8_t> image, std::int64_t frame = 0)
{
    OggVorbis_File file;
    // The stream reads straight from image, the function's own copy, so it must be closed before
    // that copy goes away.
    FILE* stream = fmemopen(image.data(), image.size(), "rb");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(ov_open_callbacks(stream, &file, nullptr, 0, OV_CALLBACKS_DEFAULT), 0);
    if (frame > 0) {
        EXPECT_EQ(ov_pcm_seek(&file, frame), 0);
    }
    std::vector<std::uint8_t> pcm;
    char buffer[4096];
    int section = 0;
    long got;
    // Asks for little-endian, 2-byte, signed samples. ov_read gives 0 at the end and a negative
    // value on an error, so both end the loop.
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
        pcm.insert(pcm.end(), buffer, buffer + got);
    ov_clear(&file); // closes the stream
    return pcm;
}

TEST(SoundDataOgg, ReadsWhatVorbisfileDecodes)
{
    const auto image = EncodeTone(30000, 2);
    const auto expected = DecodeWithVorbisfile(image);
    // 30000 frames of 2 channels at 2 bytes each make 120000 bytes.
    ASSERT_EQ(expected.size(), 30000u * 4);

    zure::CSoundDataOgg data;
    ASSERT_TRUE(data.OpenMemory(image.data(), static_cast<int>(image.size())));
    EXPECT_EQ(data.GetSize(), 120000);
    zure::CWaveFormat format;
    ASSERT_TRUE(data.GetWaveFormat(&format));
    EXPECT_EQ(format.GetFormatTag(), 1);
    EXPECT_EQ(format.GetChannels(), 2);
    EXPECT_EQ(format.GetSamplesPerSec(), 44100);
    EXPECT_EQ(format.GetAvgBytesPerSec(), 176400);
    EXPECT_EQ(format.GetBlockAlign(), 4);
    EXPECT_EQ(format.GetBitsPerSample(), 16);

    // Reads of odd sizes that cut across the decoder's chunks.
    std::vector<std::uint8_t> got;
    std::vector<std::uint8_t> buffer(7777);
    int read = 0;
    // These four reads take 11876 bytes, an even count reached through odd offsets, so samples are
    // split between calls. The loop after them takes the rest until Read answers false with a
    // count of 0.
    for (int size : {1, 4095, 7777, 3}) {
        ASSERT_TRUE(data.Read(buffer.data(), size, &read));
        got.insert(got.end(), buffer.begin(), buffer.begin() + read);
    }
    while (data.Read(buffer.data(), 7777, &read))
        got.insert(got.end(), buffer.begin(), buffer.begin() + read);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(data.GetPosition(), 120000);
}

TEST(SoundDataOgg, SeekLandsOnTheFrameAsked)
{
    const auto image = EncodeTone(20000, 1, 22050);
    zure::CSoundDataOgg data;
    ASSERT_TRUE(data.OpenMemory(image.data(), static_cast<int>(image.size())));
    // The order makes the second seek go backwards. Frame 19999 is the last one and leaves a
    // single 2-byte sample to read.
    for (std::int64_t frame : {12345, 0, 19999}) {
        const auto expected = DecodeWithVorbisfile(image, frame);
        // Seek takes a byte offset: with mono 16-bit sound frame 12345 lies at byte 24690.
        ASSERT_TRUE(data.Seek(static_cast<int>(frame * 2)));
        EXPECT_EQ(data.GetPosition(), frame * 2);
        // The ten spare bytes let a read that runs too far show up as a longer result.
        std::vector<std::uint8_t> got(expected.size() + 10);
        int read = 0;
        ASSERT_TRUE(data.Read(got.data(), static_cast<int>(got.size()), &read));
        got.resize(static_cast<std::size_t>(read));
        EXPECT_EQ(got, expected) << "frame " << frame;
    }
}

TEST(SoundDataOgg, RefusesWhatIsNoStreamOfSound)
{
    zure::CSoundDataOgg data;
    // One byte repeated 500 times never forms the "OggS" mark that starts an Ogg page.
    const std::vector<std::uint8_t> garbage(500, 0x4F);
    EXPECT_FALSE(data.OpenMemory(garbage.data(), static_cast<int>(garbage.size())));
    EXPECT_FALSE(data.OpenMemory(nullptr, 10));
    EXPECT_FALSE(data.OpenMemory(garbage.data(), 0));
    // A stream with headers and no sound: its length is not positive.
    const auto silent = EncodeTone(0, 2);
    EXPECT_FALSE(data.OpenMemory(silent.data(), static_cast<int>(silent.size())));
    EXPECT_FALSE(data.IsOpen());
    zure::CWaveFormat format;
    // Asking closed data for its format still succeeds here, and the format has 0 channels.
    EXPECT_TRUE(data.GetWaveFormat(&format));
    EXPECT_EQ(format.GetChannels(), 0);
    EXPECT_FALSE(data.Seek(0));
}

TEST(SoundDataOgg, ACutStreamHandsOutWhatItHasThenEnds)
{
    // Long enough for several pages: a cut keeps the whole pages before it.
    const auto image = EncodeTone(8 * 44100, 2);
    const auto whole = DecodeWithVorbisfile(image);
    int opened = 0;
    // The step is rounded down, so the last cut may miss only a few bytes: an image of 1003 bytes
    // would be cut at 125, 250 and so on up to 1000.
    for (std::size_t cut = image.size() / 8; cut < image.size(); cut += image.size() / 8) {
        const std::vector<std::uint8_t> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        zure::CSoundDataOgg data;
        if (!data.OpenMemory(part.data(), static_cast<int>(part.size())))
            continue;
        ++opened;
        // Each read asks for a full 4096 bytes, even when less sound is left, so the buffer needs
        // that much room past the end.
        std::vector<std::uint8_t> got(static_cast<std::size_t>(data.GetSize()) + 4096);
        std::size_t total = 0;
        int read = 0;
        while (data.Read(got.data() + total, 4096, &read))
            total += static_cast<std::size_t>(read);
        EXPECT_EQ(read, 0);
        EXPECT_LE(total, static_cast<std::size_t>(data.GetSize()));
        EXPECT_EQ(std::memcmp(got.data(), whole.data(), total), 0) << "cut at " << cut;
    }
    // Cuts that do not open are skipped above; without this check the test would pass even if none
    // opened.
    EXPECT_GT(opened, 0);
}

TEST(SoundDataOgg, OpensAPartOfAFile)
{
    const auto image = EncodeTone(5000, 2);
    std::string file(100, 'x');
    file.append(image.begin(), image.end());
    testsupport::CTempFolder folder;
    folder.WriteHostFile("packed.bin", file);
    const std::string path = folder.EnginePath("packed.bin");

    zure::CSoundDataOgg data;
    // Offset 100 skips the leading filler. A length of -1 takes the rest of the file, which here
    // is the same stream, so both opens give 5000 * 4 = 20000 bytes.
    ASSERT_TRUE(data.Open(path.c_str(), 100, static_cast<int>(image.size())));
    EXPECT_EQ(data.GetSize(), 20000);
    ASSERT_TRUE(data.Open(path.c_str(), 100, -1));
    EXPECT_EQ(data.GetSize(), 20000);
    // An offset equal to the file's size leaves nothing to open, and an explicit length of 0 is
    // refused too.
    EXPECT_FALSE(data.Open(path.c_str(), static_cast<int>(file.size()), -1));
    EXPECT_FALSE(data.Open(path.c_str(), 100, 0));
}

} // namespace
