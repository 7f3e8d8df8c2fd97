/*
 * Round-trip and boundary tests for a byte-image writer and the reader that walks such an image.
 * The writer's bytes are compared with a hand-built vector first, so the layout is fixed
 * independently of the reader, and then the reader decodes the same image. Integers and floats lie
 * low byte first, and C strings end in a NUL. The reader keeps a cursor into memory that the test
 * owns, and most checks look at where that cursor stands after a read succeeds or fails. The later
 * tests feed it empty, reversed, unterminated and absurdly sized input.
 */
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using fileimage::CFileImageAnalyser;
using fileimage::CFileImageMaker;

// The reader points straight into the vector's storage, so the vector must outlive it and must not
// be resized while it is in use.
CFileImageAnalyser Over(const Bytes& bytes)
{
    return CFileImageAnalyser(bytes.data(), bytes.data() + bytes.size());
}

// Gives the bytes consumed so far. It holds only for a reader made from this same vector, since
// subtracting pointers into different arrays is undefined.
std::ptrdiff_t Moved(const CFileImageAnalyser& reader, const Bytes& bytes)
{
    return reader.GetCursor() - bytes.data();
}

TEST(FileImage, MakerImageIsExactlyTheWrittenBytesWhenAskedBetweenWritesAndAfterItIsTaken)
{
    CFileImageMaker maker;
    // The first round alone writes 4 + 1 + 2 + 0 = 7 bytes, so the reserved 6 are outgrown at
    // once.
    maker.Reserve(6);
    Bytes expected;
    // The rounds add 7 fixed bytes each plus 0 to 5 of room, 6646 bytes in total.
    for (int i = 0; i < 700; ++i) {
        // Fields of every width, across the reserved room and many growths.
        maker.WriteInt32(i * 65599);
        maker.WriteBool(i % 3 == 0);
        maker.WriteInt16(-i);
        // Room written straight into, of every size up to 5.
        std::uint8_t* room = maker.AppendRoom(std::size_t(i % 6));
        // In every sixth round i % 6 is 0, so room for no bytes is requested as well and the
        // pointer is not touched.
        for (int k = 0; k < i % 6; ++k)
            room[k] = static_cast<std::uint8_t>(i + k);
        // Shifting builds the expected bytes low byte first whatever the host's byte order. For i
        // = 1 the value is 65599 = 0x1003F, giving 3F 00 01 00.
        for (int shift = 0; shift < 32; shift += 8)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(i * 65599) >> shift));
        expected.push_back(i % 3 == 0 ? 1 : 0);
        expected.push_back(static_cast<std::uint8_t>(-i));
        // The cast to an unsigned 16-bit value comes before the shift, so the high byte is taken
        // without sign extension. For i = 1 both bytes are FF.
        expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(-i) >> 8));
        for (int k = 0; k < i % 6; ++k)
            expected.push_back(static_cast<std::uint8_t>(i + k));
        // Eight times, at i = 0, 97, up to 679, the image is read in mid-writing. Later rounds
        // then show that asking for it did not disturb what follows.
        if (i % 97 == 0) {
            ASSERT_EQ(maker.GetImage(), expected) << i;
            ASSERT_EQ(maker.GetSize(), static_cast<int>(expected.size()));
        }
    }
    // GetData has to be checked before TakeImage, which leaves the maker empty.
    EXPECT_EQ(Bytes(maker.GetData(), maker.GetData() + maker.GetSize()), expected);
    EXPECT_EQ(maker.TakeImage(), expected);
    EXPECT_EQ(maker.GetSize(), 0);
    EXPECT_TRUE(maker.GetImage().empty());
    // A maker whose image was taken can be written again, and it starts from an empty image.
    maker.WriteString("ok");
    EXPECT_EQ(maker.GetImage(), (Bytes{'o', 'k', 0}));
}

