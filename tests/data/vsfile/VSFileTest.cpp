/*
 * Tests the typed value file as a class, and then the program-wide object that holds one. A file
 * is either being written, being read or closed, and calls that do not fit the state fail. Values
 * written are kept in memory and reach the disk on Close or destruction, each as a tag byte and
 * its data behind an eight-byte head. Reading must ask for the same kinds in the same order,
 * because nothing steps back after a mismatch.
 */
#include "data/vsfile/VSFile.h"

#include "tests/data/SaveStoreFixture.h"

#include <gtest/gtest.h>

namespace {

using vsfile::CVSFile;
using Bytes = std::vector<std::uint8_t>;

using VSFile = testsupport::CSaveStoreTest;

TEST_F(VSFile, AnIntIsItsTagAndFourBytesAfterTheHead)
{
    CVSFile file;
    ASSERT_TRUE(file.OpenWrite("v.vsf"));
    ASSERT_TRUE(file.WriteInt(258));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile("v.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0, 1, 2, 1, 0, 0}));
}

TEST_F(VSFile, ValuesComeBackInTheOrderWritten)
{
    {
        CVSFile file;
        ASSERT_TRUE(file.OpenWrite("all.vsf"));
        // Only the low byte is kept, and it reads back unsigned: 300 gives 44 and -1 gives 255.
        EXPECT_TRUE(file.WriteByte(300));
        EXPECT_TRUE(file.WriteByte(-1));
        EXPECT_TRUE(file.WriteInt(-7));
        EXPECT_TRUE(file.WriteFloat(2.5f));
        EXPECT_TRUE(file.WriteString("\x83\x5C"));
        // Destruction writes out what is being written.
    }
    CVSFile file;
    ASSERT_TRUE(file.OpenRead("all.vsf"));
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    EXPECT_TRUE(file.ReadByte(i));
    EXPECT_EQ(i, 44);
    EXPECT_TRUE(file.ReadByte(i));
    EXPECT_EQ(i, 255);
    EXPECT_TRUE(file.ReadInt(i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(file.ReadFloat(f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(file.ReadString(s));
    EXPECT_EQ(s, "\x83\x5C");
    EXPECT_FALSE(file.ReadByte(i)) << "the values have run out";
}

TEST_F(VSFile, AReadOfAnotherKindConsumesTheTagAndFails)
{
    {
        CVSFile file;
        ASSERT_TRUE(file.OpenWrite("m.vsf"));
        file.WriteString("text");
        file.WriteInt(5);
    }
    CVSFile file;
    ASSERT_TRUE(file.OpenRead("m.vsf"));
    std::int32_t i = 99;
    std::string s;
    // The int read takes the string's tag, finds the wrong kind and leaves i alone. The next read
    // then starts behind that tag and takes the string's own data for one, so asking for the right
    // kind no longer helps.
    EXPECT_FALSE(file.ReadInt(i));
    EXPECT_EQ(i, 99);
    EXPECT_FALSE(file.ReadString(s)) << "out of step";
}

TEST_F(VSFile, WritesNeedWritingAndReadsNeedReading)
{
    CVSFile file;
    std::int32_t i = 0;
    EXPECT_FALSE(file.WriteInt(1));
    EXPECT_FALSE(file.ReadInt(i));
    ASSERT_TRUE(file.OpenWrite("w.vsf"));
    EXPECT_FALSE(file.ReadInt(i));
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.WriteInt(1));
    // Closing a closed file succeeds, so callers need not track whether one is open.
    EXPECT_TRUE(file.Close());
}

TEST_F(VSFile, OpeningForReadingChecksTheHead)
{
    // Good heads are "VSF", a NUL and a zero version; these have version 1, another tag and only
    // five bytes.
    WriteFile("v1.vsf", {'V', 'S', 'F', 0, 1, 0, 0, 0});
    WriteFile("other.vsf", {'V', 'S', 'X', 0, 0, 0, 0, 0});
    WriteFile("short.vsf", {'V', 'S', 'F', 0, 0});
    WriteFile("empty.vsf", {});
    CVSFile file;
    std::int32_t i = 0;
    for (const char* name : {"v1.vsf", "other.vsf", "short.vsf", "missing.vsf"}) {
        EXPECT_FALSE(file.OpenRead(name)) << name;
        EXPECT_FALSE(file.IsReading()) << name;
    }
    // An empty file opens without error but leaves nothing being read, so success alone does not
    // mean that reads will work.
    EXPECT_TRUE(file.OpenRead("empty.vsf"));
    EXPECT_FALSE(file.IsReading());
    EXPECT_FALSE(file.ReadByte(i));
}

TEST_F(VSFile, AFailedWriteKeepsTheDataForAnotherClose)
{
    CVSFile file;
    // Opening succeeds although the folder is missing, because the disk is first touched on Close.
    ASSERT_TRUE(file.OpenWrite("later\\v.vsf"));
    ASSERT_TRUE(file.WriteByte(1));
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.IsWriting());
    // This refused open must not cost the pending byte: the second Close still writes it.
    EXPECT_FALSE(file.OpenRead("v.vsf"));
    temp.MakeHostFolder("later");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile("later/v.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(VSFile, ANewComponentWritesOutWhatTheOldOneWasWriting)
{
    ASSERT_TRUE(CreateVSFile());
    ASSERT_TRUE(vsfile::GetVSFile()->OpenWrite("c.vsf"));
    ASSERT_TRUE(CreateVSFile());
    // Eight bytes are the bare head: the replaced object wrote its file even though no value was
    // added.
    EXPECT_EQ(ReadFile("c.vsf").size(), 8u);
    EXPECT_FALSE(vsfile::GetVSFile()->IsWriting());
    DestroyVSFile();
    EXPECT_EQ(vsfile::GetVSFile(), nullptr);
}

} // namespace
