/*
 * Checks how text bytes become indices into a table and how the table and index lists travel
 * through a bit stream. The tests write with a bit maker, then read the same image with an
 * analyser, either through CCharMap or bit by bit to pin the layout. A list is a 32-bit count,
 * then per item some filler bits and 16 value bits. The filler comes from a generator seeded with
 * the count, so no seed has to be stored.
 */
#include "data/advengine/CharMap.h"

#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"
#include "foundation/math/GFSRRand.h"

#include <gtest/gtest.h>

namespace {

using advengine::CCharMap;
using IndexList = CCharMap::IndexList;

// The reader points into the maker's own image, so the maker must outlive it and take no more
// writes meanwhile.
fileimage::CFileImageBitAnalyser ReaderOf(const fileimage::CFileImageBitMaker& maker)
{
    const auto& image = maker.GetImage();
    return fileimage::CFileImageBitAnalyser(image.data(), image.data() + image.size());
}

std::size_t BitsWritten(const fileimage::CFileImageBitMaker& maker)
{
    const std::size_t bytes = maker.GetImage().size();
    // GetUsedBits counts the bits taken in the last byte, with 0 meaning it is full: 3 bytes with
    // 5 used make 2 * 8 + 5 = 21 bits.
    return maker.GetUsedBits() == 0 ? bytes * 8 : (bytes - 1) * 8 + static_cast<std::size_t>(maker.GetUsedBits());
}

TEST(CharMap, InternsEachByteOnceAndStoresItScrambled)
{
    CCharMap map;
    const IndexList first = map.InternIndices("abca");
    EXPECT_EQ(first, (IndexList{0, 1, 2, 0}));
    EXPECT_EQ(map.GetTable(), (std::vector<std::uint8_t>{'a' ^ advengine::kCharMapKey, 'b' ^ advengine::kCharMapKey,
                                                         'c' ^ advengine::kCharMapKey}));
    EXPECT_EQ(map.InternIndices("abca"), first);
    EXPECT_EQ(map.GetTable().size(), 3u);
    EXPECT_EQ(map.IndicesToText(first), "abca");
}

TEST(CharMap, FindingLeavesOutUnknownBytesAndTextSkipsIndicesOutsideTheTable)
{
    CCharMap map;
    map.InternIndices("ab");
    // x is not in the table, and FindIndices drops it instead of adding it, so the result is
    // shorter than the text.
    const IndexList found = map.FindIndices("axb");
    EXPECT_EQ(found, (IndexList{0, 1}));
    EXPECT_EQ(map.GetTable().size(), 2u);
    EXPECT_EQ(map.IndicesToText(found), "ab");
    // With two entries, -1, 2 and 65535 fall outside and are skipped; 1 and 0 give b and a.
    EXPECT_EQ(map.IndicesToText({-1, 1, 2, 65535, 0}), "ba");
}

TEST(CharMap, TableAndListsRoundTripFromAnyBitPosition)
{
    CCharMap written;
    // Two-byte characters are kept byte by byte.
    const IndexList name = written.InternIndices("CG\\\x83\x5CTitle.png");
    const IndexList wide = {0, 1, 0x1234, 0xFFFF};
    fileimage::CFileImageBitMaker maker;
    // Three leading bits put what follows off the byte boundary; the reader has to skip the same
    // three.
    maker.WriteBits(5, 3);
    written.WriteTable(maker);
    CCharMap::WriteIndices(maker, name);
    CCharMap::WriteIndices(maker, wide);

    auto reader = ReaderOf(maker);
    ASSERT_TRUE(reader.SkipBits(3));
    CCharMap read;
    IndexList readName;
    IndexList readWide;
    ASSERT_TRUE(read.ReadTable(reader));
    ASSERT_TRUE(CCharMap::ReadIndices(reader, readName));
    ASSERT_TRUE(CCharMap::ReadIndices(reader, readWide));
    EXPECT_EQ(read.GetTable(), written.GetTable());
    EXPECT_EQ(read.IndicesToText(readName), "CG\\\x83\x5CTitle.png");
    EXPECT_EQ(readWide, wide);
}

TEST(CharMap, EachItemFollowsOneToFourFillerBitsTakenFromEveryOtherWord)
{
    const IndexList indices = {0x1234, 0x00AB, 7};
    fileimage::CFileImageBitMaker maker;
    CCharMap::WriteIndices(maker, indices);

    // Walk the stream by hand: the count, then per item (w1 & 3) + 1 bits
    // carrying w2's low bits, then the low and the high byte.
    auto reader = ReaderOf(maker);
    std::int32_t count = 0;
    ASSERT_TRUE(reader.ReadInt32(count));
    EXPECT_EQ(count, 3);
    math::CGFSRRand random;
    // The seed is the item count, here 3.
    random.Seed(3);
    for (const int index : indices) {
        // Two draws per item, width first: a draw ending in binary 10 gives 2 + 1 = 3 bits, and
        // the mask 7 then keeps the low 3 bits of the next draw.
        const int width = static_cast<int>(random.Next() & 3) + 1;
        const auto filler = static_cast<std::uint8_t>(random.Next() & ((1u << width) - 1));
        std::uint8_t bits = 0;
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        ASSERT_TRUE(reader.ReadBits(bits, width));
        EXPECT_EQ(bits, filler);
        ASSERT_TRUE(reader.ReadByte(low));
        ASSERT_TRUE(reader.ReadByte(high));
        EXPECT_EQ(low | (high << 8), index);
    }
    // Nothing else was written.
    const auto consumed = static_cast<std::size_t>(reader.GetCursor() - maker.GetImage().data()) * 8 +
                          static_cast<std::size_t>(reader.GetBitOffset());
    EXPECT_EQ(consumed, BitsWritten(maker));
}

TEST(CharMap, AnEmptyListIsFourZeroBytesAndListsOfOneLengthShareTheirFiller)
{
    fileimage::CFileImageBitMaker empty;
    CCharMap::WriteIndices(empty, {});
    EXPECT_EQ(empty.GetImage(), (std::vector<std::uint8_t>(4, 0)));

    fileimage::CFileImageBitMaker a;
    fileimage::CFileImageBitMaker b;
    CCharMap::WriteIndices(a, {0, 0, 0, 0, 0});
    CCharMap::WriteIndices(b, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    ASSERT_EQ(BitsWritten(a), BitsWritten(b));
    // Only the value bits differ: the filler widths and contents are alike.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.GetImage().size(); ++i)
        differing += static_cast<std::size_t>(__builtin_popcount(a.GetImage()[i] ^ b.GetImage()[i]));
    // 0 against 0xFFFF flips 16 value bits in each of the 5 items, 80 in total; filler that
    // depended on the values would change that sum.
    EXPECT_EQ(differing, 5u * 16u);
}

TEST(CharMap, AStreamThatEndsInsideAnItemFailsKeepingWhatCameBefore)
{
    fileimage::CFileImageBitMaker maker;
    CCharMap::WriteIndices(maker, {1, 2, 3});
    std::vector<std::uint8_t> cut = maker.GetImage();
    // The last byte holds 1 to 8 written bits, so dropping two bytes loses 9 to 16. The third item
    // takes at least 17, so the cut falls inside it and the first two stay whole.
    cut.resize(cut.size() - 2);
    fileimage::CFileImageBitAnalyser reader(cut.data(), cut.data() + cut.size());
    // The 99 must vanish: reading clears the list first.
    IndexList read = {99};
    EXPECT_FALSE(CCharMap::ReadIndices(reader, read));
    EXPECT_EQ(read, (IndexList{1, 2}));

    // A huge count in a short stream ends at the stream's end.
    fileimage::CFileImageBitMaker huge;
    huge.WriteInt32(0x7FFFFFFF);
    huge.WriteInt16(0);
    auto hugeReader = ReaderOf(huge);
    CCharMap map;
    EXPECT_FALSE(map.ReadTable(hugeReader));

    // A negative count reads as an empty list.
    fileimage::CFileImageBitMaker negative;
    negative.WriteInt32(-5);
    auto negativeReader = ReaderOf(negative);
    EXPECT_TRUE(CCharMap::ReadIndices(negativeReader, read));
    EXPECT_TRUE(read.empty());
}

} // namespace
