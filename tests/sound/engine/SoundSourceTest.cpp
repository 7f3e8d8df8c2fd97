/*
 * Checks where the engine finds a sound's bytes and what it learns about the sound on the way.
 * Tests lay out debug folders, archives and time maps in a temporary folder, start the engine on
 * them, and ask its source or the library functions for data, length and group. Files and the
 * debug switch must be set before Start, which reads them and fails on an archive or time map it
 * cannot use. The loop point tests need no engine: they build WAV images in memory and hand them
 * straight to the reader.
 */
#include "foundation/common/Memory.h"
#include "foundation/formatter/FormatString.h"
#include "sound/SoundEngineTexts.h"
#include "sound/SoundFileType.h"
#include "sound/SoundLibraries.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/LibraryCaller.h"

#include <cstring>

namespace {
namespace soundsources {

using soundtest::LevelWav;
using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;

enum : unsigned {
    kPlaySoundByName = 4,
    kExistsSound = 26,
    kGetSoundLength = 27,
    kGetSoundGroup = 28,
};

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

class SoundSources : public soundtest::SoundEngine {
protected:
    // Creates the folders down to the last slash before writing. The "DebugData/" prefix
    // guarantees a slash, so rfind always finds one.
    void WriteDebugFile(const std::string& relative, const std::vector<std::uint8_t>& image)
    {
        const std::string path = "DebugData/" + relative;
        m_folder.MakeHostFolder(path.substr(0, path.rfind('/')));
        m_folder.WriteHostFile(path, std::string(image.begin(), image.end()));
    }

    // The bytes the source finds for the name; empty when none.
    std::vector<std::uint8_t> Found(const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        if (IMemory* memory = System().GetSource().LoadSound(name)) {
            // The bytes are copied out first, because the buffer belongs to the memory object,
            // which Release gives back.
            bytes.assign(memory->GetBuffer(), memory->GetBuffer() + memory->GetSize());
            memory->Release();
        }
        return bytes;
    }

