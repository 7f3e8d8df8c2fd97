/*
 * Checks the reader of font pack files, from character code to glyph number to unpacked bitmap.
 * The packs are built in memory, either by the shared fixture or byte by byte when they must be
 * damaged, then written to a temporary start folder and opened by name. Damage is caught in two
 * stages: Open refuses a bad header or impossible counts, while a bad glyph record passes Open and
 * fails only when that glyph is read.
 */
#include "graphics/textsurface/ExternalFontPack.h"

#include "tests/support/FontPackFixture.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using textsurface::CExternalFontPack;

// Four bytes, lowest first: 16 becomes 10 00 00 00 in hex.
std::string Word(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// Makes the 16 bytes before the body. The length 4 is needed because a string made from the bare
// literal would end before its zero byte. The body size is written as given, so that a case can
// state a wrong one.
std::string Header(std::uint32_t bodySize)
{
    return std::string("FNA\0", 4) + Word(0) + Word(0) + Word(bodySize);
}

// A pack written into a temporary start folder, opened by name.
class ExternalFontPackTest : public ::testing::Test {
protected:
    // Overwrites the same file and opens it with the same pack object, so each case also follows
    // whatever the one before left behind.
    bool OpenBytes(const std::string& bytes)
    {
        m_temp.WriteHostFile("codeFont.fnl", bytes);
        return m_pack.Open("codeFont.fnl");
    }

    // The order matters: m_start is built from m_temp, and as members are destroyed in reverse,
    // the pack goes before the folders.
    testsupport::CTempFolder m_temp;
    testsupport::CStartFolder m_start{m_temp.Engine()};
    CExternalFontPack m_pack;
};

TEST(ExternalFontPackCodes, MapCodesToGlyphNumbers)
{
    // 0x20 to 0x7E are 0 to 94, 0xA1 to 0xDF are 95 to 157, and two-byte codes follow from 158
    // with 188 to a lead byte. 0x889F is 158 + 7 * 188 + 94 = 1568, the 94 leaving out the unused
    // trail byte 0x7F. 0x10041 must not be cut to 16 bits, which would make it 'A'.
    const struct {
        unsigned code;
        int number;
    } kCases[] = {
        {0x8140, 158}, {0x889F, 1568}, {0xE040, 5986}, {'A', 33}, {0xA1, 95}, {0x20, 0}, {0xDF, 157},
        {0x817F, -1},  {0xF040, -1},   {0x1F, -1},     {0x80, -1}, {0x81FD, -1}, {0x10041, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CExternalFontPack::GlyphNumber(c.code), c.number) << std::hex << c.code;
}

TEST_F(ExternalFontPackTest, ReadsGlyphsAndChoosesSizes)
{
    fontpack::SFont font;
    for (int size : {48, 64, 96})
        font.sizes.push_back({size, {{33, testsupport::SolidGlyph(size / 2, size)}}});
    ASSERT_TRUE(OpenBytes(testsupport::FontPackBytes({font})));
    // The smallest set not below the wanted size is chosen, or the largest when none reaches it. A
    // font that doesn't exist gives 0.
    EXPECT_EQ(m_pack.BestSize(0, 60), 64);
    EXPECT_EQ(m_pack.BestSize(0, 20), 48);
    EXPECT_EQ(m_pack.BestSize(0, 128), 96);
    EXPECT_EQ(m_pack.BestSize(1, 20), 0);

    int width = 0;
    EXPECT_TRUE(m_pack.GlyphWidth(0, 64, 'A', width));
    EXPECT_EQ(width, 32);
    // Sizes are matched exactly here: 63 isn't taken to the 64 set, so a caller asks BestSize
    // first.
    EXPECT_FALSE(m_pack.GlyphWidth(0, 63, 'A', width));
    EXPECT_FALSE(m_pack.GlyphWidth(0, 64, 'B', width));
    std::vector<std::uint8_t> bitmap;
    ASSERT_TRUE(m_pack.ReadGlyph(0, 48, 'A', width, bitmap));
    EXPECT_EQ(width, 24);
    // Rows are padded to whole 4 bytes: 24 pixels are 3 bytes of ink and one of padding, the 0x00
    // at index 3.
    ASSERT_EQ(bitmap.size(), 4u * 48);
    EXPECT_EQ(bitmap[0], 0xFF);
    EXPECT_EQ(bitmap[2], 0xFF);
    EXPECT_EQ(bitmap[3], 0x00);
    // Glyph numbers below the set's count without data are no glyph.
    EXPECT_FALSE(m_pack.ReadGlyph(0, 48, ' ', width, bitmap));
}

TEST_F(ExternalFontPackTest, TenPixelGlyphRowsAreFourBytes)
{
    ASSERT_TRUE(OpenBytes(testsupport::FontPackBytes({testsupport::OneSetFont(8, {{33, testsupport::SolidGlyph(10, 8)}})})));
    int width = 0;
    std::vector<std::uint8_t> bitmap;
    ASSERT_TRUE(m_pack.ReadGlyph(0, 8, 'A', width, bitmap));
    EXPECT_EQ(width, 10);
    ASSERT_EQ(bitmap.size(), 32u);
    EXPECT_EQ(bitmap[0], 0xFF);
    // The high bit is the leftmost pixel, so pixels 8 and 9 are the top two bits, 0xC0.
    EXPECT_EQ(bitmap[1], 0xC0);
}

TEST_F(ExternalFontPackTest, DamagedHeadersAndBodiesAreRefused)
{
    const struct {
        const char* what;
        std::string bytes;
        bool opens;
    } kCases[] = {
        {"no fonts", Header(4) + Word(0), true},
        {"body size 3", Header(3) + Word(0), false},
        {"wrong tag", std::string("FNB\0", 4) + Word(0) + Word(0) + Word(4) + Word(0), false},
        {"second word set", std::string("FNA\0", 4) + Word(1) + Word(0) + Word(4) + Word(0), false},
        {"short header", std::string("FNA\0", 4) + Word(0), false},
        {"body past the file", Header(8) + Word(0), false},
        {"font count top bit", Header(4) + Word(0x80000000u), false},
        // Counts larger than the rest of the body could hold fail before
        // anything is sized by them.
        {"huge font count", Header(4) + Word(0x7FFFFFFF), false},
        {"huge size count", Header(8) + Word(1) + Word(0x7FFFFFFF), false},
        {"huge glyph count", Header(20) + Word(1) + Word(1) + Word(16) + Word(0) + Word(0x7FFFFFFF), false},
        {"negative glyph count", Header(20) + Word(1) + Word(1) + Word(16) + Word(0) + Word(0xFFFFFFFF), false},
        {"short glyph record", Header(26) + Word(1) + Word(1) + Word(16) + Word(0) + Word(1) + "\1\0\0\0\0\0", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(OpenBytes(c.bytes), c.opens) << c.what;
        // A file that was found counts as open even if its contents were refused, so only the
        // result of Open tells whether the pack is usable.
        EXPECT_TRUE(m_pack.IsOpen()) << c.what;
    }
    EXPECT_FALSE(m_pack.Open("missing.fnl"));
    EXPECT_FALSE(m_pack.IsOpen());
}

TEST_F(ExternalFontPackTest, GlyphsWithBadDataAreNotRead)
{
    // One set of the size, one glyph record ('A' is number 33, so 34
    // records) pointing where the case says.
    auto pack = [](std::int32_t size, std::uint16_t width, std::uint32_t offset, std::uint32_t length,
                   std::uint32_t fileTail) {
        // One font with one size set of 34 records. A record is 10 bytes: a 2-byte width, a 4-byte
        // offset and a 4-byte length, and the first 33 are left zero.
        std::string body = Word(1) + Word(1) + Word(static_cast<std::uint32_t>(size)) + Word(0) + Word(34);
        body += std::string(33 * 10, '\0');
        body += std::string(1, static_cast<char>(width)) + std::string(1, static_cast<char>(width >> 8));
        body += Word(offset) + Word(length);
        return Header(static_cast<std::uint32_t>(body.size())) + body + std::string(fileTail, '\0');
    };
    // Counted from the start of the file: 16 + 20 + 340 = 376, the first byte after the body,
    // where the tail of zeros begins.
    const std::uint32_t dataAt = 16 + 20 + 34 * 10;
    // In the wrapping case 376 + 0xFFFFFFF0 is 360 in 32 bits, which would seem to lie inside the
    // 386-byte file. In the ratio case 8192-byte rows times 32767 would be about 268 MB out of 10
    // bytes, while zlib expands roughly a thousandfold at most.
    const struct {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"past the file", pack(8, 8, dataAt, 20, 10)},
        {"offset + length wraps", pack(8, 8, dataAt, 0xFFFFFFF0u, 10)},
        {"offset past the file", pack(8, 8, 0xFFFFFFF0u, 4, 10)},
        {"empty data", pack(8, 8, dataAt, 0, 10)},
        {"size 0", pack(0, 8, dataAt, 10, 10)},
        {"negative size", pack(-8, 8, dataAt, 10, 10)},
        {"beyond zlib's ratio", pack(0x7FFF, 0xFFFF, dataAt, 10, 10)},
        {"not zlib", pack(8, 8, dataAt, 10, 10)},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(OpenBytes(c.bytes)) << c.what;
        int width = -1;
        std::vector<std::uint8_t> bitmap;
        const unsigned code = 'A';
        int size = 0;
        // Takes the set's size back out of the bytes, after the header and two counts. Asking for
        // another size would fail for want of a set and never reach the bad record.
        std::memcpy(&size, c.bytes.data() + 16 + 8, 4);
        EXPECT_FALSE(m_pack.ReadGlyph(0, size, code, width, bitmap)) << c.what;
        // A failed read leaves the caller's width as it was.
        EXPECT_EQ(width, -1) << c.what;
    }
}

} // namespace
