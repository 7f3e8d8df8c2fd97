/*
 * Checks how the window settings are read from and written to their save file across format
 * versions 0 to 5, and what remains after a bad file. MakeImage builds the bytes independently of
 * the class, so loading can be tried with old, damaged and out-of-range files, and Save can be
 * compared with it byte for byte. Each test writes an image into a temporary save folder, loads it
 * into a fresh CWindowSetting and looks at the options, position and scale. MakeImage has to
 * change together with the format.
 */
#include "host/mainwindow/WindowSetting.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "platform/Headless.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mainwindow::CWindowSetting;

// Plain values for one file. The index into options is the same number that GetOption and
// SetOption take.
struct SFields {
    std::int32_t options[7];
    bool fullScreen;
    std::int32_t left, top, width, height;
    float scale;
};

// The file as the given version wrote it: later fields are left out.
std::vector<std::uint8_t> MakeImage(int version, const SFields& f)
{
    // The order of writes is the file format. New options were put in front of the window state,
    // so the state's offset depends on the version.
    fileimage::CFileImageMaker writer;
    writer.WriteString("AWS");
    writer.WriteInt32(version);
    writer.WriteInt32(f.options[0]);
    writer.WriteInt32(f.options[1]);
    if (version >= 1)
        writer.WriteInt32(f.options[2]);
    if (version >= 2)
        writer.WriteInt32(f.options[3]);
    if (version >= 3)
        writer.WriteInt32(f.options[4]);
    if (version >= 4) {
        // These two arrive together in version 4 and are stored as bools, unlike the five options
        // before them, which are 32-bit numbers.
        writer.WriteBool(f.options[5] != 0);
        writer.WriteBool(f.options[6] != 0);
    }
    // The full-screen state is stored as a 32-bit 0 or 1, not as a bool like the two options
    // above.
    writer.WriteInt32(f.fullScreen ? 1 : 0);
    writer.WriteInt32(f.left);
    writer.WriteInt32(f.top);
    writer.WriteInt32(f.width);
    writer.WriteInt32(f.height);
    // The scale comes after the position, so in a version 5 file it forms the last bytes.
    if (version >= 5)
        writer.WriteFloat(f.scale);
    return writer.GetImage();
}

// Reads the options in index order. The odd start value -99 would show up in the comparison if
// GetOption reported success without writing.
std::vector<std::int32_t> Options(const CWindowSetting& setting)
{
    std::vector<std::int32_t> values;
    for (int i = 0; i < CWindowSetting::kOptionCount; ++i) {
        std::int32_t value = -99;
        EXPECT_TRUE(setting.GetOption(i, value));
        values.push_back(value);
    }
    return values;
}

class WindowSetting : public ::testing::Test {
protected:
    void SetUp() override { platform::CHeadlessUi::Instance().Reset(); }

    testsupport::CTempFolder temp;
    testsupport::CSaveFolder save{temp.Engine()};
    // Every stored value differs from its default.
    const SFields stored{{0, 3, 1, 1, 0, 0, 0}, true, 10, 20, 960, 540, 0.5f};
};

// One set of stored values is written in each version. Because they all differ from the defaults,
// every value shows whether it was read or defaulted.
TEST_F(WindowSetting, EachVersionReadsItsFieldsAndDefaultsTheRest)
{
    // Indexed by version. Version 2, for example, holds options 0 to 3, so 0, 3, 1, 1 are read and
    // the last three keep their default of 1. Versions 4 and 5 are equal because version 5 adds
    // only the scale.
    const std::vector<std::int32_t> expected[] = {
        {0, 3, 0, 0, 1, 1, 1}, {0, 3, 1, 0, 1, 1, 1}, {0, 3, 1, 1, 1, 1, 1},
        {0, 3, 1, 1, 0, 1, 1}, {0, 3, 1, 1, 0, 0, 0}, {0, 3, 1, 1, 0, 0, 0},
    };
    for (int version = 0; version <= 5; ++version) {
        ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, MakeImage(version, stored)));
        CWindowSetting setting;
        ASSERT_TRUE(setting.Load()) << version;
        EXPECT_EQ(Options(setting), expected[version]) << version;
        EXPECT_TRUE(setting.fullScreen);
        EXPECT_EQ(setting.left, 10);
        EXPECT_EQ(setting.top, 20);
        EXPECT_EQ(setting.width, 960);
        EXPECT_EQ(setting.height, 540);
        EXPECT_FLOAT_EQ(setting.GetScale(), version >= 5 ? 0.5f : 1.0f) << version;
    }
}

