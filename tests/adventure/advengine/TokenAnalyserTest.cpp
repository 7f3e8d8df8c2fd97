/*
 * Checks how scenario text is split into tokens with a kind, a text and a position, and how the
 * analyser steps back. Tokens turns a whole text into strings, so that a table of small inputs can
 * fix the rules for words, numbers, literals, comments and two-byte characters. The second test
 * covers the saved positions and the end of the text.
 */
#include "adventure/advengine/TokenAnalyser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using advengine::CToken;
using advengine::CTokenAnalyser;

// Every token of the text as "kind:text@line:column".
std::vector<std::string> Tokens(const std::string& text)
{
    CTokenAnalyser analyser(text.data(), text.data() + text.size());
    std::vector<std::string> out;
    // The end token only stops the loop and is not listed, so a text of nothing but comments would
    // give an empty list.
    for (CToken token = analyser.Next(); !token.Is(CToken::kEnd); token = analyser.Next())
        out.push_back(std::to_string(token.kind) + ":" + token.text + "@" + std::to_string(token.line) + ":" +
                      std::to_string(token.column));
    return out;
}

struct SCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

TEST(ScenarioTokens, SplitTextAsAuthorsWriteIt)
{
    // A two-byte character counts as one column, and its second byte is never taken as a
    // delimiter: 0x5B is an opening bracket on its own but part of the word after 0x83. In single
    // quotes an escaped quote loses its backslash, while double quotes keep the backslash and the
    // n as written. A line is a comment after ##, but a single # is an ordinary word.
    const SCase cases[] = {
        {"minus splits words", "a-b", {"1:a@1:1", "18:-@1:2", "1:b@1:3"}},
        {"equals does not", "a=b ==", {"1:a=b@1:1", "28:=@1:5", "28:=@1:6"}},
        {"real with f before ;", "1.5f;", {"3:1.5@1:1", "12:;@1:5"}},
        {"f before letters is a word", "2.5fx", {"3:2.5@1:1", "1:fx@1:4"}},
        {"an integer takes no f", "7f", {"2:7@1:1", "1:f@1:2"}},
        {"second point ends a real", "1.2.3", {"3:1.2@1:1", "9:.@1:4", "2:3@1:5"}},
        {"point at a line start is a comment", ".note\nx.y", {"1:x@2:1", "9:.@2:2", "1:y@2:3"}},
        {"nested block comments", "a /* b /* c */ d */ e", {"1:a@1:1", "1:e@1:21"}},
        {"unclosed block comment runs to the end", "a /* b", {"1:a@1:1"}},
        {"line comments", "## x\n# y // z\nw", {"1:#@2:1", "1:y@2:3", "1:w@3:1"}},
        {"a string ends at its line", "\"abc\nd", {"4:abc@1:1", "1:d@2:1"}},
        {"escapes in literals", "'it\\'s' \"a\\nb\" \"c\\", {"5:it's@1:1", "4:a\\nb@1:9", "4:c\\@1:16"}},
        {"columns after two-byte characters", "\x82\xa0 x\n\x81\x40\x81\x40y", {"1:\x82\xa0@1:1", "1:x@1:3", "1:y@2:3"}},
        {"a trail byte is no delimiter", "\x83\x5b(", {"1:\x83\x5b@1:1", "6:(@1:2"}},
        {"a lead byte at the end stands alone", "ab\x82", {"1:ab\x82@1:1"}},
        {"a lone slash", "a/b", {"1:a@1:1", "0:/@1:2", "1:b@1:3"}},
        {"brackets and braces", "[x]{}(),", {"13:[@1:1", "1:x@1:2", "14:]@1:3", "15:{@1:4", "16:}@1:5", "6:(@1:6",
                                             "7:)@1:7", "8:,@1:8"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.name;
}

TEST(ScenarioTokens, GoBackToSavedPositions)
{
    const std::string text = "one two three";
    CTokenAnalyser analyser(text.data(), text.data() + text.size());
    // Saves the start of the text, to which Pop returns below.
    analyser.Push();
    EXPECT_EQ(analyser.Next().text, "one");
    EXPECT_EQ(analyser.Next().text, "two");
    // Rewind takes back only the latest Next, so "two" comes again and the pushed position stays
    // for Pop.
    analyser.Rewind();
    EXPECT_EQ(analyser.Next().text, "two");
    analyser.Pop();
    EXPECT_EQ(analyser.Next().text, "one");
    EXPECT_FALSE(analyser.IsAtEnd());
    EXPECT_EQ(analyser.Next().text, "two");
    analyser.Next();
    EXPECT_TRUE(analyser.IsAtEnd());
    // Reading on past the last token gives an end token with an empty text.
    const CToken end = analyser.Next();
    EXPECT_EQ(end.kind, CToken::kEnd);
    EXPECT_EQ(end.text, "");
}

} // namespace
