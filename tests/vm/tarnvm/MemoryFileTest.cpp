/*
 * Checks the growing writer and the bounds-checked reader for memory images, their round trip
 * through the save folder, and a wrapper that lends out a page buffer. The writer appends
 * integers, lowest byte first, and texts ending in a NUL, and the reader takes them back in the
 * same order. A refused read leaves the position where it was, so a caller can try something else
 * from there.
 */
#include "vm/tarnvm/MemoryFile.h"

#include "foundation/host/ProcessGlobals.h"
#include "foundation/memory/FastMemory.h"
#include "tests/support/TempFolder.h"
#include "vm/tarnvm/RecycleMemoryWrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tarnvm::CReadFile;
using tarnvm::CWriteFile;

TEST(WriteFile, GrowsInLargeStepsAndKeepsOnlyWhatWasWritten)
{
    CWriteFile writer;
    EXPECT_TRUE(writer.Write(nullptr, 0));
    // Writing nothing succeeds with a null pointer and allocates no memory.
    EXPECT_EQ(writer.GetCapacity(), 0u);
    ASSERT_TRUE(writer.WriteInt32(0x04030201));
    // The buffer grows to the size needed plus a step of 0x40000, here 4 + 0x40000. GetSize counts
    // just the 4 bytes written.
    EXPECT_EQ(writer.GetCapacity(), 0x40004u);
    EXPECT_EQ(writer.GetSize(), 4);
    ASSERT_TRUE(writer.WriteString("ab"));
    ASSERT_TRUE(writer.WriteInt32(-2));
    // Four bytes for the first integer, three for "ab" with its NUL and four for -2 make 11.
    const std::vector<std::uint8_t> expected = {1, 2, 3, 4, 'a', 'b', 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<std::uint8_t>(writer.Data(), writer.Data() + writer.GetSize()), expected);
    EXPECT_FALSE(writer.Write("x", -1));
}

TEST(WriteFile, HeaderBlockOverwritesWithoutMovingAndReachesFarOffsets)
{
    CWriteFile writer;
    ASSERT_TRUE(writer.WriteInt32(7));
    std::uint8_t header[CWriteFile::kHeaderSize];
    std::memset(header, 0xAB, sizeof header);
    ASSERT_TRUE(writer.WriteHeaderAt(0, header));
    // The header replaces bytes in place and doesn't count as written data, so the size stays 4
    // although the block is longer.
    EXPECT_EQ(writer.GetSize(), 4);
    EXPECT_EQ(writer.Data()[0], 0xAB);
    // Beyond one growth step: the block still lands inside the buffer.
    ASSERT_TRUE(writer.WriteHeaderAt(0x100000, header));
    EXPECT_GE(writer.GetCapacity(), 0x100000u + 64);
    // The last byte of the 64-byte block is checked, since growing by the offset alone would leave
    // the block's end outside.
    EXPECT_EQ(writer.Data()[0x100000 + 63], 0xAB);
    EXPECT_FALSE(writer.WriteHeaderAt(-1, header));
}

