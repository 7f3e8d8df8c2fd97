/*
 * Checks a formatter that walks the format string one argument at a time, each argument taking the
 * next conversion and the literal text before it. What remains after the last argument is appended
 * untouched. The early tests cover this walk and ordinary output, the middle ones conversions that
 * are mismatched, unfinished or too long, and the last one calls the single steps directly with a
 * cursor that they move forward.
 */
#include "foundation/formatter/FormatString.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Shows that a scoped enum can be passed straight to %d and prints its number.
enum class ETestKind { Seven = 7 };

TEST(FormatString, WalksOneConversionPerArgumentAndKeepsTheTail)
{
    // A '*' conversion takes two arguments; the doubled sign and the
    // conversion left without an argument stay in the tail as written.
    EXPECT_EQ(FormatString("x=%d y=%*d%% z=%s!", 1, 5, 7), "x=1 y=    7%% z=%s!");
    // The doubled sign follows the last conversion, so it belongs to the untouched tail. In the
    // next line it stands before the conversion and becomes a single sign.
    EXPECT_EQ(FormatString("%d%%", 5), "5%%");
    EXPECT_EQ(FormatString("%%%d", 5), "%5");
    EXPECT_EQ(FormatString("abc", 1), "abc");
    EXPECT_EQ(FormatString("%d and %d", 3), "3 and %d");
    EXPECT_EQ(FormatString("%d", 1, 2, 3), "1");
    // The 9 finds no conversion but still walks over the remaining text, which turns %% into %.
    // With the 8 alone the tail would keep both signs.
    EXPECT_EQ(FormatString("50%% of %d%%", 8, 9), "50% of 8%");
    EXPECT_EQ(FormatString("plain %%", 1), "plain %");
}

TEST(FormatString, FormatsEachArgumentWithItsConversionText)
{
    EXPECT_EQ(FormatString("%-6s|", "ab"), "ab    |");
    EXPECT_EQ(FormatString("%.*f", 2, 1.5f), "1.50");
    EXPECT_EQ(FormatString("%f", 0.5f), "0.500000");
    EXPECT_EQ(FormatString("_%4d%02d%02d_%02d%02d%02d", 2024, 3, 9, 7, 5, 0), "_20240309_070500");
    EXPECT_EQ(FormatString("\t%s = %f, %f\r\n", "pos", 1.0f, -2.5f), "\tpos = 1.000000, -2.500000\r\n");
    EXPECT_EQ(FormatString("/l %d /cl %d \"%s\"", 3, 4, "a b"), "/l 3 /cl 4 \"a b\"");
    EXPECT_EQ(FormatString("%u %x %X %o", 4294967295u, 255, 255u, 8), "4294967295 ff FF 10");
    EXPECT_EQ(FormatString("%d", ETestKind::Seven), "7");
    EXPECT_EQ(FormatString("%d", true), "1");
    // The length modifier need not match the argument's type: a plain int goes with %ld.
    EXPECT_EQ(FormatString("%ld %lf", 12, 0.25), "12 0.250000");
    EXPECT_EQ(FormatString("%-*d|", 4, 3), "3   |");
    EXPECT_EQ(FormatString("%c", 'A'), "A");
}

// The last argument ends in byte 0x5C, the code of a backslash, which must come through like any
// other byte.
TEST(FormatString, ShiftJisTextPassesThrough)
{
    // "【 %s 】命令\n%s"
    EXPECT_EQ(FormatString("\x81\x79 %s \x81\x7A\x96\xBD\x97\xDF\n%s", "S_MOD", "\x83\x5C"),
              "\x81\x79 S_MOD \x81\x7A\x96\xBD\x97\xDF\n\x83\x5C");
}

