/*
 * Pins down what one FormatSMod call does with a format and a single argument: the first
 * conversion that accepts the argument is filled, and what follows is kept for later calls. So
 * "%d/%d" with 3 gives "3/%d", and that with 4 gives "3/4". A second test covers results that are
 * too long, where the conversion stays as written.
 */
#include "vm/tarnvm/SModFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarnvm::FormatSMod;
using tarnvm::SSModArgument;

// The kind is left at its default, so the integer cases depend on a new SSModArgument being of the
// integer kind.
SSModArgument Int(std::int32_t value)
{
    SSModArgument argument;
    argument.intValue = value;
    return argument;
}

SSModArgument Float(float value)
{
    SSModArgument argument;
    argument.kind = SSModArgument::EKind::Float;
    argument.floatValue = value;
    return argument;
}

SSModArgument Text(std::string_view text)
{
    SSModArgument argument;
    argument.kind = SSModArgument::EKind::String;
    argument.text = text;
    return argument;
}

struct SCase {
    const char* format;
    SSModArgument argument;
    std::string expected;
};

TEST(SModFormatter, FillsOneConversionAndKeepsTheRest)
{
    // A '*' uses up an Int as a width or precision: "%*d" with 5 becomes "%5d", which a next call
    // pads to "   42" for 42. "%%" turns into "%" ahead of the filled conversion but stays doubled
    // after it.
    const SCase cases[] = {
        {"%d/%d", Int(3), "3/%d"},
        {"3/%d", Int(4), "3/4"},
        {"100%% %d", Int(5), "100% 5"},
        {"%d 100%%", Int(5), "5 100%%"},
        {"%*d", Int(5), "%5d"},
        {"%5d", Int(42), "   42"},
        {"%-*d|", Int(3), "%-3d|"},
        {"%0*d", Int(4), "%04d"},
        {"%.*d", Int(3), "%.3d"},
        {"%+d", Int(7), "+7"},
        {"%05d", Int(-42), "-0042"},
        {"%x %X", Int(-1), "ffffffff %X"},
        {"%D", Int(-120), "\x81\x7C\x82\x50\x82\x51\x82\x4F"},
        {"%4D", Int(7), "\x81\x40\x81\x40\x81\x40\x82\x56"},
        {"%b", Int(2), "true"},
        {"%b", Int(0), "false"},
        {"%c", Int(0x82A0), "\x82\xA0"},
        {"%c", Int(0x41), "A"},
        {"[%c]", Int(0), "[]"},
        {"%i", Int(9), "%i"},
        {"%s %d", Int(9), "%s 9"},
        {"no conversion, 50%%", Int(1), "no conversion, 50%"},
        {"%", Int(1), "%"},
        {"%.2f", Float(1.5f), "1.50"},
        {"%.1F", Float(0.5f), "\x82\x4F\x81\x44\x82\x54"},
        {"%5.*f", Float(1.0f), "%5.*f"},
        {"%d%f", Float(2.0f), "%d2.000000"},
        {"[%s]", Text("ab"), "[ab]"},
        {"%*s", Text("ab"), "%*s"},
        {"%d and %s", Text("x"), "%d and x"},
        // A two-byte character whose trail byte is '%' is not a conversion.
        {"\x83\x25%d", Int(1), "\x83\x25" "1"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FormatSMod(c.format, c.argument), c.expected) << c.format;
}

TEST(SModFormatter, KeepsAConversionThatDoesNotFitTheBuffer)
{
    EXPECT_EQ(FormatSMod("%20000d", Int(1)), "%20000d");
    EXPECT_EQ(FormatSMod("%.99999999f|", Float(1.0f)), "%.99999999f|");
    EXPECT_EQ(FormatSMod("%99999999999999999999d", Int(1)), "%99999999999999999999d");
    // The limit lies between the two lengths: 12288 characters are refused, 12287 are filled in
    // whole.
    const std::string longText(12288, 'a');
    EXPECT_EQ(FormatSMod("<%s>", Text(longText)), "<%s>");
    const std::string fits(12287, 'a');
    EXPECT_EQ(FormatSMod("%s", Text(fits)), fits);
}

} // namespace