TEST(ReadFile, EveryReadIsCheckedAgainstTheEnd)
{
    // The integer takes bytes 0 to 3 and "AB" with its NUL bytes 4 to 6, so the next read starts
    // at 7. No NUL follows from there on.
    const std::uint8_t bytes[] = {1, 0, 0, 0, 'A', 'B', 0, 'C', 'D', 9, 9, 9};
    CReadFile reader;
    ASSERT_TRUE(reader.SetData(bytes, sizeof bytes));
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 1);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(reader.GetPosition(), 7);
    // "CD" runs into bytes without a NUL: refused, the position stays.
    EXPECT_FALSE(reader.ReadString(text));
    EXPECT_EQ(reader.GetPosition(), 7);
    ASSERT_TRUE(reader.Seek(9));
    EXPECT_FALSE(reader.ReadInt32(value)); // three bytes left
    EXPECT_EQ(reader.GetPosition(), 9);
    // Room for all four bytes asked for: a reader that did not refuse would
    // still write only into the buffer.
    std::uint8_t out[4];
    EXPECT_FALSE(reader.Read(out, 4));
    // The failed read of four consumed nothing, so the three remaining bytes are still there.
    // Reading them moves the position to the end.
    EXPECT_TRUE(reader.Read(out, 3));
    EXPECT_FALSE(reader.ReadString(text)); // at the end

    // Seek accepts offsets of existing bytes only, here 0 to 11. The end itself, 12, is reached by
    // reading but not by seeking.
    EXPECT_FALSE(reader.Seek(static_cast<int>(sizeof bytes)));
    EXPECT_TRUE(reader.Seek(static_cast<int>(sizeof bytes) - 1));
    EXPECT_FALSE(reader.Seek(-1));
    EXPECT_FALSE(reader.Read(out, -1));

    // Empty texts, the last one the image's last byte; integers several at
    // once, none of them read unless all are there.
    const std::uint8_t tail[] = {0, 2, 0, 0, 0, 3, 0, 0, 0, 0};
    ASSERT_TRUE(reader.SetData(tail, sizeof tail));
    // Set to "x" first, so that an empty view afterwards must come from the read.
    std::string_view view = "x";
    ASSERT_TRUE(reader.ReadStringView(view));
    EXPECT_TRUE(view.empty());
    std::int32_t words[3] = {7, 7, 7};
    // Nine bytes remain after the first NUL. Three integers need 12 and are refused as a whole,
    // while two need 8 and leave the final NUL for the last text.
    EXPECT_FALSE(reader.ReadInt32s(words, 3));
    EXPECT_EQ(reader.GetPosition(), 1);
    EXPECT_EQ(words[0], 7);
    ASSERT_TRUE(reader.ReadInt32s(words, 2));
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 3);
    view = "x";
    ASSERT_TRUE(reader.ReadStringView(view));
    EXPECT_TRUE(view.empty());
    EXPECT_FALSE(reader.ReadStringView(view));

    // An image of size 0 is accepted, and setting new data puts the position back to 0.
    ASSERT_TRUE(reader.SetData(bytes, 0));
    EXPECT_EQ(reader.GetSize(), 0);
    EXPECT_EQ(reader.GetPosition(), 0);
}

TEST(MemoryFile, SaveFolderRoundTripNeedsTheFolder)
{
    testsupport::CTempFolder folder;
    CWriteFile writer;
    ASSERT_TRUE(writer.WriteInt32(42));
    CReadFile reader;
    // The save folder path is shared by the whole process. It is set here and again at the end, so
    // that later tests don't inherit this test's temporary folder.
    host::SetSaveFolderPath("");
    EXPECT_FALSE(writer.SaveToSaveFolder("image.asd"));
    EXPECT_FALSE(reader.LoadFromSaveFolder("image.asd"));

    host::SetSaveFolderPath(folder.Engine() + "\\");
    ASSERT_TRUE(writer.SaveToSaveFolder("image.asd"));
    ASSERT_TRUE(reader.LoadFromSaveFolder("image.asd"));
    EXPECT_EQ(reader.GetSize(), 4);
    std::int32_t value = 0;
    EXPECT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.LoadFromSaveFolder("missing.asd"));
    host::SetSaveFolderPath("");
}

TEST(RecycleMemoryWrapper, LendsThePageBufferWithoutOwningIt)
{
    memory::CFastMemory buffer;
    tarnvm::CRecycleMemoryWrapper view(buffer);
    EXPECT_EQ(view.GetBuffer(), nullptr);
    EXPECT_FALSE(view.Alloc(-1));
    EXPECT_EQ(view.GetSize(), 0);
    ASSERT_TRUE(view.Alloc(3));
    std::memcpy(view.GetBuffer(), "xyz", 3);
    // A refused resize keeps the old size and contents, and the growth to 5 below keeps the first
    // three bytes.
    EXPECT_FALSE(view.Resize(-1));
    EXPECT_EQ(view.GetSize(), 3);
    ASSERT_TRUE(view.Resize(5));
    EXPECT_EQ(std::memcmp(buffer.Data(), "xyz", 3), 0);
    view.Clear();
    // Clearing through the wrapper empties the underlying buffer, as the wrapper has no storage of
    // its own.
    EXPECT_EQ(buffer.Size(), 0u);
    // The count starts at 1, so one AddRef gives 2. Release stops at 0 and must not delete the
    // object, because the wrapper here is a local variable.
    EXPECT_EQ(view.AddRef(), 2);
    EXPECT_EQ(view.Release(), 1);
    EXPECT_EQ(view.Release(), 0);
    EXPECT_EQ(view.Release(), 0);
}

} // namespace