    CLibraryCaller caller{zure::ZureSoundEngineDispatch};
};

TEST_F(SoundSources, TheFirstDebugFolderThenTheArchiveThenTheLastDebugFolder)
{
    m_system.debugMode = true;
    // Each place holds a different level, so comparing the bytes tells which of them a name was
    // served from.
    const auto first = LevelWav(1000, 441);
    const auto archived = LevelWav(2000, 441);
    const auto last = LevelWav(3000, 441);
    WriteDebugFile("01_First/Sound/a.wav", first);
    WriteArchive({{"a.wav", archived}, {"b.wav", archived}});
    WriteDebugFile("02_Last/Sound/a.wav", last);
    WriteDebugFile("02_Last/Sound/b.wav", last);
    WriteDebugFile("02_Last/Sound/c.wav", last);
    ASSERT_TRUE(Start());
    // "a" exists in all three places and the first folder wins; "b" is in the archive and the last
    // folder, and the archive wins; "c" is found only in the last folder.
    EXPECT_EQ(Found("a"), first);
    EXPECT_EQ(Found("b"), archived);
    EXPECT_EQ(Found("c"), last);
    EXPECT_TRUE(Found("d").empty());
    EXPECT_EQ(caller.Call(kExistsSound, {caller.String("c")}), Result::Bool(true));
    EXPECT_EQ(caller.Call(kExistsSound, {caller.String("d")}), Result::Bool(false));
    // 441 frames at 44100 per second are 10 ms.
    EXPECT_EQ(caller.Call(kGetSoundLength, {caller.String("a")}), Result::Int(10));
    EXPECT_EQ(caller.Call(kPlaySoundByName, {CLibraryCaller::Int(1), caller.String("d")}), Result::Bool(false));
}

TEST_F(SoundSources, OutsideDebugModeTheFoldersAreNotRead)
{
    WriteDebugFile("01_First/Sound/a.wav", LevelWav(1000, 441));
    ASSERT_TRUE(Start()) << "no archive and no time map still opens";
    EXPECT_TRUE(Found("a").empty());
}

TEST_F(SoundSources, AFolderNamedWithANumberGivesItsGroup)
{
    m_system.debugMode = true;
    // The number at the start of the folder's name is the group: "3_voice" gives 3, and "12" still
    // counts for a file one folder deeper. "misc" has no number, so its sound falls back to group
    // 2.
    WriteDebugFile("01_First/Sound/3_voice/a.wav", LevelWav(1000, 441));
    WriteDebugFile("01_First/Sound/misc/b.wav", LevelWav(1000, 441));
    WriteDebugFile("01_First/Sound/12/deeper/c.wav", LevelWav(1000, 441));
    WriteDebugFile("01_First/Sound/BGM01.wav", LevelWav(1000, 441));
    ASSERT_TRUE(Start());
    EXPECT_EQ(caller.Call(kGetSoundGroup, {caller.String("a")}), Result::Int(3));
    EXPECT_EQ(caller.Call(kGetSoundGroup, {caller.String("b")}), Result::Int(2)) << "no group: the default";
    EXPECT_EQ(caller.Call(kGetSoundGroup, {caller.String("c")}), Result::Int(12));
    EXPECT_EQ(caller.Call(kGetSoundGroup, {caller.String("nowhere")}), Result::Int(2));
    EXPECT_FALSE(Found("BGM01").empty());
    EXPECT_TRUE(Found("bgm01").empty()) << "loose files go by their exact name";

    // Played by name, a channel takes the folder's group.
    ASSERT_TRUE(System().PlayByName(1, "a"));
    // The debug list is filled by this call, so it has to come before the list is read.
    System().CollectChannelDebugInfo();
    ASSERT_EQ(zure::GetChannelDebugInfoList().size(), 1u);
    EXPECT_EQ(zure::GetChannelDebugInfoList()[0].group, 3);
    EXPECT_EQ(zure::GetChannelDebugInfoList()[0].name, "a");
}

TEST_F(SoundSources, TimeMapsGiveGroupsAndLoopsByNameInAnyCase)
{
    // Each row holds a name, its group, and the loop's start and end. "se" stands in both maps in
    // different case, and the row of timemap_b replaces the one of timemap_a, so its group is 6
    // and not 7.
    WriteArchive({{"BGM01.wav", LevelWav(1000, 44100)},
                  {"timemap_a", Bytes(testsupport::EXByteForm("SoundInfo (string n, int g, int s, int e)\n{\n"
                                                        "\"BGM01\", 4, 100, 2000;\n\"se\", 7, 0, 0;\n}\n"))},
                  {"timemap_b", Bytes(testsupport::EXByteForm("SoundInfo (string n, int g, int s, int e)\n{\n"
                                                        "\"SE\", 6, 0, 0;\n}\n"))}});
    ASSERT_TRUE(Start());
    // Both spellings must reach the one row, unlike loose files, whose names are matched exactly.
    for (const char* name : {"BGM01", "bgm01"}) {
        const zure::SSoundInfo* info = System().GetSource().FindSoundInfo(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->group, 4);
        EXPECT_EQ(info->loopStart, 100);
        EXPECT_EQ(info->loopEnd, 2000);
    }
    EXPECT_EQ(caller.Call(kGetSoundGroup, {caller.String("se")}), Result::Int(6)) << "the later time map wins";
}

TEST_F(SoundSources, TimeMapsThatAreNoEXDataOrHoldNoTableStopTheStart)
{
    WriteArchive({{"timemap_a", Bytes("not EX data at all")}});
    EXPECT_FALSE(Start());
    // An engine whose start failed refuses a further try, so the second case gets a fresh engine
    // and factory. Otherwise its false could come from that refusal and would say nothing about
    // the table.
    DestroyZureSoundEngine();
    DestroyOBKFactory();
    CreateOBKFactory();
    // This is valid EX data, so the start fails only because the SoundInfo table is absent.
    WriteArchive({{"timemap_a", Bytes(testsupport::EXByteForm("Other = 1\n"))}});
    EXPECT_FALSE(Start());
}

TEST_F(SoundSources, AnArchiveThatCannotBeReadIsToldAndStopsTheStart)
{
    m_folder.WriteHostFile("codeVoice.obk", "this is no archive");
    EXPECT_FALSE(Start());
    const auto& boxes = platform::CHeadlessUi::Instance().GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FormatString(zure::texts::kArchiveOpenFailed, "codeVoice.obk"));
    EXPECT_EQ(zure::GetSoundSystem(), nullptr);
    EXPECT_FALSE(InitSoundEngine()) << "a second try after a failed one fails too";
}

// RIFF/WAVE chunks as a loose file holds them.
std::vector<std::uint8_t> Riff(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks)
{
    // The form type "WAVE" belongs to the body, as the RIFF size counts it along with the chunks.
    std::vector<std::uint8_t> body{'W', 'A', 'V', 'E'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        const auto size = static_cast<std::uint32_t>(data.size());
        // Sizes are stored low byte first: 4000 is 0x0FA0 and becomes A0 0F 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            body.push_back(static_cast<std::uint8_t>(size >> shift));
        // RIFF wants a pad byte after a chunk of odd size. None is written here, which works
        // because the chunks used are 16, 4000, 60 and 8 bytes long; an odd one would need it.
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> image{'R', 'I', 'F', 'F'};
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int shift = 0; shift < 32; shift += 8)
        image.push_back(static_cast<std::uint8_t>(size >> shift));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// A 16-byte PCM format chunk with only the format tag, channels and bits filled in. The block
// align at offset 12 stays 0, so the reader has to work out the frame size from channels and bits.
std::vector<std::uint8_t> Fmt(int channels, int bits)
{
    std::vector<std::uint8_t> fmt(16, 0);
    fmt[0] = 1;
    fmt[2] = static_cast<std::uint8_t>(channels);
    fmt[14] = static_cast<std::uint8_t>(bits);
    return fmt;
}

// A 36-byte header and one 24-byte loop record. The loop's start and end lie 8 and 12 bytes into
// the record, at 44 and 48. The values are copied in host byte order, which matches the format on
// a little-endian machine.
std::vector<std::uint8_t> Smpl(std::uint32_t start, std::uint32_t end)
{
    std::vector<std::uint8_t> smpl(60, 0);
    std::memcpy(smpl.data() + 44, &start, 4);
    std::memcpy(smpl.data() + 48, &end, 4);
    return smpl;
}

TEST(SoundFileLoopPoints, ASmplChunkWinsWhereverItStandsElseTheWholeData)
{
    const std::vector<std::uint8_t> data(4000, 0);
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> image;
        int start, end;
    };
    // Without a smpl chunk the loop spans the data: 4000 bytes at 2 channels x 2 bytes are 1000
    // frames, and at 1 byte per frame 4000. Four bits make no whole byte, so there is no frame
    // size and both points are -1. Images with neither smpl nor data, or without a RIFF header,
    // give 0 and 0.
    const SCase cases[] = {
        {"smpl after data", Riff({{"fmt ", Fmt(2, 16)}, {"data", data}, {"smpl", Smpl(10, 500)}}), 10, 500},
        {"smpl first", Riff({{"smpl", Smpl(7, 9)}, {"fmt ", Fmt(2, 16)}, {"data", data}}), 7, 9},
        {"no smpl", Riff({{"fmt ", Fmt(2, 16)}, {"data", data}}), 0, 1000},
        {"8-bit mono", Riff({{"fmt ", Fmt(1, 8)}, {"data", data}}), 0, 4000},
        // No frame size: no loop points, the whole sound plays.
        {"data before fmt", Riff({{"data", data}, {"fmt ", Fmt(2, 16)}}), -1, -1},
        {"no channels", Riff({{"fmt ", Fmt(0, 16)}, {"data", data}}), -1, -1},
        {"4 bits", Riff({{"fmt ", Fmt(1, 4)}, {"data", data}}), -1, -1},
        {"not RIFF", std::vector<std::uint8_t>(40, 'x'), 0, 0},
        {"chunk beyond the end", Riff({{"fmt ", Fmt(2, 16)}, {"junk", std::vector<std::uint8_t>(8, 0)}}), 0, 0},
    };
    for (const SCase& c : cases) {
        // 99 is no expected result, so a point the reader leaves unset shows up as a failure.
        int start = 99;
        int end = 99;
        zure::ReadWavLoopPoints(c.image, start, end);
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
    // A cut image never reads past its end.
    auto cut = Riff({{"fmt ", Fmt(2, 16)}, {"smpl", Smpl(1, 2)}});
    // The image shrinks from 104 to 84 bytes. The smpl data begins at 44, so 40 of its 60 bytes
    // remain, and the loop points at 44 and 48 within it are gone although the chunk's header
    // still claims them.
    cut.resize(cut.size() - 20);
    int start = 0;
    int end = 0;
    zure::ReadWavLoopPoints(cut, start, end);
    EXPECT_EQ(end, 0);
}

} // namespace soundsources
} // namespace
