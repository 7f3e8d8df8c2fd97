/*
 * Checks how group volumes are read, changed, saved and turned into the factor a channel is mixed
 * with. A group table supplies the defaults and the number of groups, a saved volume file can
 * override them, and library calls change them while the engine runs. A group's factor is the
 * product of its own volume and those of the groups above it, with a mute making it zero. Some
 * tests use the volume manager alone, others start the engine and read the factor or the peak of
 * the mixed sound. Table and file must be in place before Start.
 */
#include "foundation/formatter/FormatString.h"
#include "sound/SoundEngineTexts.h"
#include "sound/SoundLibraries.h"
#include "sound/SoundVolumeManager.h"
#include "sound/VolumeChanger.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/LibraryCaller.h"

#include <cstring>
#include <filesystem>

namespace {

using soundtest::LevelWav;
using soundtest::Peak;
using testsupport::CLibraryCaller;
using Result = CLibraryCaller::SResult;
namespace texts = zure::texts;

enum : unsigned {
    kGetGroupVolumeFactor = 29,
    kGetGroupCount = 31,
    kGetGroupVolume = 33,
    kSetGroupVolume = 37,
    kSetGroupMute = 38,
};

// The group table: rows 0 to 7, group 7 with a voice group.
const char kVolumeGroups[] = "Ｅ＿サウンドグループ設定 (key int 番号, float デフォルトボリューム, int 対応音声グループ番号)\n"
                       "{\n0, 1.0, -1;\n1, 0.55, -1;\n2, 0.8, -1;\n3, 0.999, -1;\n4, 1.0, -1;\n5, 1.0, -1;\n"
                       "6, 1.0, -1;\n7, 1.0, 0;\n}\n";

class SoundVolumes : public soundtest::SoundEngine {
protected:
    // The texts of the message boxes shown since the last Reset, in the order they appeared.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    void WriteVolumeFile(const std::vector<std::uint8_t>& bytes)
    {
        m_folder.WriteHostFile("save/Volume.sav", std::string(bytes.begin(), bytes.end()));
    }

    CLibraryCaller caller{zure::ZureSoundEngineDispatch};
};

TEST_F(SoundVolumes, TheVolumeFileIsReadAsFarAsItGoes)
{
    const std::string readFailed = FormatString(texts::kVolumeReadFailed, "Volume.sav");
    const std::string parseFailed = FormatString(texts::kVolumeParseFailed, "Volume.sav");
    struct SCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool write;
        bool loaded;
        std::string box;
        int volume0, mute0, volume1;
    };
    // After a first byte that may be 0 or 7 comes the number of groups, then three bytes each,
    // beginning with volume and mute. In the short entry case group 0 is complete and keeps 90 and
    // its mute, while group 1 has one byte of three and stays at 100. A volume of 200 is cut to
    // 100, and any mute byte other than 0, such as 5, counts as muted.
    const SCase cases[] = {
        {"missing", {}, false, true, "", 100, 0, 100},
        {"empty", {}, true, false, readFailed, 100, 0, 100},
        {"no groups", {0, 0}, true, true, "", 100, 0, 100},
        {"short second entry", {0, 2, 90, 1, 0, 70}, true, false, parseFailed, 90, 1, 100},
        {"volume clamped", {7, 1, 200, 5, 0}, true, true, "", 100, 1, 100},
        {"one byte", {0}, true, false, parseFailed, 100, 0, 100},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Message boxes pile up across cases, so without this a later case would also see the
        // earlier ones.
        platform::CHeadlessUi::Instance().Reset();
        // Removing a file that does not exist is no error, so the first round passes here too.
        std::filesystem::remove(m_folder.HostPath("save/Volume.sav"));
        if (c.write)
            WriteVolumeFile(c.bytes);
        // A new manager for each case, so that no volume carries over from the one before.
        zure::CSoundVolumeManager volumes;
        EXPECT_EQ(volumes.Load(), c.loaded);
        EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(volumes.GetVolume(0), c.volume0);
        EXPECT_EQ(volumes.GetMute(0), c.mute0 != 0);
        EXPECT_EQ(volumes.GetVolume(1), c.volume1);
    }
}

