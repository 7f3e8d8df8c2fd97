// The sound engine in the running program: a game plays an Ogg by name and
// SDL's disk driver keeps what the player would hear.
#include "sound/SoundDataOgg.h"
#include "sound/SoundEngineTexts.h"
#include "tests/host/GameProcess.h"
#include "tests/support/ScriptProgram.h"
#include "tools/audio/AudioWriter.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using hosttest::CGameProcess;

// Plays "tone" on sound number 1 and waits for its end, then ends the game.
std::string PlayOnceScript()
{
    testsupport::SScriptProgram program;
    // Sound 1 is polled with a "Peek" in each pass, so the program keeps pumping while the tone
    // plays. The loop after "Exit" goes on pumping and never falls off the end of the code.
    program.code = R"(main:
        PUSH 1 S_PUSH "tone" CALLHLL "ZureSoundEngine" "PlaySoundByName" void POP
    wait:
        CALLHLL "system" "Peek" void
        PUSH 1 CALLHLL "ZureSoundEngine" "IsSoundPlaying" void
        JUMP_IF_NONZERO wait
        PUSH 0 CALLHLL "system" "Exit" void
    pump:
        CALLHLL "system" "Peek" void
        JUMP pump
    )";
    program.libraries = "\"system\", \"ZureSoundEngine\"";
    return testsupport::ScriptProgram(program);
}

// Packs the entries into an archive image in memory and writes it as the game's "codeSound.obk".
// It returns void because ASSERT_TRUE can only be used in such a function.
void WriteArchive(CGameProcess& game, const std::vector<obkpack::SPackEntry>& entries)
{
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(obkpack::BuildOBKImage(entries, {}, image, error)) << error;
    game.WriteGameFile("codeSound.obk", std::string(image.begin(), image.end()));
}

// Reads the raw capture as 16-bit samples in host byte order. An odd last byte is dropped, and a
// file that cannot be opened gives an empty vector, which the caller's check on the first audible
// sample turns into a failure.
std::vector<std::int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(SoundGame, AnOggPlayedByNameIsHeardAtItsFinalVolume)
{
    CGameProcess game;
    game.WriteStartIni("SoundGame");
    game.WriteScript(PlayOnceScript());
    audio::SPcm pcm = audio::MakeTone(330.0, 0.6, 22050, 44100, 2, 16);
    std::vector<std::uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(audio::EncodeVorbis(pcm, 0.5f, ogg, error)) << error;
    WriteArchive(game, {{"tone.ogg", ogg}});
    const std::string capture = game.Folder().HostPath("capture.raw");
    // The run has to end before the capture is read. The expected 0 is the code that the script
    // passes to "Exit".
    ASSERT_EQ(game.Run({"-C=1"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture}), 0) << game.Output();

    // What vorbisfile decodes, scaled by the effect's final volume: group 2
    // without a group table, internal factor 0.5, at the device's 16.16 gain
    // of -602 hundredths of a decibel.
    auto* data = new zure::CSoundDataOgg;
    ASSERT_TRUE(data->OpenMemory(ogg.data(), static_cast<int>(ogg.size())));
    std::vector<std::int16_t> decoded(static_cast<std::size_t>(data->GetSize()) / 2);
    int read = 0;
    data->Read(decoded.data(), static_cast<int>(decoded.size() * 2), &read);
    data->Release();
    // The count is in bytes. A short read would leave zeros at the end of the buffer, and these
    // would then be compared as if they were sound.
    ASSERT_EQ(static_cast<std::size_t>(read), decoded.size() * 2);
    // Hundredths of a decibel become an amplitude factor through 10^(x/2000). Here that is about
    // 0.500035, or 32770.26 in 16.16, floored to 32770, so a decoded sample of 1000 is expected as
    // 500.
    const double gain = std::floor(std::pow(10.0, -602.0 / 2000.0) * 65536.0) / 65536.0;

    const std::vector<std::int16_t> heard = ReadSamples(capture);
    std::size_t first = 0;
    // The capture can begin with silence of any length, so both streams are lined up at their
    // first nonzero sample.
    while (first < heard.size() && heard[first] == 0)
        ++first;
    std::size_t start = 0;
    while (start < decoded.size() && decoded[start] == 0)
        ++start;
    ASSERT_LT(first, heard.size());
    ASSERT_GE(heard.size() - first, decoded.size() - start) << "the whole sound was heard";
    int worst = 0;
    for (std::size_t i = 0; start + i < decoded.size(); ++i) {
        const int expected = static_cast<int>(decoded[start + i] * gain);
        worst = std::max(worst, std::abs(heard[first + i] - expected));
    }
    EXPECT_LE(worst, 1) << "one step of the 16-bit output";

    // The player's group volumes were kept.
    bool volumeFile = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game.Folder().HostPath("home")))
        volumeFile = volumeFile || entry.path().filename() == "Volume.sav";
    EXPECT_TRUE(volumeFile);
}

TEST(SoundGame, AnArchiveThatCannotBeReadEndsTheStart)
{
    CGameProcess game;
    game.WriteStartIni("SoundGame");
    game.WriteScript(PlayOnceScript());
    game.WriteGameFile("codeVoice.obk", "no archive here");
    game.Run({"-C=1"});
    const std::string output = game.Output();
    EXPECT_NE(output.find(zure::texts::kEngineInitFailed), std::string::npos) << output;
    // The literal is split before "C" because a hex escape takes in every hex digit that follows
    // it.
    EXPECT_NE(output.find("OBK\x83t\x83@\x83" "C\x83\x8B\x81y codeVoice.obk \x81z"), std::string::npos) << output;
    // The missing run line shows that the start ended before the script ran.
    EXPECT_EQ(output.find("mainsystem: run"), std::string::npos) << output;
}

} // namespace
