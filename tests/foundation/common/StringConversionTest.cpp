#include "foundation/common/StringConversion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(StringConversion, StringToIntReadsLikePercentD)
{
    struct SCase {
        const char* text;
        bool ok;
        int value;
    };
    const SCase cases[] = {
        {" 42x", true, 42},
        {"x42", false, 0},
        {"\t\n-17", true, -17},
        {"+8", true, 8},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"- 5", false, 0},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", true, INT_MAX},
        {"-99999999999999999999", true, INT_MIN},
        {"\x82\x4F", false, 0}, // full-width digit zero is not a digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int out = 12345;
        EXPECT_EQ(StringToInt(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 12345);
    }
}

TEST(StringConversion, NumbersToText)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(FloatToString(0.5f), "0.500000");
    EXPECT_EQ(FloatToString(-1.25f), "-1.250000");
}

TEST(StringConversion, ReplaceStringsAppliesPairsInOrder)
{
    const StringReplacements escape = {{"\\", "\\\\"}, {"\n", "\\n"}};
    EXPECT_EQ(ReplaceStrings("", escape), "");
    EXPECT_EQ(ReplaceStrings("\\\n", escape), "\\\\\\n");
    // Replaced text is not scanned again within one pass.
    EXPECT_EQ(ReplaceStrings("aaa", {{"a", "aa"}}), "aaaaaa");
    EXPECT_EQ(ReplaceStrings("aaaa", {{"aa", "b"}}), "bb");
    // A later pair sees an earlier pair's output, not the reverse.
    EXPECT_EQ(ReplaceStrings("ab", {{"a", "b"}, {"b", "c"}}), "cc");
    EXPECT_EQ(ReplaceStrings("abc", {{"", "x"}, {"b", "B"}}), "aBc");
    EXPECT_EQ(ReplaceStrings("tail", {{"tails", "x"}}), "tail");
}

TEST(StringConversion, ReplaceStringsNeverMatchesOnATrailByte)
{
    const StringReplacements escape = {{"\\", "\\\\"}};
    EXPECT_EQ(ReplaceStrings("\x95\x5C", escape), "\x95\x5C");
    EXPECT_EQ(ReplaceStrings("\x95\x5C\\", escape), "\x95\x5C\\\\");
    // "\x83\x5C\x83\x5C": the pair "\x5C\x83" straddles two characters.
    EXPECT_EQ(ReplaceStrings("\x83\x5C\x83\x5C", {{"\x5C\x83", "!"}}), "\x83\x5C\x83\x5C");
    // A double-byte from text matches whole characters.
    EXPECT_EQ(ReplaceStrings("a\x83\x5C" "b", {{"\x83\x5C", "so"}}), "asob");
    // A lone lead byte at the end is copied as it is.
    EXPECT_EQ(ReplaceStrings("x\x95", {{"x", "y"}}), "y\x95");
}

} // namespace