TEST(FileImage, MakerEncodingsReadBack)
{
    CFileImageMaker maker;
    maker.WriteString("AWS");
    maker.WriteInt32(5);
    maker.WriteBool(true);
    maker.WriteBool(false);
    // Only the low 16 bits are kept: 0x12345 becomes 0x2345, stored as 45 23.
    maker.WriteInt16(0x12345);
    maker.WriteInt32(-2);
    maker.WriteFloat(1.0f);
    // The explicit length 3 keeps the embedded NUL in the string. Built from the literal alone, it
    // would end after "a".
    maker.WriteString(std::string("a\0b", 3));
    maker.WriteString("");
    maker.WriteRawString("raw");
    maker.WriteBytes("\x01\x02", 2);
    // A count of 0 and a null source both add nothing, so the image ends with the bytes 1 and 2.
    maker.WriteBytes("ignored", 0);
    maker.WriteBytes(nullptr, 3);

    // -2 is 0xFFFFFFFE and 1.0f is 0x3F800000, each stored low byte first. The lone 0 before "raw"
    // is the empty string's terminator.
    const Bytes expected = {'A', 'W', 'S', 0, 5, 0, 0, 0, 1, 0, 0x45, 0x23, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x00, 0x00, 0x80, 0x3F, 'a', 0, 'b', 0, 0, 'r', 'a', 'w', 1, 2};
    ASSERT_EQ(maker.GetImage(), expected);
    ASSERT_EQ(maker.GetSize(), static_cast<int>(expected.size()));

    auto reader = Over(maker.GetImage());
    std::string text;
    std::int32_t i = 0;
    bool b = false;
    float f = 0;
    std::int8_t c = 0;
    ASSERT_TRUE(reader.ReadCString(text));
    EXPECT_EQ(text, "AWS");
    ASSERT_TRUE(reader.ReadInt32(i));
    EXPECT_EQ(i, 5);
    ASSERT_TRUE(reader.ReadBool(b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(reader.ReadBool(b));
    EXPECT_FALSE(b);
    // Steps over the 16-bit field 45 23 without decoding it.
    ASSERT_TRUE(reader.Skip(2));
    ASSERT_TRUE(reader.ReadInt32(i));
    EXPECT_EQ(i, -2);
    ASSERT_TRUE(reader.ReadFloat(f));
    EXPECT_EQ(f, 1.0f);
    ASSERT_TRUE(reader.ReadCString(text)); // stops at the embedded NUL
    EXPECT_EQ(text, "a");
    ASSERT_TRUE(reader.ReadCString(text));
    EXPECT_EQ(text, "b");
    ASSERT_TRUE(reader.ReadCString(text));
    EXPECT_EQ(text, "");
    // The raw text was written without a NUL, so it can only be read back by its count.
    ASSERT_TRUE(reader.ReadString(text, 3));
    EXPECT_EQ(text, "raw");
    ASSERT_TRUE(reader.ReadInt8(c));
    EXPECT_EQ(c, 1);
    std::uint8_t last = 0;
    ASSERT_TRUE(reader.ReadBytes(&last, 1));
    EXPECT_EQ(last, 2);
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Every checked read, run where it lacks one byte: it fails and the cursor stays.
TEST(FileImage, ShortReadsLeaveTheCursor)
{
    // The starting values differ from anything the test bytes would decode to, so a failed read
    // that still wrote its output would show up below.
    std::string text = "kept";
    std::int32_t i = 7;
    bool b = true;
    float f = 2.0f;
    std::int8_t c = 3;
    std::uint8_t buffer[8] = {};
    std::vector<std::int32_t> array(2);
    // Here available is one byte less than the read needs; two int32 values need 8 bytes, so that
    // case gets 7. The lambdas capture the outputs by reference so they can be checked after the
    // loop.
    struct SCase {
        const char* name;
        int available;
        std::function<bool(CFileImageAnalyser&)> read;
    };
    const SCase cases[] = {
        {"Skip", 4, [](CFileImageAnalyser& r) { return r.Skip(5); }},
        {"ReadInt8", 0, [&](CFileImageAnalyser& r) { return r.ReadInt8(c); }},
        {"ReadBool", 0, [&](CFileImageAnalyser& r) { return r.ReadBool(b); }},
        {"ReadInt32", 3, [&](CFileImageAnalyser& r) { return r.ReadInt32(i); }},
        {"ReadFloat", 3, [&](CFileImageAnalyser& r) { return r.ReadFloat(f); }},
        {"ReadString", 7, [&](CFileImageAnalyser& r) { return r.ReadString(text, 8); }},
        {"ReadBytes", 5, [&](CFileImageAnalyser& r) { return r.ReadBytes(buffer, 6); }},
        {"ReadInt32Array", 7, [&](CFileImageAnalyser& r) { return r.ReadInt32Array(array); }},
        {"ReadCString", 0, [&](CFileImageAnalyser& r) { return r.ReadCString(text); }},
    };
    for (const SCase& test : cases) {
        const Bytes bytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        // The shortened range is cut from the front, so it ends where the vector ends and a read
        // too far would leave the vector. With 3 available the offset is 5 and the reader sees 66
        // 77 88.
        const Bytes::size_type offset = 8 - static_cast<Bytes::size_type>(test.available);
        CFileImageAnalyser reader(bytes.data() + offset, bytes.data() + bytes.size());
        EXPECT_FALSE(test.read(reader)) << test.name;
        EXPECT_EQ(reader.GetCursor(), bytes.data() + offset) << test.name;
    }
    // Outputs are untouched by failed reads.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(array, (std::vector<std::int32_t>{0, 0}));

    // The next read still sees the bytes that a failed read left.
    const Bytes three = {0x41, 0x42, 0x43};
    auto reader = Over(three);
    EXPECT_FALSE(reader.ReadInt32(i));
    ASSERT_TRUE(reader.ReadInt8(c));
    EXPECT_EQ(c, 0x41);
}

TEST(FileImage, EmptyImage)
{
    // data() of an empty vector may be null, so both ends may be null here. Requests for zero
    // bytes succeed, while a C string fails because it needs at least its NUL.
    const Bytes none;
    auto reader = Over(none);
    std::string text;
    std::int32_t i;
    EXPECT_TRUE(reader.Skip(0));
    EXPECT_FALSE(reader.ReadCString(text));
    EXPECT_FALSE(reader.ReadInt32(i));
    EXPECT_TRUE(reader.ReadString(text, 0));
    EXPECT_TRUE(reader.ReadBytes(nullptr, 0));
    std::vector<float> empty;
    EXPECT_TRUE(reader.ReadInt32Array(empty));
    EXPECT_EQ(reader.GetCursor(), none.data());

    // A null or reversed range reads as empty rather than as memory before it.
    const Bytes some = {1, 2, 3};
    // The end lies 3 bytes before the start. Taken as an unsigned size, that difference would look
    // like a huge amount of room.
    CFileImageAnalyser reversed(some.data() + 3, some.data());
    std::int8_t c;
    EXPECT_FALSE(reversed.ReadInt8(c));
    CFileImageAnalyser null(nullptr, some.data() + 3);
    EXPECT_FALSE(null.Skip(1));
}

TEST(FileImage, CStringForms)
{
    std::string text = "old";
    // Without a NUL the read consumes everything up to the end and still fails. A second call
    // starts at the end and stays there.
    const Bytes noNul = {0x41, 0x42};
    auto unterminated = Over(noNul);
    EXPECT_FALSE(unterminated.ReadCString(text));
    EXPECT_EQ(Moved(unterminated, noNul), 2); // the one read that moves on failure
    EXPECT_FALSE(unterminated.ReadCString(text));
    EXPECT_EQ(Moved(unterminated, noNul), 2);

    // A single NUL is a valid empty string and consumes one byte, unlike an image with no bytes at
    // all.
    const Bytes loneNul = {0x00};
    auto empty = Over(loneNul);
    ASSERT_TRUE(empty.ReadCString(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(Moved(empty, loneNul), 1);

    const Bytes sjis = {0x83, 0x5C, 0x00, 0x7A}; // a trail byte 0x5C is just a byte here
    auto kana = Over(sjis);
    ASSERT_TRUE(kana.ReadCString(text));
    EXPECT_EQ(text, "\x83\x5C");
}

// Texts are searched a word at a time and long ones by memchr: every length
// up to well past the word search, with bytes that a wrong zero test would
// take for a NUL (0x01, 0x80, 0xFF next to each other), in images exactly as
// long as the text and its NUL (or the text alone), so no read goes past them.
TEST(FileImage, CStringsOfEveryLength)
{
    const std::uint8_t pattern[] = {'a', 0x01, 0x80, 0xFF, 0x81, 'z', 0x7F, 0x01};
    for (std::size_t length = 0; length <= 48; ++length) {
        SCOPED_TRACE(length);
        std::string expected;
        for (std::size_t i = 0; i < length; ++i)
            expected += static_cast<char>(pattern[i % sizeof pattern]);
        Bytes bytes(expected.begin(), expected.end());
        bytes.push_back(0x00);
        std::string text;
        auto reader = Over(bytes);
        ASSERT_TRUE(reader.ReadCString(text));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(Moved(reader, bytes), static_cast<std::ptrdiff_t>(length + 1));

        // The removed NUL may still sit in memory just past the new end, so a search that went one
        // byte too far could find it and wrongly succeed.
        bytes.pop_back();
        auto unterminated = Over(bytes);
        EXPECT_FALSE(unterminated.ReadCString(text));
    }
}

TEST(FileImage, FixedTextField)
{
    // The first 8 bytes form one field. Its text ends at the first NUL, but the cursor passes the
    // whole field, so "xy" and "z" are dropped and the 9 comes next.
    const Bytes tagged = {'A', 'W', 'S', 0, 'x', 'y', 0, 'z', 9};
    auto reader = Over(tagged);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text, 8));
    EXPECT_EQ(text, "AWS");
    EXPECT_EQ(Moved(reader, tagged), 8);

    auto full = Over(tagged);
    ASSERT_TRUE(full.ReadString(text, 3)); // no NUL among them: all of them
    EXPECT_EQ(text, "AWS");
}

TEST(FileImage, BoolIsTrueOnlyForOne)
{
    const Bytes values = {0, 1, 2, 255};
    auto reader = Over(values);
    const bool expected[] = {false, true, false, false};
    for (bool want : expected) {
        // Starting from the opposite value exposes a read that returns true without storing
        // anything.
        bool b = !want;
        ASSERT_TRUE(reader.ReadBool(b));
        EXPECT_EQ(b, want);
    }
}

TEST(FileImage, Int32Array)
{
    CFileImageMaker maker;
    maker.WriteInt32(-1);
    maker.WriteFloat(0.5f);
    maker.WriteInt32(7);
    auto reader = Over(maker.GetImage());
    // The vector's size decides how many 4-byte elements are read, and their bits are taken
    // unchanged: -1 arrives as 0xFFFFFFFF. Two reads leave 4 of the 12 bytes, too few for the two
    // elements of tooLong.
    std::vector<std::uint32_t> first(1);
    std::vector<float> second(1);
    std::vector<std::int32_t> tooLong(2);
    ASSERT_TRUE(reader.ReadInt32Array(first));
    EXPECT_EQ(first[0], 0xFFFFFFFFu);
    ASSERT_TRUE(reader.ReadInt32Array(second));
    EXPECT_EQ(second[0], 0.5f);
    EXPECT_FALSE(reader.ReadInt32Array(tooLong));
    EXPECT_EQ(reader.Remaining(), 4u);
}

// Sizes taken from the image itself can be anything: none of them reaches
// past the end or before the start.
TEST(FileImage, HostileCountsAreRefused)
{
    const Bytes bytes = {1, 2, 3, 4, 5};
    auto reader = Over(bytes);
    std::string text;
    std::uint8_t buffer[4];
    // Moving to offset 2 first gives a negative count real bytes to step back onto, so the
    // refusals below are not due to the start of the image.
    ASSERT_TRUE(reader.Skip(2));
    EXPECT_FALSE(reader.Skip(-1));
    EXPECT_FALSE(reader.ReadString(text, -1));
    EXPECT_FALSE(reader.ReadBytes(buffer, -4));
    EXPECT_FALSE(reader.ReadBytes(nullptr, 1));
    EXPECT_FALSE(reader.Skip(0x7FFFFFFF));
    std::vector<std::int32_t> huge;
    // 1 << 20 elements need 4194304 bytes, while 3 are left.
    huge.resize(1u << 20);
    EXPECT_FALSE(reader.ReadInt32Array(huge));
    EXPECT_EQ(Moved(reader, bytes), 2);

    // The unchecked getters give 0 rather than read past the end.
    EXPECT_EQ(reader.GetInt32(), 0);
    EXPECT_EQ(reader.GetFloat(), 0.0f);
    EXPECT_EQ(Moved(reader, bytes), 2);
    const Bytes four = {0x00, 0x00, 0x80, 0x3F};
    // Exactly four bytes are enough for an unchecked getter, which moves the cursor when it
    // succeeds.
    auto exact = Over(four);
    EXPECT_EQ(exact.GetFloat(), 1.0f);
    EXPECT_EQ(exact.Remaining(), 0u);
}

} // namespace
