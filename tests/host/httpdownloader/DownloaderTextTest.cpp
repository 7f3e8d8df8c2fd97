#include "host/httpdownloader/DownloadURL.h"
#include "host/httpdownloader/DownloaderText.h"
#include "host/httpdownloader/HTTPDownloader.h"

#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

namespace {

using httpdownloader::SDownloadURL;
using testsupport::CLibraryCaller;

TEST(DownloadURL, SplitsHostPortAndPath)
{
    struct SCase {
        const char* url;
        SDownloadURL split;
    };
    const SCase cases[] = {
        {"http://example.com/a/b.txt", {false, "example.com", 80, "a/b.txt"}},
        {"https://example.com/a?q=1", {true, "example.com", 443, "a?q=1"}},
        {"http://example.com:8080/dir/file", {false, "example.com", 8080, "dir/file"}},
        {"https://example.com:8443", {true, "example.com", 8443, ""}},
        {"example.com", {false, "example.com", 80, ""}},
        {"example.com/", {false, "example.com", 80, ""}},
        // No scheme: the colon after the first slash belongs to the path.
        {"example.com/a:b/c", {false, "example.com", 80, "a:b/c"}},
        // Another scheme is not recognised: its colon is read as a port.
        {"ftp://example.com/x", {false, "ftp", 80, "/example.com/x"}},
        {"HTTP://example.com/x", {false, "HTTP", 80, "/example.com/x"}},
        // The port is read as a number with blanks, sign and tail allowed.
        {"http://h: 81/x", {false, "h", 81, "x"}},
        {"http://h:+82x/x", {false, "h", 82, "x"}},
        {"http://h:/x", {false, "h", 80, "x"}},
        {"https://h:abc/x", {true, "h", 443, "x"}},
        {"http://h:1", {false, "h", 1, ""}},
        {"http://h:65535", {false, "h", 65535, ""}},
        // Outside 1 to 65535: no download at all.
        {"http://h:0/x", {false, "h", 0, "x"}},
        {"http://h:65536/x", {false, "h", 0, "x"}},
        {"http://h:-1/x", {false, "h", 0, "x"}},
        {"http://h:99999999999999999999/x", {false, "h", 0, "x"}},
        {"", {false, "", 80, ""}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(httpdownloader::SplitDownloadURL(c.url), c.split) << c.url;
}

TEST(DownloadURL, OnlyPlainHostNamesAreAsked)
{
    EXPECT_TRUE(httpdownloader::IsPlainHostName("127.0.0.1"));
    EXPECT_TRUE(httpdownloader::IsPlainHostName("www.example-site_1.com"));
    for (const char* host : {"", "user@example.com", "a b", "example.com#x", "[::1]", "example.com\\x"})
        EXPECT_FALSE(httpdownloader::IsPlainHostName(host)) << host;
}

struct SConversion {
    unsigned function;
    const char* input;
    const char* output;
    bool converted;
};

// Each function changes a script string in place through its reference.
template <std::size_t N>
void ExpectInPlace(const SConversion (&cases)[N])
{
    CLibraryCaller caller(httpdownloader::HTTPDownloaderDispatch);
    for (const SConversion& c : cases) {
        const std::int32_t text = caller.NewString(c.input);
        EXPECT_EQ(caller.Call(c.function, {caller.RefString(text)}), CLibraryCaller::SResult::Bool(c.converted))
            << c.function << " " << c.input;
        EXPECT_EQ(caller.TextOf(text), c.output) << c.function << " " << c.input;
    }
}

// UTF-8 text of "日本語", and its code page 932 form.
constexpr const char* kNihongoUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
constexpr const char* kNihongoCp932 = "\x93\xFA\x96\x7B\x8C\xEA";

TEST(DownloaderText, ConversionsMarkWhatDoesNotConvert)
{
    const SConversion cases[] = {
        // UTF-8 to code page 932 (function 6).
        {6, "plain \x01\x7F text", "plain \x01\x7F text", true},
        {6, kNihongoUtf8, kNihongoCp932, true},
        {6, "\xEF\xBD\xB1\xCE\xA9\xD0\xB6", "\xB1\x83\xB6\x84\x77", true}, // half-width a, omega, zhe
        {6, "\xE2\x85\xB0", "\xFA\x40", true}, // small roman one: never the duplicate code
        {6, "a\xE2\x82\xAC" "b", "a*b", false}, // the euro sign is not in the code page
        {6, "\xC2\xA5", "*", false}, // the yen sign only converts to the backslash by approximation
        {6, "\xC4\x80x", "*x", false}, // two-byte character outside the code page
        {6, "\xF0\x9F\x98\x80x", "*x", false}, // four-byte character
        {6, "\xE6\x97" "A", "*A", false}, // cut-off sequence: the next character survives
        {6, "a\xE6", "a*", false},
        {6, "\xC0\xAF", "**", false}, // overlong form
        {6, "\xED\xA0\x80", "***", false}, // surrogate
        {6, "\x80z", "*z", false}, // stray continuation byte
        // Code page 932 to UTF-8 (function 7).
        {7, "plain \x01\x7F text", "plain \x01\x7F text", true},
        {7, kNihongoCp932, kNihongoUtf8, true},
        {7, "\xB1\xFA\x40", "\xEF\xBD\xB1\xE2\x85\xB0", true},
        {7, "\x80\xA0\xFD\xFE\xFF", "*****", false}, // bytes that start no character
        {7, "\xED\x40\xEE\xFC", "**", false}, // the duplicate block is left out
        {7, "\x85\x40", "*", false}, // a code without a character
        {7, "\x93", "*", false}, // cut off by the end
        {7, "\x93 A", "* A", false}, // a lead byte before no trail byte
        {7, "\x81\x7F" "a", "*\x7F" "a", false},
        {7, "", "", true},
    };
    ExpectInPlace(cases);
}

TEST(DownloaderText, LetterEncodingTakesEveryByteAndRefusesOddLengths)
{
    std::string bytes("\x00\xFF", 2);
    httpdownloader::EncodeLetters(bytes);
    EXPECT_EQ(bytes, "AAJV");
    ASSERT_TRUE(httpdownloader::DecodeLetters(bytes));
    EXPECT_EQ(bytes, std::string("\x00\xFF", 2));
    // Any two characters decode, letters or not.
    std::string other = "az09";
    ASSERT_TRUE(httpdownloader::DecodeLetters(other));
    EXPECT_EQ(other, std::string({static_cast<char>((97 * 26 + 122 + 37) & 0xFF),
                                  static_cast<char>((48 * 26 + 57 + 37) & 0xFF)}));

    const SConversion cases[] = {
        {8, "\xFF" "A", "JVCN", true},
        {8, "", "", true},
        {9, "JVCN", "\xFF" "A", true},
        {9, "ABC", "ABC", false},
        {9, "", "", true},
    };
    ExpectInPlace(cases);
}

TEST(DownloaderText, WithoutAStringReferenceNothingChanges)
{
    CLibraryCaller caller(httpdownloader::HTTPDownloaderDispatch);
    for (unsigned function = 6; function <= 9; ++function)
        EXPECT_EQ(caller.Call(function, {CLibraryCaller::Int(3)}), CLibraryCaller::SResult::Bool(false)) << function;
    EXPECT_EQ(caller.Call(10, {}), CLibraryCaller::SResult::Invalid());
}

} // namespace
