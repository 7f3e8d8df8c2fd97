/*
 * Tests a file object that opens for either reading or writing and tracks a 32-bit position. The
 * read tests share a ten-byte fixture whose layout sets the offsets used below: text at 0, an
 * integer at 4, unterminated text at 8. They check which refused calls leave the position alone
 * and that outputs survive a failure. The last tests cover writing and the kinds of path that must
 * not open.
 */
#include "foundation/filesystem/File.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class File : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ten bytes: "abc", NUL, the int32 0x04030201, "xy" and no NUL.
        m_temp.WriteHostFile("data.bin", std::string("abc\0\x01\x02\x03\x04xy", 10));
        // Opening under upper-case letters also checks that names match without regard to case.
        ASSERT_TRUE(m_file.OpenRead(m_temp.EnginePath("DATA.BIN")));
    }

    // Members are destroyed in reverse order, so the file object goes before the temporary folder
    // that holds its file.
    testsupport::CTempFolder m_temp;
    filesystem::CFile m_file;
};

TEST_F(File, SeekStaysBelowTheSize)
{
    EXPECT_EQ(m_file.GetSize(), 10u);
    // The size itself is refused as a target, so 9 is the last valid one. Reading that byte still
    // brings the position to the end.
    EXPECT_FALSE(m_file.Seek(10));
    EXPECT_TRUE(m_file.Seek(9));
    EXPECT_EQ(m_file.GetPosition(), 9u);
    char c = 0;
    EXPECT_TRUE(m_file.Read(&c, 1));
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(m_file.Read(&c, 0)) << "nothing to read at the end is no failure";
    EXPECT_FALSE(m_file.Read(&c, 1));
}

TEST_F(File, ReadsNeverPassTheEnd)
{
    char buffer[16] = {};
    ASSERT_TRUE(m_file.Seek(4));
    // position + n wraps around 32 bits; it must not look like it fits.
    EXPECT_FALSE(m_file.Read(buffer, 0xFFFFFFFEu));
    // 4 + 7 = 11 is one past the ten bytes, and the 6 that are left are not read in part.
    EXPECT_FALSE(m_file.Read(buffer, 7));
    EXPECT_EQ(m_file.GetPosition(), 4u) << "a refused read reads nothing";
    std::int32_t value = 0;
    EXPECT_TRUE(m_file.ReadInt32(value));
    EXPECT_EQ(value, 0x04030201);
}

TEST_F(File, StringsStopAtTheirNul)
{
    std::string text = "old";
    // The whole 6-byte field is consumed, including 01 02 after the NUL, but the text ends at the
    // NUL.
    EXPECT_TRUE(m_file.ReadString(text, 6));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(m_file.GetPosition(), 6u);

    ASSERT_TRUE(m_file.Seek(1));
    EXPECT_TRUE(m_file.ReadCString(text));
    EXPECT_EQ(text, "bc");
    EXPECT_EQ(m_file.GetPosition(), 4u);

    // "xy" has no NUL: the end comes first.
    ASSERT_TRUE(m_file.Seek(8));
    text = "kept";
    // Unlike a refused Read, this failure moves the position to the end, while the text keeps its
    // old value.
    EXPECT_FALSE(m_file.ReadCString(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(m_file.GetPosition(), 10u);

    // A field longer than what is left fails, however large it claims to be.
    ASSERT_TRUE(m_file.Seek(8));
    EXPECT_FALSE(m_file.ReadString(text, 0xFFFFFFF0u));
    EXPECT_EQ(text, "kept");
}

TEST_F(File, WritesWhatItIsGiven)
{
    filesystem::CFile out;
    const std::string name = m_temp.EnginePath("out.bin");
    ASSERT_TRUE(out.OpenWrite(name));
    // A file opened for writing reports all ones instead of a size.
    EXPECT_EQ(out.GetSize(), 0xFFFFFFFFu);
    // The flag adds a NUL, so the position becomes 3 + 0 + 4 = 7 after the three writes. The
    // integer's bytes, low first, spell "ABCD".
    EXPECT_TRUE(out.WriteString("ab", true));
    EXPECT_TRUE(out.WriteString("", false));
    EXPECT_TRUE(out.WriteInt32(0x44434241));
    EXPECT_EQ(out.GetPosition(), 7u);
    char c;
    EXPECT_FALSE(out.Read(&c, 1)) << "opened for writing only";
    EXPECT_TRUE(out.Close());
    EXPECT_TRUE(out.Close()) << "closing twice is no failure";
    EXPECT_EQ(m_temp.ReadHostFile("out.bin"), std::string("ab\0ABCD", 7));

    EXPECT_FALSE(m_file.Write("z", 1)) << "opened for reading only";
    EXPECT_FALSE(out.Write("z", 1)) << "closed";
}

TEST_F(File, OnlyRegularFilesOpen)
{
    filesystem::CFile file;
    m_temp.MakeHostFolder("folder");
    // Opening a pipe for reading normally blocks until a writer appears, which would hang the
    // test.
    ASSERT_EQ(::mkfifo(m_temp.HostPath("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(file.OpenRead(m_temp.EnginePath("folder")));
    EXPECT_FALSE(file.OpenRead(m_temp.EnginePath("pipe"))) << "and without waiting for a writer";
    EXPECT_FALSE(file.OpenRead(m_temp.EnginePath("missing")));
    EXPECT_FALSE(file.OpenWrite(m_temp.EnginePath("folder")));
    EXPECT_FALSE(file.IsOpen());
}

} // namespace
