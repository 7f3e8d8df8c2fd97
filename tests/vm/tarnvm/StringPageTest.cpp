/*
 * Checks how a VM string page reads, replaces, joins, assigns and saves text. The cases turn on
 * the difference between the block and the text in it. The block may be longer than the text and
 * its NUL, and the bytes left over still show in Bytes and in a saved record. Two-byte characters
 * count as one index, so character positions and byte offsets differ too.
 */
#include "vm/tarnvm/StringPage.h"

#include "tests/vm/tarnvm/PageFixture.h"

#include <string>

namespace {

using namespace tarnvm;

std::string Bytes(const CStringPage& page)
{
    return std::string(reinterpret_cast<const char*>(page.Block().Data()), page.Block().Size());
}

TEST(StringPage, CharactersCountTwoByteCharactersWhole)
{
    // The literal is split because a b directly after \xa0 would be read as another hex digit of
    // the escape.
    CStringPage page("a\x82\xa0" "b");
    const int expected[] = {0x61, 0x82A0, 0x62, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.GetChar(i), expected[i]) << i;
    EXPECT_EQ(page.GetChar(-3), 0x61);

    // A lead byte right before the end is a character of its own.
    CStringPage cut("a\x82");
    EXPECT_EQ(cut.GetChar(1), 0x82);
    EXPECT_EQ(cut.GetChar(2), 0);
}

TEST(StringPage, AppendJoinsInPlaceAfterTheTextNotTheBlock)
{
    CStringPage page("long text");
    ASSERT_TRUE(page.Assign("ab"));
    ASSERT_TRUE(page.Append("cd"));
    EXPECT_STREQ(page.Text(), "abcd");
    // Its own text, which moves when the block grows.
    ASSERT_TRUE(page.Append(std::string_view(page.Text())));
    // The first doubling needs 9 bytes and fits the 10-byte block left by "long text"; this one
    // needs 17, so the block has to grow while its own text is the source.
    ASSERT_TRUE(page.Append(std::string_view(page.Text())));
    EXPECT_STREQ(page.Text(), "abcdabcdabcdabcd");
    CStringPage empty;
    ASSERT_TRUE(empty.Append(""));
    EXPECT_STREQ(empty.Text(), "");
}

TEST(StringPage, SetCharShrinksAndGrowsTheText)
{
    // The expected bytes cover the whole block. In the first case the text shrinks from 4 bytes to
    // 3 but the block stays at 5, leaving a spare NUL; in the second the text grows to 5 bytes and
    // the block to 6.
    const struct {
        const char* text;
        int character;
        int index;
        std::string bytes;
    } cases[] = {
        {"a\x82\xa0" "b", 0x41, 1, std::string("aAb\0", 4) + std::string(1, '\0')},
        {"a\x82\xa0" "b", 0x82A2, 0, std::string("\x82\xa2\x82\xa0" "b", 5) + std::string(1, '\0')},
        {"a\x82\xa0" "b", 0x82A4, 1, std::string("a\x82\xa4" "b", 4) + std::string(1, '\0')},
        {"a\x82\xa0" "b", 0x42, 2, std::string("a\x82\xa0" "B", 4) + std::string(1, '\0')},
        {"a\x82\xa0" "b", 0x43, 3, std::string("a\x82\xa0" "b", 4) + std::string(1, '\0')},
        {"a\x82\xa0" "b", 0x43, -1, std::string("a\x82\xa0" "b", 4) + std::string(1, '\0')},
        // Only the low 16 bits say whether the character is small.
        {"xy", 0x10041, 0, std::string("Ay", 2) + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        CStringPage page(c.text);
        // An index outside the text changes nothing and still reports success.
        EXPECT_TRUE(page.SetChar(c.character, c.index));
        EXPECT_EQ(Bytes(page), c.bytes) << c.text << " " << c.index;
    }
}

TEST(StringPage, AssignKeepsALongerBlockAndSizesCountTheText)
{
    CStringPage page;
    EXPECT_STREQ(page.Get(), "");
    EXPECT_EQ(page.GetByteSize(), 1);
    page.Set("abc");
    page.Set("x");
    EXPECT_EQ(page.Block().Size(), 4u);
    EXPECT_EQ(page.GetByteSize(), 2);
    EXPECT_STREQ(page.Get(), "x");
    // Its own text, or part of it, may be assigned.
    EXPECT_TRUE(page.Assign(page.Get()));
    CStringPage tail("hello");
    EXPECT_TRUE(tail.Assign(tail.Get() + 2));
    EXPECT_STREQ(tail.Get(), "llo");

    CWriteFile writer;
    ASSERT_TRUE(page.Save(writer));
    const std::vector<std::uint8_t> record(writer.Data(), writer.Data() + writer.GetSize());
    // The second word is the reference count and the third the block size, so the c left over from
    // "abc" is saved as well.
    EXPECT_EQ(record, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'x', 0, 'c', 0}));

    // A released page has no block at all, unlike an empty string, whose byte size still counts
    // the NUL.
    EXPECT_TRUE(page.ReleaseContents());
    EXPECT_EQ(page.Get(), nullptr);
    EXPECT_EQ(page.GetByteSize(), 0);
    EXPECT_EQ(page.GetChar(0), 0);
    EXPECT_TRUE(page.SetChar(0x8240, 0));
}

TEST(StringPage, LoadedBlockMustHoldItsNul)
{
    // Load begins at the reference count, so these words leave out the first one that Save writes.
    const auto load = [](std::vector<std::int32_t> words, CStringPage& page) {
        CWriteFile writer;
        for (std::int32_t word : words)
            writer.WriteInt32(word);
        CReadFile reader;
        reader.SetData(writer.Data(), writer.GetSize());
        return page.Load(reader);
    };
    CStringPage empty;
    ASSERT_TRUE(load({1, 0}, empty));
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.GetByteSize(), 0);

    CStringPage withNul;
    // In little-endian order the first data word is "abc" with its NUL; the z bytes behind it
    // belong to the block but not to the text.
    ASSERT_TRUE(load({3, 8, 0x00636261, 0x7A7A7A7A}, withNul));
    EXPECT_STREQ(withNul.Get(), "abc");
    EXPECT_EQ(withNul.GetRefCount(), 3);

    CStringPage without;
    EXPECT_FALSE(load({1, 4, 0x64636261}, without));
}

} // namespace
