#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

struct SCase {
    const char* cp932;
    const char* utf8;
};

// Vendor extensions and 0x5C are where a plain Shift-JIS table goes wrong.
const SCase kRoundTrips[] = {
    {"abc\\def", "abc\\def"},              // 0x5C stays a backslash, not a yen sign
    {"\x83\x5C", "\xE3\x82\xBD"},          // "so": trail byte 0x5C
    {"\x81\x60", "\xEF\xBD\x9E"},          // wave dash as CP932 maps it (fullwidth tilde)
    {"\x87\x40", "\xE2\x91\xA0"},          // NEC row 13: circled one
    {"\xFA\x40", "\xE2\x85\xB0"},          // IBM extension: small roman one
    {"\xFB\xFC\x8B\xB4", "\xE9\xAB\x99\xE6\xA9\x8B"}, // extended kanji in a name
    {"\xFA\xB1", "\xEF\xA8\x91"},          // likewise, compatibility ideograph
    {"\xFA\x5C", "\xE7\xBA\x8A"},          // extended kanji with trail byte 0x5C
    {"\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xB1", "\xEF\xBD\xB1"},              // half-width katakana
    {"", ""},
};

TEST(TextCodec, RoundTripsCodePage932)
{
    for (const auto& c : kRoundTrips) {
        EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    }
}

TEST(TextCodec, BadBytesHaveADefinedResult)
{
    // A lead byte with no trail at the end, and an undefined single byte.
    EXPECT_EQ(platform::Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::Cp932ToUtf8("\xA0z"), "\xEF\xBF\xBDz");
    // Malformed UTF-8 and a character with no code page 932 form.
    EXPECT_EQ(platform::Utf8ToCp932("a\xFF" "b"), "a?b");
    EXPECT_EQ(platform::Utf8ToCp932("a\xE3\x82"), "a?");
    EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(TextCodec, LongTextConvertsWhole)
{
    std::string cp932, utf8;
    for (int i = 0; i < 5000; ++i) {
        cp932 += "\x93\xFA";
        utf8 += "\xE6\x97\xA5";
    }
    EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(platform::Utf8ToCp932(utf8), cp932);
}

TEST(TextCodec, WideTextHoldsOneCodePointPerCharacter)
{
    const struct {
        const char* cp932;
        const wchar_t* wide;
    } cases[] = {
        {"abc\\", L"abc\\"},
        {"\x83\x5C", L"\u30BD"},
        {"\x81\x60", L"\uFF5E"},
        {"\x87\x40", L"\u2460"},
        {"\x82\x50\x82\x51" "ab", L"\uFF11\uFF12" "ab"},
        {"\xB1", L"\uFF71"},
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Cp932ToWide(c.cp932), c.wide) << c.cp932;
        EXPECT_EQ(platform::WideToCp932(c.wide), c.cp932) << c.cp932;
    }
    EXPECT_EQ(platform::Cp932ToWide("a\x82"), L"a\uFFFD");
    EXPECT_EQ(platform::WideToCp932(L"x\U0001F600y"), "x?y");
}

TEST(TextCodec, ExactConversionRefusesWhatItWouldReplace)
{
    const struct {
        const char* utf8;
        bool held;
        const char* cp932;
    } cases[] = {
        {"\xe3\x82\xbd/a", true, "\x83\x5C/a"},
        {"\xef\xbd\x9e", true, "\x81\x60"},
        {"", true, ""},
        {"x\xf0\x9f\x98\x80", false, ""},  // no such character in code page 932
        {"x\xe3\x82", false, ""},           // cut short
        {"\xc0\xaf", false, ""},            // overlong '/'
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(platform::Utf8ToCp932Exact(c.utf8, out), c.held) << c.utf8;
        if (c.held) {
            EXPECT_EQ(out, c.cp932) << c.utf8;
        }
    }
}

} // namespace
