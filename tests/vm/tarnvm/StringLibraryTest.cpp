/*
 * Calls the string library by function number through StringDispatch, the way a script's library
 * call would arrive, and checks the returned type and value or the edited string. The fixture puts
 * the string worked on into a page of the table and passes it first, as a reference; m_self
 * remembers that page so that a test can read it after the call. Functions 5 to 8 change that
 * page, while 19 to 34 return a new text and leave it alone. Regular expression errors are read
 * back as notices.
 */
#include "vm/tarnvm/StringLibrary.h"

#include "tests/vm/tarnvm/LibraryFixture.h"

#include <bit>

namespace {

using namespace tarnvm;
using librarytest::LibraryTest;

// "不正な正規表現【 "
const std::string kBadPattern = "\x95\x73\x90\xb3\x82\xc8\x90\xb3\x8b\x4b\x95\x5c\x8c\xbb\x81\x79 ";
const std::string kWideSpace = "\x81\x40";

// One call: the function, the string it runs on, the further arguments and
// what it should give.
struct STextCase {
    unsigned function;
    std::string self;
    // These leave out the string itself, which Call() puts in front of them.
    std::vector<CHLLArg> more;
    std::string expected;
};

class StringLibrary : public LibraryTest {
protected:
    CHLLValue Call(const STextCase& c)
    {
        std::vector<CHLLArg> arguments{Self(c.self.c_str())};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        return Call(c.function, std::move(arguments));
    }
    CHLLValue Call(unsigned function, std::vector<CHLLArg> arguments)
    {
        // The qualified name is needed: the two overloads here hide the base class's Call, which
        // takes the dispatcher as well.
        return LibraryTest::Call(StringDispatch, function, std::move(arguments));
    }
    // The string the method runs on, as a ref string argument.
    CHLLArg Self(const char* text)
    {
        m_self = Table().NewStringPage(text);
        return Ref(typecode::RefString, m_self);
    }
    // Needs a Self() call first, since m_self names no page of the test before that.
    std::string SelfText() { return Table().GetStringPage(m_self)->Text(); }
    std::string TextOf(const CHLLValue& value)
    {
        EXPECT_EQ(value.type, typecode::String);
        const CStringPage* page = Table().GetStringPage(value.page);
        return page && page->Text() ? page->Text() : "<none>";
    }
    std::int32_t m_self = -1;
};

TEST_F(StringLibrary, ReadsNumbersLengthsAndSearches)
{
    struct SCase {
        unsigned function;
        const char* self;
        std::vector<CHLLArg> more;
        // Results of every type are compared as one 32-bit word, so the expected float is given as
        // its bit pattern and a bool as 0 or 1.
        std::int32_t type, value;
    };
    // Functions 2 and 3 get the same three characters and tell 3 characters from 6 bytes.
    // Functions 14 and 17 get the same pattern: the first finds it inside "x12y", the second wants
    // the whole text to match.
    const std::vector<SCase> cases = {
        {0, "\x82\x50\x82\x51" "ab", {}, typecode::Int, 12},
        {0, "", {}, typecode::Int, 0},
        {1, "2.5", {}, typecode::Float, std::bit_cast<std::int32_t>(2.5f)},
        {2, "\x82\xa0\x82\xa2\x82\xa4", {}, typecode::Int, 3},
        {3, "\x82\xa0\x82\xa2\x82\xa4", {}, typecode::Int, 6},
        {4, "", {}, typecode::Bool, 1},
        {9, "abcb", {Text("b")}, typecode::Int, 1},
        {10, "abcb", {Text("b")}, typecode::Int, 3},
        {11, "abc", {Text("d")}, typecode::Bool, 0},
        {12, "abc", {Text("ab")}, typecode::Bool, 1},
        {13, "c", {Text("bc")}, typecode::Bool, 0},
        {14, "x12y", {Text("\\d+")}, typecode::Bool, 1},
        {17, "x12y", {Text("\\d+")}, typecode::Bool, 0},
    };
    for (const auto& c : cases) {
        const CHLLValue result = Call(c.function, [&] {
            // The page is made anew for each case, when the call's arguments are built.
            std::vector<CHLLArg> arguments{Self(c.self)};
            arguments.insert(arguments.end(), c.more.begin(), c.more.end());
            return arguments;
        }());
        EXPECT_EQ(result.type, c.type) << c.function;
        EXPECT_EQ(result.value, c.value) << c.function;
    }
}

TEST_F(StringLibrary, EditsTheStringInPlace)
{
    Call(5, {Self("a"), Int(0x82a0)});
    EXPECT_EQ(SelfText(), "a\x82\xa0");
    Call(6, {Self("a\x82\xa0"), Int(0)});
    EXPECT_EQ(SelfText(), "a");
    // From index 1 only two characters are left, so the count of 100 stops at the end and the
    // first one remains.
    Call(7, {Self("\x82\xa0\x82\xa2\x82\xa4"), Int(1), Int(100)});
    EXPECT_EQ(SelfText(), "\x82\xa0");
    Call(8, {Self("ac"), Int(1), Text("b")});
    EXPECT_EQ(SelfText(), "abc");
}

TEST_F(StringLibrary, MakesNewTexts)
{
    // Functions 23 and 25 pad with a space, in front and behind; 24 and 26 do the same with a
    // given character. From 29 on, each pair trims blanks and then a given set, at both ends, the
    // front and the back. In function 20 a repeated group keeps its last repetition, so "22" under
    // "(\\d)+" becomes "<2>".
    const std::vector<STextCase> cases = {
        {19, "a-b-c", {Text("-"), Text("+")}, "a+b+c"},
        {19, "abc", {Text(""), Text("+")}, "abc"},
        {20, "a1b22", {Text("(\\d)+"), Text("<$1>")}, "a<1>b<2>"},
        {21, "abc", {Int(1)}, "bc"},
        {22, "abc", {Int(1), Int(1)}, "b"},
        {23, "abc", {Int(5)}, "  abc"},
        {24, "abc", {Int(6), Int(0x8140)}, kWideSpace + "abc"},
        {25, "abc", {Int(4)}, "abc "},
        {26, "abc", {Int(5), Int('0')}, "abc00"},
        {27, "Ab\x82\x60", {}, "ab\x82\x81"},
        {28, "Ab\x82\x81", {}, "AB\x82\x60"},
        {29, kWideSpace + " x " + kWideSpace, {}, "x"},
        {30, "--x--", {Text("-")}, "x"},
        {31, " x ", {}, "x "},
        {32, "--x--", {Text("-")}, "x--"},
        {33, " x ", {}, " x"},
        {34, "--x--", {Text("-")}, "--x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(Call(c)), c.expected) << c.function;
        EXPECT_EQ(SelfText(), c.self) << c.function << " leaves its string alone";
    }
}

TEST_F(StringLibrary, SplitsIntoANewArray)
{
    const CHLLValue pieces = Call(35, {Self("a,,b"), Text(","), Bool(false)});
    // The page is read as an array below, so the test stops here if the result is of another type.
    ASSERT_EQ(pieces.type, typecode::Array);
    EXPECT_EQ(Texts(pieces.page), (std::vector<std::string>{"a", "b"}));
    // The last argument decides whether the separators are returned as pieces too.
    const CHLLValue kept = Call(35, {Self("a,,b"), Text(","), Bool(true)});
    EXPECT_EQ(Texts(kept.page), (std::vector<std::string>{"a", ",", ",", "b"}));
}

TEST_F(StringLibrary, StoresRegularExpressionMatchesInAnArray)
{
    // The old element shows that a match replaces the array's contents and does not add to them.
    const std::int32_t groups = MakeStringArray({"old"});
    EXPECT_TRUE(Call(15, {Self("id=12-34;"), Ref(typecode::RefArray, groups), Text("(\\d+)-(\\d+)")}).value);
    EXPECT_EQ(Texts(groups), (std::vector<std::string>{"12-34", "12", "34"}));
    // Function 18 takes the same arguments as 15 but needs the whole text to match, and "id=" and
    // ";" stand outside the pattern.
    EXPECT_FALSE(Call(18, {Self("id=12-34;"), Ref(typecode::RefArray, groups), Text("(\\d+)-(\\d+)")}).value);
    EXPECT_EQ(Texts(groups), std::vector<std::string>{}) << "no match empties the array";

    const std::int32_t matches = MakeStringArray({});
    EXPECT_TRUE(Call(16, {Self("a1b22c333"), Ref(typecode::RefArray, matches), Text("\\d+")}).value);
    EXPECT_EQ(Texts(matches), (std::vector<std::string>{"1", "22", "333"}));
    EXPECT_FALSE(Call(16, {Self("abc"), Ref(typecode::RefArray, matches), Text("\\d+")}).value);
    EXPECT_EQ(Texts(matches), std::vector<std::string>{});
}

TEST_F(StringLibrary, ABadPatternIsReportedWithThePatternAndChangesNothing)
{
    const std::int32_t groups = MakeStringArray({"kept"});
    EXPECT_FALSE(Call(15, {Self("abc"), Ref(typecode::RefArray, groups), Text("(a")}).value);
    // A bad pattern keeps the array, whereas a valid one that finds nothing empties it.
    EXPECT_EQ(Texts(groups), std::vector<std::string>{"kept"});
    EXPECT_FALSE(Call(14, {Self("abc"), Text("[a")}).value);
    // With no usable pattern the replacement gives back the text it was called on.
    EXPECT_EQ(TextOf(Call(20, {Self("abc"), Text("a{2,1}"), Text("x")})), "abc");
    const auto notices = Notices();
    // One notice for each of the three calls, in the order they were made.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].rfind(kBadPattern + "(a \x81\x7a\x82\xc5\x82\xb7\n", 0), 0u) << notices[0];
    EXPECT_EQ(notices[1].rfind(kBadPattern + "[a ", 0), 0u);
    EXPECT_EQ(notices[2].rfind(kBadPattern + "a{2,1} ", 0), 0u);
}

// Extended kanji (lead bytes 0xFA..0xFC) are whole characters: counted as
// one, never cut, their trail bytes never matched or case-changed alone.
TEST_F(StringLibrary, ExtendedKanjiStayWhole)
{
    // The trail byte 0xFC is itself in the range of lead bytes, so a scan that starts in
    // mid-character would pair it with the next byte. That is why looking for FC 8B in this
    // character followed by the next one has to give -1.
    const std::string taka = "\xFB\xFC";  // 髙
    const std::string hashi = "\x8B\xB4"; // 橋
    const std::string saki = "\xFA\xB1";  // 﨑
    // Expected: a number, a new text, the edited string, or the pieces
    // joined by "|".
    const std::vector<STextCase> cases = {
        {2, taka + hashi, {}, "2"},
        {2, saki, {}, "1"},
        {2, "a" + taka, {}, "2"},
        {9, "a" + taka + "b", {Text("b")}, "2"},
        {9, taka + hashi, {Text("\xFC\x8B")}, "-1"},
        {10, saki + saki, {Text("\xB1")}, "-1"},
        {7, taka + hashi, {Int(1), Int(1)}, taka},
        {7, "a" + saki + "b", {Int(1), Int(1)}, "ab"},
        {8, saki + taka, {Int(1), Text("-")}, saki + "-" + taka},
        {21, taka + saki, {Int(1)}, saki},
        {22, "x" + taka + saki, {Int(1), Int(1)}, taka},
        {23, taka, {Int(3)}, " " + taka},
        {25, saki, {Int(4)}, saki + "  "},
        {26, saki, {Int(4), Int(0xFBFC)}, saki + taka},
        {28, "\xFA\x61" "a", {}, "\xFA\x61" "A"},
        {27, "\xFB\x41" "A", {}, "\xFB\x41" "a"},
        {30, taka, {Text("\xFC")}, taka},
        {32, saki + "x", {Text("\xFA")}, saki + "x"},
        {34, "x" + taka, {Text("\xFC")}, "x" + taka},
        {35, "x" + saki + "y", {Text("\xB1"), Bool(false)}, "x" + saki + "y"},
        {35, taka + "," + saki, {Text(","), Bool(false)}, taka + "|" + saki},
        // A lead byte that ends the text stays a character of its own.
        {2, "a\xFB", {}, "2"},
        {30, "a\xFC", {Text("\xFC")}, "a"},
    };
    for (const auto& c : cases) {
        const CHLLValue result = Call(c);
        std::string shown;
        // The returned type picks what is compared. Functions 7 and 8 return no number, text or
        // array, so for them the last branch reads the edited string back. Array pieces are joined
        // with a bar only between them, so a text that was not split shows no bar.
        if (result.type == typecode::Int)
            shown = std::to_string(result.value);
        else if (result.type == typecode::String)
            shown = TextOf(result);
        else if (result.type == typecode::Array)
            for (const std::string& piece : Texts(result.page))
                shown += (shown.empty() ? "" : "|") + piece;
        else
            shown = SelfText();
        EXPECT_EQ(shown, c.expected) << "function " << c.function << " on " << c.self;
    }
}

TEST_F(StringLibrary, AMissingStringReadsAsEmptyAndStaysMissing)
{
    // No string page is made under this number in the test, so the reference leads to no string.
    const CHLLArg none = Ref(typecode::RefString, 9999);
    EXPECT_EQ(Call(0, {none}).value, 0);
    // This is where a missing string differs from an empty one: function 4 answers 1 for "" but 0
    // here.
    EXPECT_EQ(Call(4, {none}).value, 0);
    EXPECT_EQ(Call(9, {none, Text("")}).value, -1);
    EXPECT_EQ(Call(5, {none, Int('a')}).type, typecode::Slot);
    // A missing string is not padded: the result is empty and not three spaces.
    EXPECT_EQ(TextOf(Call(23, {none, Int(3)})), "");
    const CHLLValue pieces = Call(35, {none, Text(","), Bool(true)});
    // An array is still made for a missing string, with no elements in it.
    ASSERT_EQ(pieces.type, typecode::Array);
    EXPECT_EQ(Texts(pieces.page), std::vector<std::string>{});
    // A number that has no function gives a result of type None and, as the last check shows, no
    // notice.
    EXPECT_EQ(Call(36, {Self("a")}).type, typecode::None);
    EXPECT_TRUE(Notices().empty());
}

} // namespace
