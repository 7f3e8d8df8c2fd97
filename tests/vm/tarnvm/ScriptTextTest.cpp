/*
 * Checks the text helpers on strings that mix one-byte and two-byte characters. Positions and
 * counts are in whole characters, while the width given to Pad is in bytes. Many inputs contain a
 * trail byte that equals an ASCII character, such as the 0x5C in kHyou, so a helper that stepped
 * through single bytes would give a different answer.
 */
#include "vm/tarnvm/ScriptText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace text = tarnvm::scripttext;

// Two-byte characters used below: "あ" 0x82A0, "表" 0x955C (trail byte '\'),
// the full-width space 0x8140, full-width "１" 0x8250 and "Ａ" 0x8260.
constexpr const char* kA = "\x82\xa0";
constexpr const char* kHyou = "\x95\x5c";
constexpr const char* kWideSpace = "\x81\x40";

// Joining the parts at run time keeps a letter such as "b" from being read as one more digit of a
// hex escape before it.
std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (auto part : parts)
        out += part;
    return out;
}

TEST(ScriptText, NumbersReadFullWidthDigitsAndStopAtTheFirstMisfit)
{
    EXPECT_EQ(text::ToInt("\x82\x50\x82\x51" "ab"), 12);
    EXPECT_EQ(text::ToInt(""), 0);
    EXPECT_EQ(text::ToInt("  -7x"), -7);
    EXPECT_EQ(text::ToInt("abc"), 0);
    // A value beyond the 32-bit range is held at the largest int and does not wrap.
    EXPECT_EQ(text::ToInt("99999999999"), 2147483647);
    EXPECT_FLOAT_EQ(text::ToFloat("\x82\x50\x81\x44\x82\x54"), 1.5f); // "１．５"
    EXPECT_FLOAT_EQ(text::ToFloat("2.25kg"), 2.25f);
    EXPECT_EQ(text::ToFloat("kg"), 0.0f);
    // A digit's bytes as the trail of another character are no digit.
    EXPECT_EQ(text::ToInt("\x81\x82\x50"), 0);
}

TEST(ScriptText, CountsAndEditsWholeCharacters)
{
    const std::string three = Cat({kA, kHyou, kA});
    EXPECT_EQ(text::CharCount(three), 3);
    EXPECT_EQ(text::CharCount("a\x82"), 2); // a lead byte at the end stands alone

    std::string s = Cat({"x", kA});
    text::PopBack(s);
    EXPECT_EQ(s, "x");
    text::PopBack(s);
    // The string is already empty here, and a further pop has to leave it so.
    text::PopBack(s);
    EXPECT_EQ(s, "");

    text::PushBack(s, 'a');
    text::PushBack(s, 0x82A0);
    // Code 0 adds nothing, so no zero byte gets into the text.
    text::PushBack(s, 0);
    EXPECT_EQ(s, Cat({"a", kA}));
    text::PushBack(s, 0x8100); // its second byte would end the text
    EXPECT_EQ(s, Cat({"a", kA, "\x81"}));

    struct SErase {
        int index, count;
        std::string expected;
    };
    // Erase does not clamp its index: -1 and 3, just outside the three characters, change nothing.
    // A count that is too large stops at the end, and {0, -1} removes everything.
    const SErase erases[] = {
        {1, 100, kA}, {1, 1, Cat({kA, kA})}, {0, 0, three}, {3, 1, three},
        {-1, 1, three}, {0, -1, ""}, {2, 1, Cat({kA, kHyou})},
    };
    for (const auto& e : erases) {
        std::string edited = three;
        text::Erase(edited, e.index, e.count);
        EXPECT_EQ(edited, e.expected) << e.index << "," << e.count;
    }
}

