/*
 * Checks the byte form of a light parameter block. A default block is saved and read back, and
 * damaged blocks must be refused with the values put back to their defaults. The helpers read
 * single words and run a block's Read over a byte vector.
 */
#include "engine3d/core/LightParamList.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "tools/model/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using sealengine::CLightParamList;

// Copies the bytes because the offset need not be aligned. The caller makes sure that four bytes
// follow it.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

bool Read(CLightParamList& block, const std::vector<std::uint8_t>& bytes)
{
    fileimage::CFileImageAnalyser analyser(bytes.data(), bytes.data() + bytes.size());
    return block.Read(analyser);
}

TEST(LightParamList, TheDefaultBlocksBytesReadBack)
{
    CLightParamList block;
    fileimage::CFileImageMaker maker;
    block.Save(maker);
    const std::vector<std::uint8_t>& bytes = maker.GetImage();
    // Four bytes of tag, four of version and 41 floats: 8 + 41 * 4 = 172.
    ASSERT_EQ(bytes.size(), 172u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "LITP");
    EXPECT_EQ(WordAt(bytes, 4), 0u);
    EXPECT_EQ(WordAt(bytes, 8), 0x3F800000u);
    // Value i starts at 8 + 4 * i, so value 23 is at byte 100. The word is the float 140.
    EXPECT_EQ(WordAt(bytes, 8 + 23 * 4), 0x430C0000u);
    EXPECT_EQ(WordAt(bytes, 8 + 2 * 4), 0x3E6147AEu); // the float nearest 0.22
    CLightParamList read;
    // Differs from the default, so equality proves that Read wrote the value.
    read.Set(0, 7.0f);
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.Values(), block.Values());
}

TEST(LightParamList, BadBlocksLeaveEveryValueAtItsDefault)
{
    const CLightParamList defaults;
    std::vector<std::uint8_t> changed = modeltool::WriteLitpBlock({{0, 0.5f}, {40, 3.0f}});
    std::vector<std::uint8_t> version1 = changed;
    // Byte 4 is the low byte of the version word.
    version1[4] = 1;
    std::vector<std::uint8_t> badTag = changed;
    badTag[3] = 'Q';
    const std::vector<std::vector<std::uint8_t>> blocks = {
        version1, badTag, std::vector<std::uint8_t>(changed.begin(), changed.end() - 1), {}};
    for (const auto& bytes : blocks) {
        CLightParamList block;
        // A changed value shows that a failed Read resets the block and does not merely leave it
        // alone.
        block.Set(5, 9.0f);
        EXPECT_FALSE(Read(block, bytes)) << bytes.size();
        EXPECT_EQ(block.Values(), defaults.Values());
    }
    CLightParamList block;
    // The undamaged source reads well, so each refusal above came from its one change.
    ASSERT_TRUE(Read(block, changed));
    EXPECT_EQ(block.Get(0), 0.5f);
    EXPECT_EQ(block.Get(40), 3.0f);
}

} // namespace
