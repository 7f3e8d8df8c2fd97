/*
 * Runs CScriptRegex over texts of one- and two-byte characters: searching, matching the whole
 * text, collecting matches and replacing. Failures show up as message boxes that the headless UI
 * records, so the tests check both the returned result and the list read back through Notices().
 * That list is shared by the process and has to be cleared before each count.
 */
#include "vm/tarnvm/ScriptRegex.h"

#include "platform/Headless.h"

#include <gtest/gtest.h>

namespace {

using tarnvm::CScriptRegex;
using EResult = CScriptRegex::EResult;
using Texts = std::vector<std::string>;

// "不正な正規表現【 <pattern> 】です\n"
std::string BadPatternHead(const std::string& pattern)
{
    return "\x95\x73\x90\xb3\x82\xc8\x90\xb3\x8b\x4b\x95\x5c\x8c\xbb\x81\x79 " + pattern + " \x81\x7a\x82\xc5\x82\xb7\n";
}

class ScriptRegex : public testing::Test {
protected:
    // The recorded boxes outlive a test, so without this reset the counts would include those of
    // earlier tests.
    void SetUp() override { platform::CHeadlessUi::Instance().Reset(); }

    Texts Notices() const
    {
        Texts texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ScriptRegex, SearchesAndMatchesWithGroups)
{
    CScriptRegex regex("(\\d+)-(x)?(\\d+)");
    ASSERT_TRUE(regex.IsValid());
    Texts groups;
    EXPECT_EQ(regex.Search("id 12-34 end", &groups), EResult::Found);
    // Group 2 took no part in the match but keeps an empty entry, so group 3 stays at index 3.
    EXPECT_EQ(groups, (Texts{"12-34", "12", "", "34"}));
    // Match has to cover the whole text, and "id " in front of the digits prevents that.
    EXPECT_EQ(regex.Match("id 12-34", nullptr), EResult::NotFound);
    EXPECT_EQ(regex.Match("5-x6", &groups), EResult::Found);
    EXPECT_EQ(groups, (Texts{"5-x6", "5", "x", "6"}));
    EXPECT_EQ(regex.Search("none", &groups), EResult::NotFound);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ScriptRegex, WorksOnWholeTwoByteCharacters)
{
    // "表" ends in 0x5C: as bytes it would read as an escape.
    const std::string hyou = "\x95\x5c";
    // Read byte by byte, the 0x5C and the "(" after it would form an escaped parenthesis and leave
    // the ")" without a partner.
    CScriptRegex regex(hyou + "(.)");
    ASSERT_TRUE(regex.IsValid());
    Texts groups;
    EXPECT_EQ(regex.Search("a" + hyou + "\x82\xa0" "b", &groups), EResult::Found);
    EXPECT_EQ(groups, (Texts{hyou + "\x82\xa0", "\x82\xa0"}));

    Texts all;
    EXPECT_EQ(CScriptRegex("[\x82\xa0-\x82\xf1]+").FindAll("x\x82\xa0\x82\xa2y\x82\xa4", all), EResult::Found);
    EXPECT_EQ(all, (Texts{"\x82\xa0\x82\xa2", "\x82\xa4"}));
}

TEST_F(ScriptRegex, FindsEveryMatchAndReplaces)
{
    Texts all;
    CScriptRegex digits("\\d+");
    EXPECT_EQ(digits.FindAll("a1b22c333", all), EResult::Found);
    EXPECT_EQ(all, (Texts{"1", "22", "333"}));
    EXPECT_EQ(digits.FindAll("abc", all), EResult::NotFound);
    // The three earlier matches are gone: finding nothing empties the list, while a failed call
    // leaves it as it was.
    EXPECT_TRUE(all.empty());

    std::string out;
    EXPECT_TRUE(CScriptRegex("(\\w+)@(\\w+)").Replace("me@home, you@work", "$2:$1", out));
    EXPECT_EQ(out, "home:me, work:you");
    EXPECT_TRUE(CScriptRegex("x*").Replace("ab", "-", out));
    // "x*" matches the empty text before 'a', before 'b' and at the end, hence three dashes.
    EXPECT_EQ(out, "-a-b-");
}

TEST_F(ScriptRegex, ReportsABadPatternWithThePattern)
{
    for (const char* pattern : {"(ab", "[a", "a{2,1}", "\\"}) {
        // SetUp runs once for the whole test, so each pattern needs its own reset for the count of
        // one to hold.
        platform::CHeadlessUi::Instance().Reset();
        CScriptRegex regex(pattern);
        EXPECT_FALSE(regex.IsValid());
        const Texts notices = Notices();
        ASSERT_EQ(notices.size(), 1u) << pattern;
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // notice begins with this head.
        EXPECT_EQ(notices[0].rfind(BadPatternHead(pattern), 0), 0u) << notices[0];
        EXPECT_GT(notices[0].size(), BadPatternHead(pattern).size()) << "the library's reason follows";

        Texts groups{"kept"};
        std::string out = "kept";
        EXPECT_EQ(regex.Search("ab", &groups), EResult::Failed);
        EXPECT_EQ(regex.FindAll("ab", groups), EResult::Failed);
        EXPECT_FALSE(regex.Replace("ab", "x", out));
        EXPECT_EQ(groups, Texts{"kept"});
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(Notices().size(), 1u) << "reported once, when made";
    }
}

TEST_F(ScriptRegex, LongTextsDoNotExhaustTheStack)
{
    // The library recurses once per repetition; this would overflow the
    // stack of the calling thread.
    const std::string text(60000, 'a');
    CScriptRegex regex("(a|b)*");
    EXPECT_EQ(regex.Match(text, nullptr), EResult::Found);
    std::string out;
    EXPECT_TRUE(CScriptRegex("a(a|b)*").Replace(text + "c", "x", out));
    EXPECT_EQ(out, "xc");

    // The pattern is valid, yet this length gives Failed and not NotFound, with a notice that has
    // the same head as one for a bad pattern.
    EXPECT_EQ(regex.Match(std::string(200000, 'a'), nullptr), EResult::Failed);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].rfind(BadPatternHead("(a|b)*"), 0), 0u);
}

} // namespace
