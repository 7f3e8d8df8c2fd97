/*
 * Tests a writer and a reader that pack fields by the bit, with no alignment between them. Bits
 * fill each byte from its top, while multi-byte integers still go low byte first, so a field may
 * straddle two bytes at any offset. The reader's position is a byte cursor plus a bit offset, and
 * a failed read must leave both alone. Fixed examples settle the bit order and the room rules, and
 * then random sequences are written and read back in the same order.
 */
#include "foundation/fileimage/FileImageBitAnalyser.h"
#include "foundation/fileimage/FileImageBitMaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fileimage::CFileImageBitAnalyser;
using fileimage::CFileImageBitMaker;

CFileImageBitAnalyser BitsOver(const Bytes& bytes)
{
    return CFileImageBitAnalyser(bytes.data(), bytes.data() + bytes.size());
}

TEST(FileImageBits, MostSignificantBitFirst)
{
    CFileImageBitMaker maker;
    // The bits 101, then 1, then eight ones give 1011 1111 1111 0000, which is BF F0. Of the 12
    // bits written, 4 lie in the last byte.
    maker.WriteBits(5, 3);
    maker.WriteBool(true);
    maker.WriteByte(0xFF);
    EXPECT_EQ(maker.GetImage(), (Bytes{0xBF, 0xF0}));
    EXPECT_EQ(maker.GetUsedBits(), 4);

    auto reader = BitsOver(maker.GetImage());
    std::uint8_t value = 0;
    bool flag = false;
    ASSERT_TRUE(reader.ReadBits(value, 3));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(reader.ReadBool(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(reader.ReadByte(value));
    EXPECT_EQ(value, 0xFF);
    EXPECT_EQ(reader.GetBitOffset(), 4);
    EXPECT_FALSE(reader.ReadBits(value, 5)); // only the 4 padding bits remain
    EXPECT_TRUE(reader.ReadBits(value, 4));
    EXPECT_EQ(value, 0);

    // Bit counts outside 1 to 8 write nothing, not even a padding byte.
    CFileImageBitMaker ignored;
    ignored.WriteBits(1, 0);
    ignored.WriteBits(1, 9);
    EXPECT_TRUE(ignored.GetImage().empty());
}

// Room is every byte the span touches, a partly used last byte included.
TEST(FileImageBits, RoomRules)
{
    const Bytes one = {0xA5};
    auto whole = BitsOver(one);
    // Consuming the last bit of a byte moves the cursor on and returns the offset to 0, rather
    // than leaving it at 8.
    EXPECT_TRUE(whole.SkipBits(8));
    EXPECT_EQ(whole.GetCursor(), one.data() + 1);
    EXPECT_EQ(whole.GetBitOffset(), 0);
    auto tooFar = BitsOver(one);
    EXPECT_FALSE(tooFar.SkipBits(9));
    EXPECT_FALSE(tooFar.SkipBits(-1));
    EXPECT_EQ(tooFar.GetCursor(), one.data());

    // Counts of 0 and 9 must fail without touching this value or the cursor, although a whole byte
    // is available.
    std::uint8_t value = 0x77;
    EXPECT_FALSE(tooFar.ReadBits(value, 0));
    EXPECT_FALSE(tooFar.ReadBits(value, 9));
    EXPECT_EQ(value, 0x77);
    EXPECT_EQ(tooFar.GetCursor(), one.data());

    // At a bit offset, whole-byte reads need one byte more than they return.
    const Bytes five = {0x1F, 0x22, 0x33, 0x44, 0x55};
    struct SCase {
        int offset;
        int available;
        bool fits;
    };
    // A 4-byte read needs the offset plus 32 bits, rounded up to whole bytes: at offset 3 that is
    // 35 bits or 5 bytes, and at offset 7 it is 39 bits, still 5.
    const SCase cases[] = {{0, 4, true}, {3, 4, false}, {3, 5, true}, {7, 5, true}};
    for (const SCase& c : cases) {
        const Bytes::size_type start = 5 - static_cast<Bytes::size_type>(c.available);
        CFileImageBitAnalyser reader(five.data() + start, five.data() + five.size());
        ASSERT_TRUE(reader.SkipBits(c.offset));
        const std::uint8_t* before = reader.GetCursor();
        std::int32_t i = 0;
        std::string tag = "keep";
        std::uint8_t buffer[4] = {};
        EXPECT_EQ(reader.ReadInt32(i), c.fits) << c.offset << "/" << c.available;
        if (!c.fits) {
            EXPECT_FALSE(reader.ReadTag(tag));
            EXPECT_FALSE(reader.ReadBytes(buffer, 4));
            EXPECT_EQ(tag, "keep");
            EXPECT_EQ(reader.GetCursor(), before);
            EXPECT_EQ(reader.GetBitOffset(), c.offset);
        }
    }

    // The last bits of the last byte are readable; one more is not.
    auto tail = BitsOver(one);
    // 0xA5 is 1010 0101. After five bits the remaining three are 101, or 5, and then the byte is
    // used up.
    ASSERT_TRUE(tail.SkipBits(5));
    EXPECT_TRUE(tail.ReadBits(value, 3));
    EXPECT_EQ(value, 0x5);
    bool flag;
    EXPECT_FALSE(tail.ReadBool(flag));
    EXPECT_TRUE(tail.ReadBytes(nullptr, 0));
}

TEST(FileImageBits, ByteFieldsAcrossBoundaries)
{
    CFileImageBitMaker maker;
    // This single bit shifts all later fields off the byte boundary, so each of their bytes is
    // spread over two.
    maker.WriteBits(1, 1);
    maker.WriteInt32(-123456789);
    // Only the low 16 bits 0xBEEF are written, low byte first, so they read back as EF BE.
    maker.WriteInt16(0x1BEEF);
    for (char ch : std::string("AB\0Z", 4))
        maker.WriteByte(static_cast<std::uint8_t>(ch));
    // Low byte first this is 4C 4D 4E 00, the letters "LMN" and a zero byte.
    maker.WriteInt32(0x4E4D4C);

    auto reader = BitsOver(maker.GetImage());
    std::uint8_t bit;
    std::int32_t i;
    std::uint32_t u;
    std::uint8_t pair[2];
    std::string tag;
    ASSERT_TRUE(reader.ReadBits(bit, 1));
    ASSERT_TRUE(reader.ReadInt32(i));
    EXPECT_EQ(i, -123456789);
    ASSERT_TRUE(reader.ReadBytes(pair, 2));
    EXPECT_EQ(pair[0], 0xEF);
    EXPECT_EQ(pair[1], 0xBE);
    ASSERT_TRUE(reader.ReadTag(tag));
    EXPECT_EQ(tag, "AB");
    ASSERT_TRUE(reader.ReadTag(tag)); // no NUL among the four: all of them
    EXPECT_EQ(tag, "LMN");
    // 1 + 32 + 16 + 32 + 32 = 113 bits were read, which leaves offset 1. The 7 padding bits that
    // remain cannot hold another int32.
    EXPECT_EQ(reader.GetBitOffset(), 1);
    EXPECT_FALSE(reader.ReadInt32(u));
}

// Any sequence of writes reads back unchanged through the same reads.
TEST(FileImageBits, RandomSequencesRoundTrip)
{
    // The seed is fixed and the standard defines this generator's output, so a failing sequence
    // comes back on every run.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        struct SOp {
            int kind;
            std::uint32_t value;
            int count;
        };
        std::vector<SOp> ops;
        CFileImageBitMaker maker;
        // The length runs from 0 to 39, so an empty image can occur too.
        const int length = static_cast<int>(random() % 40);
        for (int n = 0; n < length; ++n) {
            // Braces evaluate their parts from left to right, which keeps the three random() calls
            // in a fixed order. The count runs from 1 to 8.
            SOp op{static_cast<int>(random() % 5), static_cast<std::uint32_t>(random()), 1 + static_cast<int>(random() % 8)};
            switch (op.kind) {
            case 0: maker.WriteBits(static_cast<int>(op.value), op.count); break;
            case 1: maker.WriteByte(static_cast<std::uint8_t>(op.value)); break;
            case 2: maker.WriteBool(op.value & 1); break;
            case 3: maker.WriteInt16(static_cast<int>(op.value)); break;
            case 4: maker.WriteInt32(static_cast<int>(op.value)); break;
            }
            ops.push_back(op);
        }
        auto reader = BitsOver(maker.GetImage());
        for (const SOp& op : ops) {
            std::uint8_t b = 0;
            bool flag = false;
            std::uint8_t pair[2] = {};
            std::uint32_t u = 0;
            switch (op.kind) {
            case 0:
                ASSERT_TRUE(reader.ReadBits(b, op.count));
                // The written value has random bits above its count, and the writer must drop
                // them. A count of 3 leaves the mask 7, a count of 8 leaves 0xFF.
                EXPECT_EQ(b, op.value & ((1u << op.count) - 1));
                break;
            case 1:
                ASSERT_TRUE(reader.ReadByte(b));
                EXPECT_EQ(b, op.value & 0xFF);
                break;
            case 2:
                ASSERT_TRUE(reader.ReadBool(flag));
                EXPECT_EQ(flag, (op.value & 1) != 0);
                break;
            case 3:
                ASSERT_TRUE(reader.ReadBytes(pair, 2));
                // The shift binds tighter than the |, so the second byte becomes the high one.
                EXPECT_EQ(pair[0] | pair[1] << 8, static_cast<int>(op.value & 0xFFFF));
                break;
            case 4:
                ASSERT_TRUE(reader.ReadInt32(u));
                EXPECT_EQ(u, op.value);
                break;
            }
        }
        // Nothing is left but the zero padding of the last byte.
        const int padding = (8 - maker.GetUsedBits()) % 8;
        std::uint8_t rest = 0xFF;
        // With 4 bits used the padding is 4; with 0 or 8 used it is 0, and no read is made because
        // a count of 0 would fail.
        if (padding > 0) {
            ASSERT_TRUE(reader.ReadBits(rest, padding));
            EXPECT_EQ(rest, 0);
        }
        EXPECT_EQ(reader.GetCursor(), maker.GetImage().data() + maker.GetImage().size());
    }
}

} // namespace