TEST(FormatString, ConversionsThatCannotTakeTheirArgumentStayAsWritten)
{
    // The argument is spent either way, so the next one lands where the
    // format expects it.
    EXPECT_EQ(FormatString("%s|%d", 5, 6), "%s|6");
    EXPECT_EQ(FormatString("%d|%d", "text", 6), "%d|6");
    EXPECT_EQ(FormatString("%f|%d", 5, 6), "%f|6");
    // In printf, %n stores through a pointer; here it stays as text and still spends the 5.
    EXPECT_EQ(FormatString("%n|%d", 5, 6), "%n|6");
    // A width between the two signs makes this a conversion that spends an argument, unlike a
    // plain doubled sign.
    EXPECT_EQ(FormatString("%5%|%d", 5, 6), "%5%|6");
    EXPECT_EQ(FormatString("%ws|%d", 5, 6), "%ws|6");
    // Two stars and a value would need three arguments, more than one step can take.
    EXPECT_EQ(FormatString("%*.*f|", 1, 2), "%*.*f|");
    EXPECT_EQ(FormatString("%.*f", "2", 1.5f), "%.*f");
    EXPECT_EQ(FormatString("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(FormatString, StarAfterDoubledPercentTakesBothArguments)
{
    // The doubled sign has to be passed over before looking for the star; then 3 is the width and
    // 7 the value.
    EXPECT_EQ(FormatString("%%%*d", 3, 7), "%  7");
    // A '*' conversion reached with a single argument stays as written.
    EXPECT_EQ(FormatString("%d %*d", 1, 2), "1 %*d");
}

TEST(FormatString, UnfinishedConversionAtTheEndStaysLiteral)
{
    EXPECT_EQ(FormatString("a%5", 1), "a%5");
    EXPECT_EQ(FormatString("a%", 1), "a%");
    EXPECT_EQ(FormatString("%d %-", 1, 2), "1 %-");
}

TEST(FormatString, OutputOfOneConversionIsBounded)
{
    EXPECT_EQ(FormatString("%100000d", 1).size(), 12287u);
    // The bound holds for one conversion, not the whole result: 12287 characters plus the literal
    // bar make 12288.
    EXPECT_EQ(FormatString("%*d|", INT_MAX, 1).size(), 12288u);
    // A zero character ends the conversion's text, so it adds nothing to the result.
    EXPECT_EQ(FormatString("%c|", 0), "|");
    const std::string longText(20000, 'q');
    EXPECT_EQ(FormatString("%s", longText.c_str()), std::string(12287, 'q'));
}

TEST(FormatString, ZeroArgumentsOrNoFormat)
{
    EXPECT_EQ(FormatString("%d%%"), "%d%%");
    EXPECT_EQ(FormatString(nullptr, 1), "");
}

TEST(FormatString, PiecesCanBeCalledOnTheirOwn)
{
    // Only the first conversion counts, so a star in a later one gives false.
    EXPECT_TRUE(FormatHasStarArgument("ab %-*d"));
    EXPECT_TRUE(FormatHasStarArgument("%.*f"));
    EXPECT_FALSE(FormatHasStarArgument("%d %*d"));
    EXPECT_FALSE(FormatHasStarArgument("no conversion"));
    EXPECT_FALSE(FormatHasStarArgument("end %"));
    EXPECT_FALSE(FormatHasStarArgument("%5"));

    const char* cursor = "a=%d b=%s rest";
    EXPECT_EQ(FormatArgument(cursor, 4), "a=4");
    EXPECT_STREQ(cursor, " b=%s rest");
    // The callback receives the bare conversion text, \"%s\", and its result takes that place
    // after the literal \" b=\".
    EXPECT_EQ(FormatNextArgument(cursor, [](const std::string& c) { return "<" + c + ">"; }), " b=<%s>");
    EXPECT_STREQ(cursor, " rest");
    // With no conversion left the callback's result is not used; the rest is returned and the
    // cursor stops at the end.
    EXPECT_EQ(FormatNextArgument(cursor, [](const std::string&) { return std::string("unused"); }), " rest");
    EXPECT_STREQ(cursor, "");

    const char* star = "%*d!";
    EXPECT_EQ(FormatWidthAndArgument(star, 3, 1), "  1");
    EXPECT_STREQ(star, "!");
}

} // namespace