TEST(ScriptText, SubstringsAndInsertionClampTheirBounds)
{
    const std::string s = Cat({"a", kA, "b"});
    struct SCase {
        int start, count;
        std::string expected;
    };
    // A negative start moves to 0 without shortening the count, so {-5, 1} still gives "a". A
    // negative count gives an empty text, unlike in Erase.
    const SCase cases[] = {
        {0, 2, Cat({"a", kA})}, {-5, 1, "a"}, {1, 100, Cat({kA, "b"})}, {3, 1, ""}, {0, 0, ""}, {2, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::Substr(s, c.start, c.count), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(text::Substr(s, 1), Cat({kA, "b"}));
    EXPECT_EQ(text::Substr(s, 9), "");

    EXPECT_EQ(text::Insert(s, 0, "X"), Cat({"Xa", kA, "b"}));
    EXPECT_EQ(text::Insert(s, -3, "X"), Cat({"Xa", kA, "b"}));
    // Index 2 lies after "a" and the two-byte character, which is byte offset 3.
    EXPECT_EQ(text::Insert(s, 2, "X"), Cat({"a", kA, "Xb"}));
    EXPECT_EQ(text::Insert(s, 3, "X"), Cat({"a", kA, "bX"}));
    EXPECT_EQ(text::Insert(s, 50, "X"), Cat({"a", kA, "bX"}));
}

TEST(ScriptText, SearchesStartOnlyAtCharacterStarts)
{
    const std::string s = Cat({kHyou, "\\", kHyou});
    // As bytes the text is 95 5C 5C 95 5C. The backslash that counts is the third byte, character
    // 1; the other two 5C bytes are trails.
    EXPECT_EQ(text::Find(s, "\\"), 1);
    EXPECT_EQ(text::FindLast(s, "\\"), 1);
    EXPECT_EQ(text::Find(s, kHyou), 0);
    EXPECT_EQ(text::FindLast(s, kHyou), 2);
    // The trail of one character and the next one are not found inside it.
    EXPECT_EQ(text::Find(Cat({kA, "x"}), "\xa0x"), -1);
    EXPECT_EQ(text::Find("abc", ""), 0);
    // An empty needle is found at the last character, index 2, and not at the length 3. An empty
    // text has no character to start at, so even an empty needle gives -1 there.
    EXPECT_EQ(text::FindLast("abc", ""), 2);
    EXPECT_EQ(text::Find("", ""), -1);
    EXPECT_EQ(text::FindLast("", ""), -1);
    EXPECT_EQ(text::Find("ab", "abc"), -1);

    EXPECT_TRUE(text::StartsWith("abc", "ab"));
    EXPECT_TRUE(text::StartsWith("abc", ""));
    EXPECT_FALSE(text::StartsWith("a", "ab"));
    EXPECT_TRUE(text::EndsWith("abc", "bc"));
    EXPECT_FALSE(text::EndsWith("c", "bc"));
}

TEST(ScriptText, ReplacesWholeCharactersAndLeavesAnEmptyFromAlone)
{
    EXPECT_EQ(text::Replace("a,b,,c", ",", ";;"), "a;;b;;;;c");
    EXPECT_EQ(text::Replace(Cat({kHyou, "\\"}), "\\", "/"), Cat({kHyou, "/"}));
    EXPECT_EQ(text::Replace("abc", "", "x"), "abc");
    EXPECT_EQ(text::Replace("", "a", "x"), "");
}

TEST(ScriptText, PadsWithOneOrTwoByteCharacters)
{
    struct SCase {
        const char* text;
        int width, code;
        bool inFront;
        std::string expected;
    };
    // The filler is added only while it fits: "abc" to width 6 is three bytes short, takes one
    // two-byte space and ends at five bytes.
    const SCase cases[] = {
        {"abc", 5, ' ', true, "  abc"},
        {"abc", 5, '0', false, "abc00"},
        {"abc", 3, ' ', true, "abc"},
        {"abc", -1, ' ', true, "abc"},
        {"abc", 6, 0x8140, true, Cat({kWideSpace, "abc"})}, // odd shortfall: one byte short
        {"abc", 7, 0x8140, false, Cat({"abc", kWideSpace, kWideSpace})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::Pad(c.text, c.width, c.code, c.inFront), c.expected) << c.text << " " << c.width;
}

TEST(ScriptText, ChangesCaseOfAsciiAndFullWidthLetters)
{
    // "Ａｚ" and the trail byte 'Z' (0x5A) of 0x835A, which is no letter.
    const std::string s = Cat({"aZ", "\x82\x60\x82\x9a", "\x83\x5a"});
    // Lowering the trail byte 0x5A to 0x7A would turn 0x835A into another character, so the last
    // two bytes must come back unchanged.
    EXPECT_EQ(text::ToLower(s), Cat({"az", "\x82\x81\x82\x9a", "\x83\x5a"}));
    EXPECT_EQ(text::ToUpper(s), Cat({"AZ", "\x82\x60\x82\x79", "\x83\x5a"}));
}

TEST(ScriptText, TrimsCharactersOfTheSet)
{
    const std::string padded = Cat({kWideSpace, " a b\t", kWideSpace});
    // Only the ends are trimmed; the space between "a" and "b" stays.
    EXPECT_EQ(text::Trim(padded, text::kBlanks, true, true), "a b");
    EXPECT_EQ(text::Trim(padded, text::kBlanks, true, false), Cat({"a b\t", kWideSpace}));
    EXPECT_EQ(text::Trim(padded, text::kBlanks, false, true), Cat({kWideSpace, " a b"}));
    EXPECT_EQ(text::Trim(padded, "", true, true), padded);
    EXPECT_EQ(text::Trim("  \t", text::kBlanks, true, true), "");
    EXPECT_EQ(text::Trim("xxaxx", "x", true, true), "a");
    // The set holds whole characters: 0x40 alone does not trim a full-width space.
    EXPECT_EQ(text::Trim(Cat({kWideSpace, "@"}), "@", true, true), kWideSpace);
}

TEST(ScriptText, SplitsAtSeparatorCharacters)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(text::Split("a,,b", ",", false), (Pieces{"a", "b"}));
    // Keeping separators makes each one a piece of its own; the gap between the two commas still
    // gives no empty piece.
    EXPECT_EQ(text::Split("a,,b", ",", true), (Pieces{"a", ",", ",", "b"}));
    // The second argument is a set: ',' and ';' each separate alone and need not stand together.
    EXPECT_EQ(text::Split(",a;b,", ",;", true), (Pieces{",", "a", ";", "b", ","}));
    EXPECT_EQ(text::Split("", ",", true), Pieces{});
    EXPECT_EQ(text::Split("abc", "", false), Pieces{"abc"});
    EXPECT_EQ(text::Split(Cat({"a", kHyou, "b"}), kHyou, true), (Pieces{"a", kHyou, "b"}));
    // A '\' inside a two-byte character is no separator.
    EXPECT_EQ(text::Split(Cat({kHyou, "\\x"}), "\\", false), (Pieces{kHyou, "x"}));
}

} // namespace
