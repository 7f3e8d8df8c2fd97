/*
 * Opens, reads and seeks files in a temporary engine folder, using game paths whose case differs
 * from the names on disk.
 */
#include "foundation/storage/StorageFile.h"

#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class StorageFile : public ::testing::Test {
protected:
    testsupport::CTempFolder m_temp;
    // Built from m_temp's path, so it must be declared after m_temp.
    testsupport::CStartFolder m_start{m_temp.Engine() + "\\"};
};

TEST_F(StorageFile, GamePathsOpenDataWrittenInAnotherCase)
{
    m_temp.MakeHostFolder("data/sub");
    // The explicit length keeps the embedded NULs: 2A 00 00 00 reads as 42 in little-endian order,
    // and four letters follow.
    m_temp.WriteHostFile("data/sub/file.txt", std::string("\x2A\0\0\0rest", 8));

    EXPECT_EQ(MakeStoragePath("Data\\Sub\\File.TXT"), m_temp.Engine() + "\\Data\\Sub\\File.TXT");
    EXPECT_TRUE(StorageFileExists("Data\\Sub\\File.TXT"));
    EXPECT_FALSE(StorageFileExists("Data\\Sub")) << "a folder is not a file";
    EXPECT_FALSE(StorageFileExists("Data\\Missing.txt"));

    storage::CStorageFile file;
    ASSERT_TRUE(file.Open("Data\\Sub\\File.TXT"));
    EXPECT_EQ(file.GetSize(), 8u);
    std::int32_t value = 0;
    EXPECT_TRUE(file.ReadInt32(value));
    EXPECT_EQ(value, 42);
    // Offset 8 equals the size and is refused; 7 is the last byte.
    EXPECT_FALSE(file.Seek(8));
    EXPECT_TRUE(file.Seek(7));
    EXPECT_FALSE(file.Open("Data\\Missing.txt"));
    // A failed open also closes the file that was open before.
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(StorageFile, TextStopsAtTheFirstNul)
{
    m_temp.WriteHostFile("start.ini", std::string("Name=x\0junk", 11));
    m_temp.WriteHostFile("empty.ini", "");
    std::string text = "kept";
    EXPECT_FALSE(ReadStorageText("empty.ini", 11, text));
    EXPECT_FALSE(ReadStorageText("missing.ini", 11, text));
    // The bound counts the whole file, 6 + 1 + 4 = 11 bytes, not just the text before the NUL.
    EXPECT_FALSE(ReadStorageText("start.ini", 10, text)) << "past its bound";
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(ReadStorageText("START.INI", 11, text));
    EXPECT_EQ(text, "Name=x");
}

} // namespace