TEST_F(SoundVolumes, AFileThatCannotBeWrittenIsTold)
{
    // A folder bearing the file's name makes it impossible to open the file for writing.
    m_folder.MakeHostFolder("save/Volume.sav");
    zure::CSoundVolumeManager volumes;
    EXPECT_FALSE(volumes.Save());
    EXPECT_EQ(Boxes(), std::vector<std::string>{FormatString(texts::kVolumeSaveFailed, "Volume.sav")});
}

TEST_F(SoundVolumes, DefaultsComeFromTheTableAndTheCountStopsAtTheFirstGap)
{
    SetEX(kVolumeGroups);
    ASSERT_TRUE(Start());
    zure::IVolumeValancer& volumes = zure::GetZureSoundEngine()->GetVolumes();
    // Rows 0 to 7 follow each other without a gap and 8 is missing, so the count is 8.
    EXPECT_EQ(volumes.GetCount(), 8);
    EXPECT_EQ(volumes.GetDefaultVolume(1), 55);
    // The factor is cut to whole hundredths, not rounded: 0.999 becomes 99.
    EXPECT_EQ(volumes.GetDefaultVolume(3), 99);
    EXPECT_EQ(volumes.GetVolume(2), 80);
    EXPECT_EQ(volumes.GetDefaultVolume(8), 80) << "no row: the default 0.8";
    EXPECT_EQ(caller.Call(kSetGroupVolume, {CLibraryCaller::Int(3), CLibraryCaller::Int(150)}), Result::Bool(true));
    // 150 is held to the upper limit of 100, which is also what the file below stores for group 3.
    EXPECT_EQ(volumes.GetVolume(3), 100);
    EXPECT_EQ(caller.Call(kGetGroupVolumeFactor, {CLibraryCaller::Int(3)}), Result::Float(1.0f));
    // A value no volume can have, to show that a failed call leaves the caller's variable alone.
    const std::int32_t out = caller.NewInt(-5);
    EXPECT_EQ(caller.Call(kGetGroupVolume, {CLibraryCaller::Int(8), caller.RefInt(out)}), Result::Bool(false));
    EXPECT_EQ(caller.IntOf(out), -5);

    // Written at shutdown for the groups below the count, read at the next
    // start.
    zure::GetZureSoundEngine()->Finalize();
    // Two leading bytes and 8 groups of 3 bytes make 26. The letters are volumes: "d" is 100, "7"
    // is 55 and "P" is 80. The literal is split because "\x08d" would be read as one hex escape
    // and "\07" as one octal escape.
    EXPECT_EQ(m_folder.ReadHostFile("save/Volume.sav"),
              std::string("\0\x08" "d\0\0" "7\0\0" "P\0\0" "d\0\0" "d\0\0" "d\0\0" "d\0\0" "d\0\0", 26));
}

TEST_F(SoundVolumes, AGroupIsScaledByItsParentsAndTheMaster)
{
    SetEX(kVolumeGroups);
    ASSERT_TRUE(Start());
    struct SSet {
        int group, volume;
    };
    // The volumes differ along the two paths, so a wrong parent changes the product: group 7 gives
    // 0.4 x 0.8 x 0.5 = 0.16 and group 6 gives 1.0 x 0.2 x 0.5 = 0.1.
    for (const SSet& s : {SSet{0, 50}, SSet{3, 20}, SSet{5, 80}, SSet{6, 100}, SSet{7, 40}})
        caller.Call(kSetGroupVolume, {CLibraryCaller::Int(s.group), CLibraryCaller::Int(s.volume)});
    auto factor = [&](int group) {
        const Result result = caller.Call(kGetGroupVolumeFactor, {CLibraryCaller::Int(group)});
        EXPECT_EQ(result.type, 11);
        float value = 0.0f;
        // The result carries the float as raw bits, so they are copied into a float and not
        // converted as a number.
        std::memcpy(&value, &result.value, sizeof value);
        return value;
    };
    EXPECT_NEAR(factor(7), 0.5f * 0.8f * 0.4f, 1e-6f) << "a voice row: 7, 5, 0";
    EXPECT_NEAR(factor(6), 0.5f * 0.2f * 1.0f, 1e-6f) << "no voice row: 6, 3, 0";
    EXPECT_NEAR(factor(0), 0.5f, 1e-6f);
    // Group 3 stands above 6 but not above 7, so the mute silences the one and leaves the other as
    // it was.
    caller.Call(kSetGroupMute, {CLibraryCaller::Int(3), CLibraryCaller::Bool(true)});
    EXPECT_EQ(factor(6), 0.0f);
    EXPECT_NEAR(factor(7), 0.5f * 0.8f * 0.4f, 1e-6f);
}

