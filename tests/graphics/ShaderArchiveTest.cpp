/*
 * Builds small shader archive images in memory, some well formed and some damaged on purpose, and
 * checks what the archive reader accepts and returns. An image reaches the same archive object by
 * two ways: OpenMemory takes the bytes directly, while OpenFile first writes them to a temporary
 * folder and opens them by name. The two ways agree on sound images but differ on some damaged
 * ones, so several tests run both. A successful open promises little about single entries, since a
 * bad one is found when it is read.
 */
#include "graphics/graphengine/ShaderArchive.h"

#include "foundation/host/ProcessGlobals.h"
#include "tests/support/TempFolder.h"
#include "tools/slk/SlkWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using graphengine::CShaderArchive;
using slkpack::SSlkRawEntry;

// Copies the characters without a terminating zero, so an entry's size is exactly the text's
// length.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Opens the image from memory and from a game file.
class ShaderArchiveTest : public ::testing::Test {
protected:
    // The archive is opened by a bare file name, which resolves against the start folder; without
    // this the file would not be found in the temporary folder.
    void SetUp() override { host::SetStartFolder(m_folder.Engine()); }

    // Writes to one fixed name, so a second call in a test replaces the file of the first.
    bool OpenFile(const std::vector<std::uint8_t>& image)
    {
        m_folder.WriteHostFile("Shader.slk", std::string(image.begin(), image.end()));
        return m_archive.Open("Shader.slk");
    }

    // Declared before the archive, so the archive is destroyed first and the folder that holds its
    // file goes last.
    testsupport::CTempFolder m_folder;
    CShaderArchive m_archive;
};

TEST_F(ShaderArchiveTest, ReadsStoredAndCompressedEntriesFromMemoryAndFile)
{
    // Entry 3 is stored as it is; entry 9 is compressed, and its different ending shows that all
    // 5003 bytes come back.
    const auto image = slkpack::BuildSlkImage(
        {{3, Bytes("plain bytes"), false}, {9, Bytes(std::string(5000, 'z').append("end")), true}});
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        ASSERT_TRUE(fromFile ? OpenFile(image) : m_archive.OpenMemory(image));
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(m_archive.Read(3, out));
        EXPECT_EQ(out, Bytes("plain bytes"));
        ASSERT_TRUE(m_archive.Read(9, out));
        EXPECT_EQ(out, Bytes(std::string(5000, 'z').append("end")));
        // Id 4 lies between the two ids present, so a lookup that settles for a neighbour would be
        // caught here.
        EXPECT_FALSE(m_archive.Read(4, out));
    }
}

TEST_F(ShaderArchiveTest, HeaderCases)
{
    std::vector<std::uint8_t> out;
    // Twelve bytes with a table size of 0: opens and holds nothing.
    const auto empty = slkpack::BuildRawSlkImage(0, 0, {}, {});
    // The builder may write more than the header, so the image is cut to the bare twelve bytes.
    const std::vector<std::uint8_t> twelve(empty.begin(), empty.begin() + 12);
    ASSERT_TRUE(m_archive.OpenMemory(twelve));
    EXPECT_FALSE(m_archive.Read(0, out));
    ASSERT_TRUE(OpenFile(twelve));
    EXPECT_FALSE(m_archive.Read(0, out));

    auto version3 = slkpack::BuildSlkImage({{1, Bytes("x"), false}});
    // Byte 4 belongs to the version and byte 0 below to the magic; the rest of each image stays
    // valid, so the changed byte alone causes the refusal.
    version3[4] = 3;
    EXPECT_FALSE(m_archive.OpenMemory(version3));
    EXPECT_FALSE(OpenFile(version3));
    auto badMagic = slkpack::BuildSlkImage({{1, Bytes("x"), false}});
    badMagic[0] = 'X';
    EXPECT_FALSE(m_archive.OpenMemory(badMagic));
    // An empty block counts as success but leaves the archive closed, so the result of OpenMemory
    // does not stand for IsOpen.
    EXPECT_TRUE(m_archive.OpenMemory({}));
    EXPECT_FALSE(m_archive.IsOpen());
}

