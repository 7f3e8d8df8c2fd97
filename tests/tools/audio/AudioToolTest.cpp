/*
 * Runs the merel-audio tool and reads its WAV and Ogg files back through the engine's sound
 * classes. The first test makes a looped tone, checks its format and loop, then encodes that same
 * WAV to Ogg, so the second run depends on the file of the first. The other test checks the exit
 * status for bad input and for bad command lines.
 */
#include "sound/SoundDataOgg.h"
#include "sound/SoundDataWav.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Copies four bytes, so at needs no alignment, but at + 4 must not pass the end of bytes.
std::uint32_t Le32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

TEST(AudioTool, WritesAToneAsWavWithItsLoopAndAsOgg)
{
    testsupport::CTempFolder folder;
    ASSERT_EQ(testsupport::RunTool("merel-audio", {"wav", folder.HostPath("tone.wav"), "--tone", "440", "--frames",
                                                   "22050", "--rate", "22050", "--channels", "1", "--bits", "8",
                                                   "--loop", "100", "2000"}),
              0);
    const auto wav = FileBytes(folder.ReadHostFile("tone.wav"));
    zure::CSoundDataWav data;
    ASSERT_TRUE(data.OpenMemory(wav.data(), static_cast<int>(wav.size())));
    zure::CWaveFormat format;
    ASSERT_TRUE(data.GetWaveFormat(&format));
    EXPECT_EQ(format.GetSamplesPerSec(), 22050);
    EXPECT_EQ(format.GetChannels(), 1);
    EXPECT_EQ(format.GetBitsPerSample(), 8);
    // One second of mono at one byte a sample: 22050 frames make 22050 bytes.
    EXPECT_EQ(data.GetSize(), 22050);
    // The first sampler loop's start and end stand 44 bytes into "smpl".
    const std::size_t smpl = 12 + 24;
    ASSERT_EQ(std::memcmp(wav.data() + smpl, "smpl", 4), 0);
    // The 8 skips the chunk's own tag and size.
    EXPECT_EQ(Le32At(wav, smpl + 8 + 44), 100u);
    EXPECT_EQ(Le32At(wav, smpl + 8 + 48), 2000u);

    // The WAV again, as Ogg Vorbis: same rate and channels, same length.
    ASSERT_EQ(testsupport::RunTool("merel-audio", {"ogg", folder.HostPath("tone.ogg"), "--from", folder.HostPath("tone.wav")}), 0);
    const auto ogg = FileBytes(folder.ReadHostFile("tone.ogg"));
    zure::CSoundDataOgg decoded;
    ASSERT_TRUE(decoded.OpenMemory(ogg.data(), static_cast<int>(ogg.size())));
    ASSERT_TRUE(decoded.GetWaveFormat(&format));
    EXPECT_EQ(format.GetSamplesPerSec(), 22050);
    EXPECT_EQ(format.GetChannels(), 1);
    // The decoder gives 16-bit samples, so the same 22050 frames take twice the bytes of the 8-bit
    // WAV.
    EXPECT_EQ(decoded.GetSize(), 22050 * 2);
}

TEST(AudioTool, RefusesWhatItCannotMake)
{
    testsupport::CTempFolder folder;
    folder.WriteHostFile("bad.wav", "RIFF....WAVE");
    EXPECT_EQ(testsupport::RunTool("merel-audio", {"ogg", folder.HostPath("x.ogg"), "--from", folder.HostPath("bad.wav")}),
              1);
    // Status 1 means the work itself failed; the two runs below end with 2, for an unknown format
    // and for a missing source.
    EXPECT_EQ(testsupport::RunTool("merel-audio", {"wav", folder.HostPath("x.wav"), "--tone", "440", "--bits", "24"}), 1);
    EXPECT_EQ(testsupport::RunTool("merel-audio", {"mp3", folder.HostPath("x.mp3"), "--tone", "440"}), 2);
    EXPECT_EQ(testsupport::RunTool("merel-audio", {"wav", folder.HostPath("x.wav")}), 2);
}

} // namespace