// A wrong version or tag is refused before any field is taken. A file that ends too early keeps
// the fields that were read up to that point.
TEST_F(WindowSetting, RefusedOrDamagedFilesKeepWhatWasReadBefore)
{
    const std::vector<std::int32_t> defaults{1, 1, 0, 0, 1, 1, 1};
    {
        // One above the newest known version. Its fields are not read, although they are laid out
        // as in version 5.
        ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, MakeImage(6, stored)));
        CWindowSetting setting;
        EXPECT_FALSE(setting.Load());
        EXPECT_EQ(Options(setting), defaults);
        EXPECT_FALSE(setting.fullScreen);
        EXPECT_EQ(setting.left, -1);
    }
    {
        std::vector<std::uint8_t> image = MakeImage(5, stored);
        // Spoils the first letter of the tag "AWS".
        image[0] = 'B';
        ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, image));
        CWindowSetting setting;
        EXPECT_FALSE(setting.Load());
        EXPECT_EQ(Options(setting), defaults);
    }
    {
        // Cut inside the position: the options and state stay, the position does not.
        std::vector<std::uint8_t> image = MakeImage(5, stored);
        // Eight bytes are the four of the scale and the four of the height. Left, top and width
        // are still complete in the file, yet left stays -1 and width 0 below: the position is
        // taken over as a whole or not at all.
        image.resize(image.size() - 8);
        ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, image));
        CWindowSetting setting;
        EXPECT_FALSE(setting.Load());
        EXPECT_EQ(Options(setting), (std::vector<std::int32_t>{0, 3, 1, 1, 0, 0, 0}));
        EXPECT_TRUE(setting.fullScreen);
        EXPECT_EQ(setting.left, -1);
        EXPECT_EQ(setting.width, 0);
    }
    // No box for any of these.
    EXPECT_TRUE(platform::CHeadlessUi::Instance().GetMessageBoxes().empty());

    // An empty file is reported.
    ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, {}));
    CWindowSetting setting;
    EXPECT_FALSE(setting.Load());
    // The earlier cases showed no box, so this one comes from the empty file.
    EXPECT_EQ(platform::CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
}

// The scale is held between 0.1 and 1.0, both when it is loaded and when it is set.
TEST_F(WindowSetting, ScaleOutsideItsRangeIsBounded)
{
    // Pairs of written and expected scale. NaN needs its own case because ordering comparisons
    // with it are false, so a plain range check could let it through; it becomes 1.0.
    const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {0.05f, 0.1f}, {0.75f, 0.75f}, {std::nanf(""), 1.0f}};
    for (const auto& [written, expected] : cases) {
        SFields fields = stored;
        fields.scale = written;
        ASSERT_TRUE(WriteSaveFile(CWindowSetting::kFileName, MakeImage(5, fields)));
        CWindowSetting setting;
        ASSERT_TRUE(setting.Load());
        EXPECT_FLOAT_EQ(setting.GetScale(), expected) << written;
        setting.SetScale(written);
        EXPECT_FLOAT_EQ(setting.GetScale(), expected) << written;
    }
}

// A missing file loads successfully with the defaults, unlike the empty file of the earlier test,
// which fails with a box.
TEST_F(WindowSetting, SavesVersionFiveAndReadsItBack)
{
    CWindowSetting setting;
    ASSERT_TRUE(setting.Load()); // nothing there: the defaults
    EXPECT_EQ(Options(setting), (std::vector<std::int32_t>{1, 1, 0, 0, 1, 1, 1}));
    for (int i = 0; i < CWindowSetting::kOptionCount; ++i)
        ASSERT_TRUE(setting.SetOption(i, stored.options[i]));
    EXPECT_TRUE(setting.SetOption(CWindowSetting::kVerticalSync, 7)); // a flag stays 0 or 1
    // Valid indexes are 0 to 6. One past the end and a negative one are refused, for setting and
    // for reading.
    EXPECT_FALSE(setting.SetOption(7, 1));
    EXPECT_FALSE(setting.SetOption(-1, 1));
    std::int32_t value = 0;
    EXPECT_FALSE(setting.GetOption(7, value));
    setting.fullScreen = true;
    setting.left = 10;
    setting.top = 20;
    setting.width = 960;
    setting.height = 540;
    setting.SetScale(0.5f);
    ASSERT_TRUE(setting.Save());

    std::vector<std::uint8_t> image;
    ASSERT_TRUE(ReadSaveFile(CWindowSetting::kFileName, 4096, image) == EBoundedRead::Read);
    // Equal bytes show that Save writes version 5 in exactly MakeImage's layout. They also show
    // that the 7 given to the flag above was not stored as it was.
    EXPECT_EQ(image, MakeImage(5, stored));

    EXPECT_TRUE(setting.Delete());
    EXPECT_FALSE(SaveFileExists(CWindowSetting::kFileName));
    // Deleting again, with the file already gone, still counts as success.
    EXPECT_TRUE(setting.Delete());
}

} // namespace