TEST_F(ShaderArchiveTest, LaterDuplicateIdWins)
{
    // The duplicates differ in kind as well as in text, so the winner's own kind must be used to
    // unpack it.
    const auto image = slkpack::BuildSlkImage({{7, Bytes("first"), false}, {7, Bytes("second"), true}});
    ASSERT_TRUE(m_archive.OpenMemory(image));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(m_archive.Read(7, out));
    EXPECT_EQ(out, Bytes("second"));
}

TEST_F(ShaderArchiveTest, CountBeyondTableSizeIsRefusedFromFileButReadFromMemory)
{
    // Ten entries are written, but the table size covers nine: a file
    // archive reads only the table, a memory archive up to the block's end.
    std::vector<SSlkRawEntry> entries;
    // Header 12, count 4 and ten entries of 20 bytes give 216; entry 9 therefore points at byte
    // 225, the digit 9.
    const std::uint32_t dataStart = 12 + 4 + 20 * 10;
    for (std::uint32_t id = 0; id < 10; ++id)
        entries.push_back({0, dataStart + id, 1, 1, id});
    const auto image = slkpack::BuildRawSlkImage(4 + 20 * 9, 10, entries, Bytes("0123456789"));
    EXPECT_FALSE(OpenFile(image));
    ASSERT_TRUE(m_archive.OpenMemory(image));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(m_archive.Read(9, out));
    EXPECT_EQ(out, Bytes("9"));
}

TEST_F(ShaderArchiveTest, DamagedEntriesFail)
{
    // Five entries put the data at 12 + 4 + 100 = 116.
    const std::uint32_t dataStart = 12 + 4 + 20 * 5;
    const auto packed = slkpack::BuildSlkImage({{0, Bytes(std::string(100, 'a')), true}});
    // Dropping the 36 bytes of header, count and single entry leaves the bare zlib stream, which
    // the hand-made entries below share.
    const std::vector<std::uint8_t> stream(packed.begin() + 12 + 4 + 20, packed.end());
    const auto streamSize = std::uint32_t(stream.size());
    // The fields are kind, offset, packed size, unpacked size and id. In entry 2, 0xFFFFFFF0 +
    // 0x20 wraps to 0x10, which would pass a bounds check done in 32 bits.
    const std::vector<SSlkRawEntry> entries = {
        {0, dataStart, 100, 100, 1},                      // stored, reaching past the end
        {0, 0xFFFFFFF0u, 0x20, 0x20, 2},                  // offset + size wraps in 32 bits
        {1, dataStart, streamSize, 200000u * 1032u, 3},   // beyond zlib's largest ratio
        {1, dataStart, streamSize, 100, 4},               // a good zlib entry
        {7, dataStart, streamSize, 100, 5},               // an unknown kind
    };
    const auto image = slkpack::BuildRawSlkImage(4 + 20 * 5, 5, entries, stream);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        ASSERT_TRUE(fromFile ? OpenFile(image) : m_archive.OpenMemory(image));
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(m_archive.Read(1, out));
        EXPECT_FALSE(m_archive.Read(2, out));
        EXPECT_FALSE(m_archive.Read(3, out));
        EXPECT_FALSE(m_archive.Read(5, out));
        // The good entry is read last, to show that four failed reads leave the archive usable.
        ASSERT_TRUE(m_archive.Read(4, out));
        EXPECT_EQ(out, Bytes(std::string(100, 'a')));
    }
}

TEST_F(ShaderArchiveTest, TableSizeBeyondTheFileIsRefusedBeforeItIsRead)
{
    // The header claims almost 2 GB of table for an image that holds one entry; the refusal must
    // also leave the archive closed.
    const auto image = slkpack::BuildRawSlkImage(0x7FFFFFF0, 1, {{0, 0, 1, 1, 0}}, {});
    EXPECT_FALSE(OpenFile(image));
    EXPECT_FALSE(m_archive.IsOpen());
}

} // namespace
