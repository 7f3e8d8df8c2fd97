/*
 * Builds WAV images, some by hand from chunks and some with the audio tools, and checks how
 * zure::CSoundDataWav opens, reads, seeks and closes them from memory and from disk. The string
 * helpers nest: a format body goes into a chunk, and chunks go into a RIFF frame, which lets a
 * case break one detail at a time. The last test checks the conversions between bytes and
 * milliseconds on zure::CWaveFormat alone.
 */
#include "sound/SoundDataWav.h"

#include "tests/sound/SoundFixtures.h"
#include "tests/support/TempFolder.h"
#include "tools/audio/AudioWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Lowest byte first, as RIFF sizes are stored: 44100 is 0xAC44 and becomes 44 AC 00 00.
std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A "fmt " chunk of 44100 Hz 16-bit stereo with the given body size.
std::string FmtChunk(std::uint32_t size = 16)
{
    // The explicit length keeps the zero bytes; without it the string would end at the first one.
    std::string body("\x01\x00\x02\x00", 4);
    body += Le32(44100) + Le32(176400) + std::string("\x04\x00\x10\x00", 4);
    // A size above 16 pads the body with zeros, so the 18-byte case differs only in its length.
    body.resize(size, '\0');
    return "fmt " + Le32(size) + body;
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts the "WAVE" mark as well as the chunks, hence the 4: with no chunks it
    // is 4.
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

struct SOpenCase {
    const char* name;
    std::string image;
    bool opens;
};

TEST(SoundDataWav, OpenMemoryChecksTheChunks)
{
    const std::string pcm(8, '\x11');
    // Each image departs from a good one in one way. In "fmt cut short" the 24-byte chunk keeps 20
    // bytes, so 12 of the 16 body bytes it claims are there. A "LIST" chunk is skipped when its 2
    // bytes exist and refused when it claims 1000.
    const SOpenCase cases[] = {
        {"header only", Riff(""), false},
        {"not RIFF", "RIFX" + Riff(FmtChunk() + "data" + Le32(8) + pcm).substr(4), false},
        {"not WAVE", Riff(FmtChunk() + "data" + Le32(8) + pcm).replace(8, 4, "AVI "), false},
        {"fmt of 18 bytes", Riff(FmtChunk(18) + "data" + Le32(8) + pcm), false},
        {"fmt cut short", Riff(FmtChunk().substr(0, 20)), false},
        {"no data chunk", Riff(FmtChunk()), false},
        {"other chunk runs past the end", Riff(FmtChunk() + "LIST" + Le32(1000) + "xx"), false},
        {"other chunk skipped", Riff(FmtChunk() + "LIST" + Le32(2) + "xx" + "data" + Le32(8) + pcm), true},
        {"data before fmt", Riff("data" + Le32(8) + pcm + FmtChunk()), true},
    };
    for (const auto& c : cases) {
        zure::CSoundDataWav data;
        const auto image = Bytes(c.image);
        EXPECT_EQ(data.OpenMemory(image.data(), static_cast<int>(image.size())), c.opens) << c.name;
        // A refused image must also leave the object closed, not half open.
        EXPECT_EQ(data.IsOpen(), c.opens) << c.name;
    }
}

TEST(SoundDataWav, DataBeforeFmtOpensWithAnEmptyFormat)
{
    const auto image = Bytes(Riff("data" + Le32(4) + "abcd" + FmtChunk()));
    zure::CSoundDataWav data;
    ASSERT_TRUE(data.OpenMemory(image.data(), static_cast<int>(image.size())));
    zure::CWaveFormat format;
    // A value the image does not hold, so the 0 read below shows that GetWaveFormat overwrote the
    // format.
    format.SetChannels(9);
    ASSERT_TRUE(data.GetWaveFormat(&format));
    EXPECT_EQ(format.GetChannels(), 0);
    EXPECT_EQ(format.GetSamplesPerSec(), 0);
    EXPECT_EQ(format.GetBitsPerSample(), 0);
}

TEST(SoundDataWav, ReadsToTheEndThenReportsIt)
{
    audio::SPcm pcm = soundtest::MakeIndexedPcm(150); // 600 bytes
    const auto image = audio::MakeWav(pcm);
    zure::CSoundDataWav data;
    ASSERT_TRUE(data.OpenMemory(image.data(), static_cast<int>(image.size())));
    EXPECT_EQ(data.GetSize(), 600);
    zure::CWaveFormat format;
    ASSERT_TRUE(data.GetWaveFormat(&format));
    EXPECT_EQ(format.GetSamplesPerSec(), 44100);
    EXPECT_EQ(format.GetBlockAlign(), 4);

    std::vector<std::uint8_t> out(1000);
    int read = -1;
    // A read that gets fewer bytes than asked still succeeds; it fails only once nothing is left,
    // and then sets the count to 0.
    EXPECT_TRUE(data.Read(out.data(), 1000, &read));
    EXPECT_EQ(read, 600);
    EXPECT_EQ(std::memcmp(out.data(), pcm.bytes.data(), 600), 0);
    EXPECT_FALSE(data.Read(out.data(), 1000, &read));
    EXPECT_EQ(read, 0);

    // A seek must land below the size, so 600 is refused. Offset 599 is accepted although it is no
    // multiple of the 4-byte frame, and it makes the data readable again after its end.
    EXPECT_FALSE(data.Seek(600));
    EXPECT_TRUE(data.Seek(599));
    EXPECT_EQ(data.GetPosition(), 599);
    EXPECT_TRUE(data.Read(out.data(), 1000, &read));
    EXPECT_EQ(read, 1);
}

TEST(SoundDataWav, DataSizeBeyondTheBytesIsCutToThem)
{
    // The "data" chunk claims 1000 bytes; 8 follow, in memory and on disk.
    const auto image = Bytes(Riff(FmtChunk() + "data" + Le32(1000) + std::string(8, '\x22')));
    zure::CSoundDataWav memory;
    ASSERT_TRUE(memory.OpenMemory(image.data(), static_cast<int>(image.size())));
    // The size is what can be read, not what the chunk claims, so Read below stops at 8 bytes too.
    EXPECT_EQ(memory.GetSize(), 8);

    testsupport::CTempFolder folder;
    folder.WriteHostFile("cut.wav", std::string(image.begin(), image.end()));
    zure::CSoundDataWav file;
    ASSERT_TRUE(file.Open(folder.EnginePath("cut.wav").c_str(), 0, -1));
    EXPECT_EQ(file.GetSize(), 8);
    std::uint8_t out[16];
    int read = 0;
    EXPECT_TRUE(file.Read(out, 16, &read));
    EXPECT_EQ(read, 8);
    EXPECT_FALSE(file.Read(out, 16, &read));
}

TEST(SoundDataWav, OpensAFileAndClosesBackToNothing)
{
    audio::SPcm pcm = soundtest::MakeIndexedPcm(100);
    const audio::SLoop loop{10, 90};
    const auto image = audio::MakeWav(pcm, &loop);
    testsupport::CTempFolder folder;
    folder.WriteHostFile("tone.wav", std::string(image.begin(), image.end()));

    zure::CSoundDataWav data;
    // The failed open leaves the object usable: the next line opens another file with it.
    EXPECT_FALSE(data.Open(folder.EnginePath("missing.wav").c_str(), 0, -1));
    ASSERT_TRUE(data.Open(folder.EnginePath("tone.wav").c_str(), 0, -1));
    EXPECT_EQ(data.GetSize(), 400);
    // Byte 396 starts the last of the 100 frames, so exactly 4 bytes remain.
    ASSERT_TRUE(data.Seek(396));
    std::uint8_t last[4];
    int read = 0;
    ASSERT_TRUE(data.Read(last, 4, &read));
    EXPECT_EQ(std::memcmp(last, pcm.bytes.data() + 396, 4), 0);

    EXPECT_TRUE(data.Close());
    EXPECT_FALSE(data.IsOpen());
    // Closed data tells its state by position -1 and size 0, and gives no format.
    EXPECT_EQ(data.GetPosition(), -1);
    EXPECT_EQ(data.GetSize(), 0);
    zure::CWaveFormat format;
    EXPECT_FALSE(data.GetWaveFormat(&format));
}

TEST(WaveFormat, ConvertsBytesAndMilliseconds)
{
    zure::CWaveFormat stereo;
    stereo.SetSamplesPerSec(44100);
    stereo.SetChannels(2);
    stereo.SetBitsPerSample(16);
    stereo.SetBlockAlign(4);
    // One byte is less than a 4-byte frame and counts as 0 ms; 4410 frames at 44100 Hz are 100 ms.
    EXPECT_EQ(BytesToMs(stereo, 1), 0);
    EXPECT_EQ(BytesToMs(stereo, 4410 * 4), 100);
    EXPECT_EQ(BytesToMsByAvg(stereo, 176400), 1000); // no average rate: by frames
    // Once an average rate is set it decides: 176400 / 88200 is 2 seconds, though the frames alone
    // give 1.
    stereo.SetAvgBytesPerSec(88200);
    EXPECT_EQ(BytesToMsByAvg(stereo, 176400), 2000);

    zure::CWaveFormat unset; // rate 0 counts as 44100, block from bits x channels
    unset.SetBitsPerSample(16);
    unset.SetChannels(2);
    // 16 bits times 2 channels make 4 bytes a frame, and 44100 of them a second make 176400.
    EXPECT_EQ(MsToBytes(unset, 1000), 176400u);
    EXPECT_EQ(GetBytesPerFrame(unset), 4);
    zure::CWaveFormat empty;
    // With bits and channels both 0 the frame size falls back to 4 instead of 0.
    EXPECT_EQ(GetBytesPerFrame(empty), 4);
}

} // namespace
