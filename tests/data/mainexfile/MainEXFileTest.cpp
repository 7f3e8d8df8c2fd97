/*
 * Works directly on the state object from GetMainEXFile and on the free functions that read
 * through a reader's number. It checks which source wins in the main data, how loaded files are
 * numbered, and how the list of files is saved as a byte image and restored. SetUp only creates
 * the state; a test that needs the main data writes its files first and then calls LoadMainEXFile.
 * Restoring an image reads the named files again, since it holds names and numbers but no data.
 */
#include "data/mainexfile/MainEXFile.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "platform/Headless.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using testsupport::EXByteForm;

class MainEXFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the message boxes left by earlier tests, as one test counts them.
        platform::CHeadlessUi::Instance().Reset();
        mainSystem.codeName = "game.ain";
        ASSERT_TRUE(CreateMainEXFile());
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        DestroyMainEXFile();
        ::testing::internal::GetCapturedStderr();
    }

    // A result of "dflt" means that the name or the reader was not found.
    std::string Read(const char* name, int id) { return GetMainEXString(name, "dflt", id); }
    std::string Path(const std::string& name) const { return folder.EnginePath(name); }
    // Fetches the object on each call, because some tests create the state a second time.
    mainexfile::CMainEXFile& State() { return *GetMainEXFile(); }

    testsupport::CTempFolder folder;
    testsupport::CStartFolder start{folder.Engine()};
    testsupport::CFakeMainSystem mainSystem;
};

TEST_F(MainEXFile, TheMainDataIsTheGameFileBetweenTheDebugFolders)
{
    // a is also in the first folder and b also in the last, while d is missing here. So a comes
    // from the first folder, b from this file and d from the last folder.
    folder.WriteHostFile("gameEX.ex", EXByteForm("a = \"main\"\nb = \"main\"\nc = \"main\""));
    // The file lies one folder deeper than EX, so subfolders have to be searched too.
    folder.MakeHostFolder("DebugData/01_First/EX/sub");
    folder.MakeHostFolder("DebugData/02_Last/EX");
    folder.WriteHostFile("DebugData/01_First/EX/sub/first.txtex", "a = \"first\"");
    folder.WriteHostFile("DebugData/02_Last/EX/last.txtex", "b = \"last\"\nd = \"last\"");
    mainSystem.debugMode = true;
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    EXPECT_EQ(Read("a", 0), "first");
    EXPECT_EQ(Read("b", 0), "main");
    EXPECT_EQ(Read("d", 0), "last");
    EXPECT_EQ(FindMainEXReader(0), State().GetMainList());
}

TEST_F(MainEXFile, WithoutDebugModeOrAGameFileTheDataIsEmpty)
{
    folder.MakeHostFolder("DebugData/01_First/EX");
    folder.WriteHostFile("DebugData/01_First/EX/first.txtex", "a = 1");
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    EXPECT_EQ(Read("a", 0), "dflt");
    // The load succeeds without any source, and reader 0 exists but holds nothing.
    EXPECT_NE(FindMainEXReader(0), nullptr);

    // A damaged game file fails the load, after the user was told why.
    ASSERT_TRUE(CreateMainEXFile());
    folder.WriteHostFile("gameEX.ex", "HEAD");
    EXPECT_FALSE(LoadMainEXFile(mainSystem));
    EXPECT_EQ(platform::CHeadlessUi::Instance().GetMessageBoxes().size(), 1u);
}

TEST_F(MainEXFile, LoadedFilesGetNumbersThatAreNeverHandedOutTwice)
{
    // Memory of 11 bytes or fewer is refused as no EX data at all.
    folder.WriteHostFile("short.txtex", "v = 1");
    EXPECT_EQ(State().LoadEXFile(Path("short.txtex")), -1);
    folder.WriteHostFile("one.txtex", "v = \"one\" // comment");
    folder.WriteHostFile("two.ex", EXByteForm("v = \"two\""));
    // The refused file before this one used up no number, so the first that loads gets 2.
    EXPECT_EQ(State().LoadEXFile(Path("one.txtex")), 2);
    EXPECT_EQ(State().LoadEXFile(Path("two.ex")), 3);
    EXPECT_EQ(State().LoadEXFile(Path("missing.txtex")), -1);
    EXPECT_EQ(Read("v", 3), "two");
    ReleaseMainEXReader(2);
    EXPECT_EQ(Read("v", 2), "dflt");
    // Number 2 is free again but is passed over, and the missing file took none, so 4 follows 3.
    EXPECT_EQ(State().LoadEXFile(Path("one.txtex")), 4);
    // Setting a null reader takes the number out of use.
    SetMainEXReader(4, nullptr);
    EXPECT_EQ(FindMainEXReader(4), nullptr);
}