TEST_F(SoundVolumes, TheMixHearsUserInternalAndMasterFactors)
{
    SetEX(kVolumeGroups);
    WriteArchive({{"se.wav", LevelWav(10000, 44100)}});
    ASSERT_TRUE(Start());
    // Group 2 at 80 of 100, the master at 100, the internal factor 0.5.
    ASSERT_TRUE(System().PlayByName(1, "se"));
    ASSERT_TRUE(m_clock.WaitForPlaying(2));
    // 10000 x 0.8 x 0.5 = 4000; halving the master further down gives 2000. The six advances use
    // 2646 of the sound's 44100 frames, so a silent peak never means that it ran out.
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 4000, 10);

    caller.Call(kSetGroupMute, {CLibraryCaller::Int(0), CLibraryCaller::Bool(true)});
    EXPECT_EQ(Peak(m_clock.Advance(441)), 0);
    caller.Call(kSetGroupMute, {CLibraryCaller::Int(0), CLibraryCaller::Bool(false)});
    caller.Call(kSetGroupVolume, {CLibraryCaller::Int(0), CLibraryCaller::Int(50)});
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 2000, 10);

    // Told not to play in the background, the engine goes quiet once the
    // window is no longer active, and comes back with it.
    EXPECT_EQ(caller.Call(0, {CLibraryCaller::Bool(false)}), Result::Void());
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 2000, 10);
    SetSoundApplicationActive(false);
    EXPECT_EQ(Peak(m_clock.Advance(441)), 0);
    SetSoundApplicationActive(true);
    EXPECT_NEAR(Peak(m_clock.Advance(441)), 2000, 10);
}

TEST_F(SoundVolumes, MoreThanSixtyFourGroupsStoreNothing)
{
    std::string table = "Ｅ＿サウンドグループ設定 (key int 番号, float デフォルトボリューム)\n{\n";
    // Runs up to and including 64, which makes 65 rows, one over the limit.
    for (int group = 0; group <= 64; ++group)
        table += std::to_string(group) + ", 0.5;\n";
    SetEX(table + "}\n");
    // A file with one group is there beforehand; at the end it must have been replaced by one with
    // no groups.
    WriteVolumeFile({0, 1, 10, 0, 0});
    ASSERT_TRUE(Start());
    EXPECT_EQ(caller.Call(kGetGroupCount, {}), Result::Int(0));
    EXPECT_EQ(caller.Call(kSetGroupVolume, {CLibraryCaller::Int(0), CLibraryCaller::Int(30)}), Result::Bool(false));
    zure::GetZureSoundEngine()->Finalize();
    EXPECT_EQ(m_folder.ReadHostFile("save/Volume.sav"), std::string("\0\0", 2));
}

TEST_F(SoundVolumes, AStreamByNameUsesItsGroupsFactorFromMemoryTheMovieValue)
{
    SetEX(std::string(kVolumeGroups) + "Ｅ＿サウンド＿内部ボリューム＿ＢＧＭ = 0.25\nＥ＿サウンド＿内部ボリューム＿ムービー = 0.75\n");
    const auto wav = LevelWav(8000, 44100);
    WriteArchive({{"bgm.wav", wav}});
    ASSERT_TRUE(Start());
    // Loading from memory below goes to the same number 1, so this pointer serves for both checks.
    zure::CSoundChannel* channel = System().GetLowLevelList().GetOrCreateChannel(1, true);
    ASSERT_TRUE(System().LoadChannelByName(channel, "bgm", ""));
    // Group 1 at its default 55.
    EXPECT_FLOAT_EQ(zure::GetZureSoundEngine()->GetVolumeChanger()->GetChannelVolume(channel), 0.55f * 0.25f);
    // The group's 0.55 stays; only the internal factor changes from 0.25 to 0.75, so the product
    // goes from 0.1375 to 0.4125.
    ASSERT_TRUE(System().LoadChannelFromMemory(1, wav.data(), static_cast<int>(wav.size()), -1));
    EXPECT_FLOAT_EQ(zure::GetZureSoundEngine()->GetVolumeChanger()->GetChannelVolume(channel), 0.55f * 0.75f);
}

} // namespace