TEST_F(MainEXFile, FrontFilesAreKeptByNameWhetherOrNotTheyCouldBeRead)
{
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    folder.WriteHostFile("patch.ex", EXByteForm("a = \"patch\""));
    folder.WriteHostFile("source.txtex", "a = \"source\"");
    // The call fails, yet the name is recorded and appears in the image below.
    EXPECT_FALSE(State().AddEXFileFront(Path("gone.txt")));
    EXPECT_TRUE(State().AddEXFileFront(Path("patch.txt")));
    EXPECT_EQ(Read("a", 0), "patch");
    // Added after the patch and placed in front of it, so its value of a wins.
    EXPECT_TRUE(State().AddEXSourceFront(Path("source.txtex")));
    EXPECT_EQ(Read("a", 0), "source");
    const int id = State().LoadEXFile(Path("source.txtex"));

    const std::vector<std::uint8_t> image = State().SaveState();
    fileimage::CFileImageMaker expected;
    // The image has three parts, each starting with a count: the front files by name, the front
    // sources by name, and the loaded files as number and name.
    expected.WriteInt32(2);
    expected.WriteString(Path("gone.txt"));
    expected.WriteString(Path("patch.txt"));
    expected.WriteInt32(1);
    expected.WriteString(Path("source.txtex"));
    expected.WriteInt32(1);
    expected.WriteInt32(id);
    expected.WriteString(Path("source.txtex"));
    EXPECT_EQ(image, expected.GetImage());

    // After a reload the image brings the files back; names without a file
    // ("gone.txt", and "patch.txt", whose data is "patch.ex") are passed
    // over.
    ASSERT_TRUE(CreateMainEXFile());
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    EXPECT_TRUE(State().LoadState(image.data(), image.size()));
    EXPECT_EQ(Read("a", 0), "source");
    EXPECT_EQ(Read("a", id), "source");
    // The counts keep their size, so only the two dropped names are missing, each with its length
    // and one more byte.
    EXPECT_EQ(State().SaveState().size(), image.size() - Path("gone.txt").size() - Path("patch.txt").size() - 2);
}

TEST_F(MainEXFile, RestoredNumbersAreReserved)
{
    folder.WriteHostFile("a.txtex", "v = \"a\" // comment");
    folder.WriteHostFile("b.txtex", "v = \"b\" // comment");
    fileimage::CFileImageMaker image;
    // No front files, no front sources, and one loaded file under the number 2.
    image.WriteInt32(0);
    image.WriteInt32(0);
    image.WriteInt32(1);
    image.WriteInt32(2);
    image.WriteString(Path("a.txtex"));
    ASSERT_TRUE(State().LoadState(image.GetData(), static_cast<std::size_t>(image.GetSize())));
    // Nothing was loaded by this state before, but the restored 2 counts as handed out.
    EXPECT_EQ(State().LoadEXFile(Path("b.txtex")), 3);
    EXPECT_EQ(Read("v", 2), "a");
    EXPECT_EQ(State().AllocateID(), 4);
}

TEST_F(MainEXFile, DamagedStateImagesFailWithoutTouchingTheMainData)
{
    ASSERT_TRUE(LoadMainEXFile(mainSystem));
    folder.WriteHostFile("a.txtex", "v = 1");
    const auto load = [&](const fileimage::CFileImageMaker& image) {
        return State().LoadState(image.GetData(), static_cast<std::size_t>(image.GetSize()));
    };
    // Claims number 0, which belongs to the main data. Reader 0 has to remain the main list.
    fileimage::CFileImageMaker mainId;
    mainId.WriteInt32(0);
    mainId.WriteInt32(0);
    mainId.WriteInt32(1);
    mainId.WriteInt32(0);
    mainId.WriteString(Path("a.txtex"));
    EXPECT_FALSE(load(mainId));
    EXPECT_EQ(FindMainEXReader(0), State().GetMainList());
    fileimage::CFileImageMaker cut;
    // Announces three names, but only one follows.
    cut.WriteInt32(3);
    cut.WriteString("x");
    EXPECT_FALSE(load(cut));
    fileimage::CFileImageMaker unreadable;
    unreadable.WriteInt32(0);
    unreadable.WriteInt32(0);
    unreadable.WriteInt32(1);
    unreadable.WriteInt32(5);
    // No such file exists. A loaded file that cannot be read fails the restore, while a missing
    // front file is passed over.
    unreadable.WriteString(Path("none.txtex"));
    EXPECT_FALSE(load(unreadable));
    EXPECT_FALSE(load(fileimage::CFileImageMaker()));
}

} // namespace
