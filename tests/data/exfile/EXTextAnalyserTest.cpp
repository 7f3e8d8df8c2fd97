/*
 * Feeds small texts in the data-definition language to the analyser and compares a
 * one-line-per-definition dump, or the log of messages, with what the grammar should give. Test
 * cases go through Check, which calls DumpEXText: a text that is accepted yields its definitions,
 * with floats marked "f:", and a refused one yields "error:" followed by the log. Expected logs
 * are put together from At for messages tied to a line and a token, and Plain for the others, in
 * the order they are logged, with the innermost problem first and the definition it spoils after
 * it. Tests that need generated text, files or single values call the analyser or CNumeral
 * themselves.
 */
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXTextAnalyser.h"
#include "data/exfile/Numeral.h"
#include "foundation/formatter/FormatString.h"
#include "tests/data/exfile/EXLogLine.h"
#include "tests/support/EXDump.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace exfile;
using extest::At;
using testsupport::DumpEXText;

// A logged message without line number and token, as when the text ends too early or cannot be cut
// into tokens. The line feed closes the log entry, so expected entries can simply be joined with
// +.
std::string Plain(const std::string& text)
{
    return text + "\n";
}

// Has the same shape as the dump of a refused text, so a case that should fail cannot pass on
// definitions alone. The log is compared whole, and an extra, missing or reordered message fails
// the case.
std::string Fails(const std::string& lines)
{
    return "error:\n" + lines;
}

// One text and the exact dump it must give. The name is only shown when a check fails.
struct SCase {
    const char* what;
    std::string text;
    std::string expected;
};

// Uses EXPECT and a trace per case, so one failing case neither hides the ones after it nor leaves
// its name out of the report.
void Check(const std::vector<SCase>& cases)
{
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DumpEXText(c.text), c.expected) << c.text;
    }
}

TEST(EXTextAnalyser, ConstantsAndTheirAutomaticValues)
{
    // A constant without a value is one more than the one before it in the same statement, or 0 if
    // it is the first: F = 1.5 makes G 2.5, still a float. Constants are replaced over the whole
    // text, which is why x = A works above the #define. An unbracketed value ends after one
    // primary, so in "#define A = 1 + 2" the value is 1 and the "+" is refused as the start of the
    // next definition. A failed constant logs its cause first, then the type word of its
    // statement.
    Check({
        {"#define counts up", "#define A, B, C\nx = [A, B, C]", "x: [0, 1, 2]\n"},
        {"const keeps its type", "const int A, B\nconst float F = 1.5, G\nx = [A, B, F, G]",
         "x: [0, 1, f:1.5, f:2.5]\n"},
        {"const string", "const string S = \"abc\";\ns = S", "s: \"abc\"\n"},
        {"a constant of constants", "#define A = 2\n#define B = (A * A + 1)\nb = B", "b: 5\n"},
        {"the first definition stays", "#define X = 1\n#define X = 2\nx = X", "x: 1\n"},
        {"names before the statement are replaced", "x = A\n#define A = 3", "x: 3\n"},
        {"a string constant is only a string", "s = \"A\"\n#define A = 1", "s: \"A\"\n"},
        {"only one primary is read", "#define A = 1 + 2\n", Fails(At(1, "+", kMsgDefinitionNeedsName))},
        {"undefined constant", "const int A = B\n",
         Fails(At(1, "B", kMsgUndefinedConstant) + At(1, "int", kMsgBadConstant))},
        {"const string needs a value", "const string S\n",
         Fails(At(1, "S", kMsgConstStringNeedsValue) + At(1, "string", kMsgBadConstant))},
        {"a string in a const int", "const int A = \"x\"\n",
         Fails(At(1, "x", kMsgStringOnlyInStringConst) + At(1, "int", kMsgBadConstant))},
        {"a number in a const string", "const string S = 5\n",
         Fails(At(1, "5", kMsgConstStringNeedsString) + At(1, "string", kMsgBadConstant))},
        {"const without a type", "const x = 1\n", Fails(At(1, "x", kMsgConstNeedsType))},
        {"every problem is reported", "const int A = B\nconst int C = D\n",
         Fails(At(1, "B", kMsgUndefinedConstant) + At(1, "int", kMsgBadConstant) + At(2, "D", kMsgUndefinedConstant) +
               At(2, "int", kMsgBadConstant))},
    });
}

TEST(EXTextAnalyser, ConstantsThatGrowWithoutBoundAreRefused)
{
    // Each constant doubles the one before: 2^40 tokens if nothing stopped it.
    std::string text = "#define A0 = (1)\n";
    // A1 becomes "(A0 | A0)", A2 holds two copies of that, and so on, so A40 would hold 2^40
    // copies of A0. The brackets are needed, since without them the value would end after the
    // first name.
    for (int i = 1; i <= 40; ++i)
        text += "#define A" + std::to_string(i) + " = (A" + std::to_string(i - 1) + " | A" + std::to_string(i - 1) +
                ")\n";
    // Only the presence of the message and the leading "error:" are checked, so the test does not
    // depend on which of the constants first goes over the limit.
    const std::string dump = DumpEXText(text + "x = A40\n");
    EXPECT_NE(dump.find(kMsgConstantTooLarge), std::string::npos) << dump;
    EXPECT_EQ(dump.rfind("error:", 0), 0u);
}

// Text from memory is read as it is cut; a file that includes another is
// made into a whole list first. Both must give the same definitions and the
// same messages, also where a definition spans many blocks of tokens, the
// parser steps back over a block's edge, and statements sit anywhere.
TEST(EXTextAnalyser, TextReadAsItIsCutEqualsTheWholeList)
{
    // The included file is empty, so it adds no definitions; it is there only to force the
    // whole-list way of reading.
    testsupport::CTempFolder folder;
    folder.WriteHostFile("empty.txtex", "");
    // Reads the text the second way, from a file, and returns the same kind of string as
    // DumpEXText so the two can be compared directly. The #include goes after the text, because in
    // front it would move every line number in the messages. The leading line feed keeps it off
    // the text's last line. Each call overwrites main.txtex and starts with a fresh set and log,
    // so nothing carries over between cases.
    const auto asWholeList = [&folder](const std::string& text) {
        folder.WriteHostFile("main.txtex", text + "\n#include \"empty.txtex\"\n");
        CDefineDataFactory set;
        CEXErrorLog log;
        if (!CEXTextAnalyser(log).AnalyseFile(folder.EnginePath("main.txtex"), set, nullptr))
            return "error:\n" + log.GetText();
        return testsupport::DumpEXDefinitions(set);
    };
    // The pattern times over, each "#" the number of the time.
    const auto repeat = [](int times, const std::string& pattern) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            for (char c : pattern)
                text += c == '#' ? std::to_string(i) : std::string(1, c);
        }
        return text;
    };
    const std::string longTable = "t (int a, int b)\n{\n" + repeat(3000, "#, (A + 2);\n");
    // One bracketed sum of the numbers 0 to 1499 and a final 1, all on one line. A use of BIG puts
    // the whole sum in its place.
    const std::string bigConstant = "#define BIG = (" + repeat(1500, "# +") + " 1)\n";
    // An empty expectation means that the text must be accepted and both ways of reading must
    // agree; the dump would be too long to write out. In the case with the apostrophe, the
    // undefined B comes earlier in the text, yet only the message about the apostrophe may remain,
    // even when the statement has been read before the apostrophe is reached.
    const std::vector<SCase> cases = {
        {"constants around many definitions",
         "#define A = 1\n" + repeat(2000, "x_# = (A * 3)\n") + "const int B = (A + 1), C\nlast = [B, C, D]\n#define D = 9",
         ""},
        {"a long table", "#define A = 1\n" + longTable + "}", ""},
        {"a long table that ends badly", "#define A = 1\n" + longTable + "1, 2 }",
         Fails(At(3004, "}", kMsgTableSyntax) + At(2, "t", kMsgTableFailed))},
        {"a constant longer than a block", bigConstant + "x = BIG", ""},
        {"so many names that the list might grow too long", bigConstant + repeat(2000, "n_# = 1\n") + "x = BIG", ""},
        {"steps back over blocks' edges", repeat(1500, "t_# (int a)\nu_# * a = 1\nv_# (int a) {\n1;\n}\n"), ""},
        {"statements that fail", repeat(600, "x_# = 1\n") + "const int A = B\n#define C = (D)\n#define E = 1",
         Fails(At(601, "B", kMsgUndefinedConstant) + At(601, "int", kMsgBadConstant) +
               At(602, "D", kMsgUndefinedConstant) + At(602, "#define", kMsgBadConstant))},
        {"a statement that fails before text that cannot be cut", "const int A = B\nx = 1\n'",
         Fails(Plain(kMsgLexEmptyName))},
        {"a tool constant without debug information", "#define A = 1\na = ::FOO",
         Fails(At(2, "FOO", kMsgBadDefinitionValue) + At(2, "a", kMsgDefinitionFailed))},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The streamed result is checked against the whole list first and then against the written
        // expectation, since two equal results could both be wrong. The message is cut to 300
        // characters because these dumps can run to thousands of lines.
        const std::string streamed = DumpEXText(c.text);
        EXPECT_EQ(streamed, asWholeList(c.text));
        if (!c.expected.empty())
            EXPECT_EQ(streamed, c.expected);
        else
            EXPECT_EQ(streamed.rfind("error:", 0), std::string::npos) << streamed.substr(0, 300);
    }
}

TEST(EXTextAnalyser, NumbersHexAndDecibels)
{
    // Any digit may stand before the x, so 7x10 is 16, and leading zeros do not count towards the
    // 32 bits. Integers wrap into a signed int: 0xFFFFFFFF is -1 and 2147483648 becomes
    // -2147483648. Decibels turn into a float factor that stops at 1, so 3 dB gives the same as 0
    // dB, and -100 dB is already 0. A number ends where it can no longer go on, so 0X1F is 0
    // followed by the name X1F, and the error belongs to that name.
    Check({
        {"hexadecimal", "a = 0xff\nb = 0xFFFFFFFF\nc = 7x10\nd = 0x\ne = 0x00000000010",
         "a: 255\nb: -1\nc: 16\nd: 0\ne: 16\n"},
        {"upper-case X is no hexadecimal", "a = 0X1F", Fails(At(1, "X1F", kMsgNothingAfterName))},
        {"hexadecimal beyond 32 bits", "a = 0x100000000", Fails(Plain(kMsgLexHexRange))},
        {"decibels", "b = 0 dB\nc = 3 DB\nd = -100 db\ne = -120db\nf = int 0 db",
         "b: f:1\nc: f:1\nd: f:0\ne: f:0\nf: f:1\n"},
        {"type words and signs", "a = int 2.9\nb = float 3\nc = - int 2.9\nd = true\ne = -false\nf = 1.5f\ng = +3",
         "a: 2\nb: f:3\nc: -2\nd: 1\ne: 0\nf: f:1.5\ng: 3\n"},
        {"the smallest int", "a = -2147483648\nb = 2147483648", "a: -2147483648\nb: -2147483648\n"},
        {"1.5fx is a number and a name", "a = 1.5fx", Fails(At(1, "fx", kMsgNothingAfterName))},
        {"1.2.3", "a = 1.2.3", Fails(Plain(FormatString(kMsgLexNameHasDot, ".3")))},
        {"a sign alone", "a = -", Fails(Plain(kMsgSignOnly) + At(1, "a", kMsgDefinitionFailed))},
        {"a type word alone", "a = int", Fails(At(1, "int", kMsgTypeOnly) + At(1, "a", kMsgDefinitionFailed))},
        {"no cast to string", "a = string 5",
         Fails(At(1, "string", kMsgNoStringCast) + At(1, "a", kMsgDefinitionFailed))},
        {"no value", "a = ]", Fails(At(1, "]", kMsgBadDefinitionValue) + At(1, "a", kMsgDefinitionFailed))},
        {"an unresolved tool constant", "a = ::FOO",
         Fails(At(1, "FOO", kMsgBadDefinitionValue) + At(1, "a", kMsgDefinitionFailed))},
    });
}

// Decimals are read without strtof where the float is sure to be the same;
// it must be the same to the bit, sign of zero included.
TEST(EXTextAnalyser, DecimalsAreTheFloatsStrtofGives)
{
    // Picked by hand: both zeros, a point with no digits on one side, long fractions, more digits
    // than a float can hold, and values next to 16777216, which is 2^24, after which a float can
    // no longer hold every whole number.
    std::vector<std::string> texts = {"0.0", "-0.0", "+0.5", ".5", "5.", "-.25", "0.1", "0.3", "1.000000", "3.14159265",
                                      "16777216.", "16777217.", "1.6777217", "167772.17", "0.0000000001",
                                      "0.00000000001", "123456789012345678901234567890.5", "-2147483648.5",
                                      "0.00000000000000000000000000000000000000000000001"};
    // Mantissas around the largest exact one and beyond, at every place of
    // the point.
    std::uint32_t seed = 12345;
    // Every third text has digits from 16777200 to 16777239, on both sides of 2^24. The rest are
    // below 100000000 or below 20000, depending on whether i is odd. Every fifth text is negative.
    for (int i = 0; i < 3000; ++i) {
        // A fixed start and unsigned arithmetic, which wraps by definition, give the same texts on
        // every run, so a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        std::string digits = std::to_string(i % 3 == 0 ? 16777200u + seed % 40u : seed % (i % 2 ? 100000000u : 20000u));
        // The remainder runs from 0 to the number of digits, both included, so the point can also
        // stand before the first digit or after the last one.
        const std::size_t point = seed / 7u % (digits.size() + 1);
        texts.push_back((i % 5 == 0 ? "-" : "") + digits.insert(point, "."));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const CNumeral numeral = CNumeral::FromText(text);
        ASSERT_TRUE(numeral.IsFloat());
        // strtof takes its decimal point from the C locale. The comparison counts on the "C"
        // locale, which a program starts with.
        const float expected = std::strtof(text.c_str(), nullptr);
        const float value = numeral.GetFloat();
        // Comparing with == would let -0.0 pass for 0.0, so the bytes are compared.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    }
    // strtof would read 1e5 and 0x10 as numbers, but FromText must not. A point without any digit
    // is no number either.
    for (const char* none : {".", "-.", "1.2.3", "1e5", "0x10"})
        EXPECT_EQ(CNumeral::FromText(none).GetType(), CNumeral::kNone) << none;
}

TEST(EXTextAnalyser, DecibelsBelowZeroAreALinearFactor)
{
    CDefineDataFactory set;
    CEXErrorLog log;
    const std::string text = "a = -6 db\nb = -20 dB\nc = - int 6 db";
    // ASSERT, not EXPECT, because the lines below use what Find returns without a check.
    ASSERT_TRUE(CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), set,
                                                 nullptr));
    // The factor is 10^(dB / 20): -6 dB gives about 0.501 and -20 dB gives 0.1.
    EXPECT_NEAR(set.Find("a")->GetFloat(), 0.501f, 0.001f);
    EXPECT_NEAR(set.Find("b")->GetFloat(), 0.1f, 0.0001f);
    // The unit applies after the type word, so the result is a float.
    EXPECT_EQ(set.Find("c")->GetType(), kEXFloat);
}

TEST(EXTextAnalyser, ExpressionsAndPrecedence)
{
    // Operators bind as in C: in (1 + 2 << 1) the sum comes first and gives 6, and (2 - 3 - 4)
    // goes from the left to -5. Two ints divide towards zero, while one float makes the result a
    // float. A shift count is taken modulo 32, so 33 shifts by 1 and -1 by 31. A type word binds
    // closer than an operator: (int 2.9 * 2) is 2 * 2 = 4, not 5.
    Check({
        {"precedence", "a = (1 + 2 * 3)\nb = ((1 + 2) * 3)\nc = (6 & 3 | 8 ^ 1)\nd = (2 - 3 - 4)\ne = (1 + 2 << 1)",
         "a: 7\nb: 9\nc: 11\nd: -5\ne: 6\n"},
        {"division", "a = (7 / 2)\nb = (7 / 2.0)\nc = (-7 / 2)\nd = (-7 % 2)\ne = (5 / 0.5)",
         "a: 3\nb: f:3.5\nc: -3\nd: -1\ne: f:10\n"},
        {"shifts modulo 32", "a = (1 << 4)\nb = (-8 >> 1)\nc = (1 << 33)\nd = (1 << 32)\ne = (-1 >> 33)\nf = (1 << -1)",
         "a: 16\nb: -4\nc: 2\nd: 1\ne: -1\nf: -2147483648\n"},
        {"prefix operators", "a = (~0)\nb = (~1.5)\nc = (+5)\nd = (int 2.9 * 2)\ne = (-(2 + 3))\nf = (float 7 / 2)",
         "a: -1\nb: -2\nc: 5\nd: 4\ne: -5\nf: f:3.5\n"},
        {"int arithmetic wraps", "a = (2147483647 + 1)\nb = (65536 * 65536)", "a: -2147483648\nb: 0\n"},
    });
    // An expression that is closed but cannot be worked out is reported at its closing bracket,
    // whatever went wrong inside.
    const std::string failed = At(1, ")", kMsgExpressionFailed) + At(1, "a", kMsgDefinitionFailed);
    // Comparison is not among the operators, and a division or remainder by zero must end in a
    // message. The last two divide the smallest int by -1; the quotient 2147483648 does not fit an
    // int, and C++ leaves both operations undefined.
    for (const char* expression : {"(1 < 4)", "(5 / 0)", "(5 % 0)", "(5 % 0.5)", "(2 3)", "(1 +)", "(1 \"x\" 2)",
                                   "((-2147483647 - 1) / -1)", "((-2147483647 - 1) % -1)"}) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(DumpEXText(std::string("a = ") + expression), Fails(failed));
    }
    // Without a closing bracket there is no such token to name, so the opening one is reported.
    EXPECT_EQ(DumpEXText("a = (1 + 2"), Fails(At(1, "(", kMsgExpressionSyntax) + At(1, "a", kMsgDefinitionFailed)));
}

TEST(EXTextAnalyser, Comments)
{
    Check({
        {"every kind", "// c\na = 1 // x\n## h\n.dot line\nb = /* x /* y */ z */ 2\n/*/ still */ c = 3", "a: 1\nb: 2\nc: 3\n"},
        {"a full stop after a blank", "a = 1\n .x = 2", Fails(Plain(FormatString(kMsgLexNameHasDot, ".x")))},
        {"a block left open", "a = 1\n/* x /* y */\n",
         Fails(Plain(std::string(kMsgLexOpenCommentStart) + "2" + kMsgLexOpenCommentEnd))},
        {"a row goes on after a line comment", "t (int a, int b)\n{\n 1, // first\n 2;\n}", "t: (int a, int b){1, 2}\n"},
        {"so two rows run together", "t (int a, int b)\n{\n 1, 2 // first\n 3, 4;\n}",
         Fails(At(4, "3", kMsgTableSyntax) + At(1, "t", kMsgTableFailed))},
    });
}

TEST(EXTextAnalyser, StringsAndTokens)
{
    Check({
        {"escapes", "a = \"q\\\"b\\\\c\\nd\\qe\"", "a: \"q\"b\\c\nd\\qe\"\n"},
        {"unclosed at the end", "a = \"abc", "a: \"abc\"\n"},
        {"a line break inside", "a = \"ab\ncd\"", Fails(Plain(FormatString(kMsgLexLineBreakInString, "ab")))},
        {"a line break after an escape", "a = \"x\\\"y\\nz\nw\"",
         Fails(Plain(FormatString(kMsgLexLineBreakInString, "x\"y\nz")))},
        {"an apostrophe", "a = 'x", Fails(Plain(kMsgLexEmptyName))},
        {"an empty tool constant", "a = ::\n", Fails(Plain(kMsgLexEmptyToolConstant))},
        {"double-byte characters in names and strings", "\x95\x5c = \"\x95\x5c\\\"\"", "\x95\x5c: \"\x95\x5c\"\"\n"},
        {"line feeds count wherever they are: in a name's and a string's two-byte character, an unknown escape "
         "and a block comment",
         "a\x81\nb = 1\ns = \"x\\\ny\"\nt = \"\x81\nz\"\n/* \n */ c", Fails(At(8, "c", kMsgNothingAfterName))},
    });
}

TEST(EXTextAnalyser, DefinitionsAndArrays)
{
    // A definition ends with its value, so several can share a line, but a semicolon between them
    // is refused. #EOF stops the reading, so b never appears. Text from memory does not follow an
    // #include: the file name is taken as a definition name and fails on its dot. An error at the
    // end of the text has no token of its own, so it is logged plainly or against an earlier
    // token, like the "[" of an open array.
    Check({
        {"no separator needed", "a = 1 b = 2", "a: 1\nb: 2\n"},
        {"a quoted name", "\"my name\" = 1", "my name: 1\n"},
        {"game name", "#gamename \"x\"\na = 1 #EOF b = 2", "a: 1\nb: 2\n"},
        {"arrays", "a = [1, 2.5, \"x\",]\nb = [\n1,\n-2\n]", "a: [1, f:2.5, \"x\"]\nb: [1, -2]\n"},
        {"a semicolon", "a = 1;", Fails(At(1, ";", kMsgDefinitionNeedsName))},
        {"a dot in a name", "\"a.b\" = 1", Fails(At(1, "a.b", kMsgDefinitionNameHasDot))},
        {"@ on a value", "@a = 1", Fails(At(1, "a", kMsgOpenOnlyTablesAndTrees))},
        {"@ at the end", "a = 1 @", Fails(Plain(kMsgDefinitionNeedsName))},
        {"twice", "a = 1\na = 2", Fails(At(2, "a", kMsgDuplicateDefinition))},
        {"a name alone", "a", Fails(At(1, "a", kMsgNothingAfterName))},
        {"a name and a name", "a b", Fails(At(1, "a", kMsgBadTokenAfterName))},
        {"ends at =", "a =", Fails(Plain(kMsgEndsAtAssign) + At(1, "a", kMsgDefinitionFailed))},
        {"an include in memory", "#include \"x.txt\"\na = 1", Fails(At(1, "x.txt", kMsgDefinitionNameHasDot))},
        {"empty array", "a = []", Fails(At(1, "[", kMsgEmptyArray) + At(1, "a", kMsgDefinitionFailed))},
        {"array not closed", "a = [1 2]", Fails(At(1, "[", kMsgArrayNeedsClose) + At(1, "a", kMsgDefinitionFailed))},
        {"array at the end", "a = [1,", Fails(At(1, "[", kMsgBadArray) + At(1, "a", kMsgDefinitionFailed))},
        {"an array in an array", "a = [[1]]", Fails(At(1, "[", kMsgEmptyArray) + At(1, "a", kMsgDefinitionFailed))},
    });
}

TEST(EXTextAnalyser, Tables)
{
    Check({
        {"defaults and keys", "t (key int id, string name = \"n\", float v = 2)\n{\n 1;\n 2, \"b\", 3;\n}",
         "t: (key int id, string name=\"n\", float v=f:2){1, \"n\", f:2; 2, \"b\", f:3}\n"},
        {"an empty cell", "t (int a = 0, int b)\n{\n , 5;\n 1, 2;\n}", "t: (int a=0, int b){0, 5; 1, 2}\n"},
        {"a string default makes a string column", "t (int a = \"x\", int b)\n{\n ,1;\n}",
         "t: (string a=\"x\", int b){\"x\", 1}\n"},
        {"numbers stay numbers in a string column", "t (string s)\n{\n 5;\n 2.5\n}", "t: (string s){5; f:2.5}\n"},
        {"cells take the column type", "t (int a, float b)\n{\n 2.7, 1;\n}", "t: (int a, float b){2, f:1}\n"},
        {"no data block", "t (int a)\nx = 1", "t: (int a){}\nx: 1\n"},
        {"a closing brace after a comma", "t (int a, int b = 7)\n{\n 1, }", "t: (int a, int b=7){1, 7}\n"},
        {"a trailing comma before the line ends", "t (int a)\n{\n 1,\n 2,;\n}", "t: (int a){1; 2}\n"},
        {"open parts", "@t (int a)\n{\n 1;\n}\nx = 0\n@t (int a)\n{\n 2;\n}\n@t (int a)\n{\n}",
         "@t: (int a){1; 2}\nx: 0\n"},
        {"no block at the end", "t (int a)", Fails(Plain(kMsgTableNoData) + At(1, "t", kMsgTableFailed))},
        {"an empty block", "t (int a)\n{\n}", Fails(At(3, "}", kMsgTableNoData) + At(1, "t", kMsgTableFailed))},
        {"a brace right after a value", "t (int a)\n{\n 1 }", Fails(At(3, "}", kMsgTableSyntax) + At(1, "t", kMsgTableFailed))},
        {"too many values on a line", "t (int a, int b)\n{\n 1, 2, 3;\n}",
         Fails(At(3, "3", kMsgTooManyValuesOnLine) + At(1, "t", kMsgTableFailed))},
        {"a cell without a default", "t (int a, int b)\n{\n 1;\n}",
         Fails(At(3, ";", FormatString(kMsgCellMissing, 2)) + At(1, "t", kMsgTableFailed))},
        {"a string in an int column", "t (int a)\n{\n \"x\";\n}",
         Fails(At(3, "x", kMsgStringIntoNonString) + At(1, "t", kMsgTableFailed))},
        {"every column with a default", "t (int a = 1)\n{\n;\n}",
         Fails(At(1, ")", kMsgAllColumnsDefault) + At(1, "t", kMsgTableFailed))},
        {"a key with a default", "t (key int a = 1, int b)", Fails(At(1, "=", kMsgKeyWithDefault) + At(1, "t", kMsgTableFailed))},
        {"two keys", "t (key int a, key int b)", Fails(At(1, "b", kMsgSecondKey) + At(1, "t", kMsgTableFailed))},
        {"a column twice", "t (int a, float a)", Fails(At(1, "a", kMsgFormatNameTaken) + At(1, "t", kMsgTableFailed))},
        {"no type word", "t (a)", Fails(At(1, "a", kMsgBadFormat) + At(1, "t", kMsgTableFailed))},
        {"formats at the end", "t (int a,", Fails(Plain(kMsgFormatEndOfFile) + At(1, "t", kMsgTableFailed))},
        {"a bad default", "t (int a = ], int b)", Fails(At(1, "]", kMsgBadDefaultValue) + At(1, "t", kMsgTableFailed))},
        {"a format ended badly", "t (int a = 1 int b)", Fails(At(1, "int", kMsgFormatSyntax) + At(1, "t", kMsgTableFailed))},
        {"duplicate int keys", "t (key int id)\n{\n 1.9;\n 1.2;\n 3;\n}",
         Fails(Plain(FormatString(kMsgErrorAtLine, 3, FormatString(kMsgDuplicateKey, "1").c_str())) +
               Plain(FormatString(kMsgErrorAtLine, 4, FormatString(kMsgDuplicateKey, "1").c_str())) +
               At(1, "t", kMsgTableFailed))},
        {"duplicate string keys in key order", "t (key string id)\n{\n \"b\";\n \"a\";\n \"b\";\n \"a\";\n}",
         Fails(Plain(FormatString(kMsgErrorAtLine, 4, FormatString(kMsgDuplicateKey, "a").c_str())) +
               Plain(FormatString(kMsgErrorAtLine, 6, FormatString(kMsgDuplicateKey, "a").c_str())) +
               Plain(FormatString(kMsgErrorAtLine, 3, FormatString(kMsgDuplicateKey, "b").c_str())) +
               Plain(FormatString(kMsgErrorAtLine, 5, FormatString(kMsgDuplicateKey, "b").c_str())) +
               At(1, "t", kMsgTableFailed))},
        {"parts with other columns", "@t (int a, int b)\n{1,2;\n}\n@t (int b, int a)\n{\n}",
         Fails(Plain(kMsgTableFormatMismatch) + At(4, "t", kMsgTableFailed))},
        {"a part that is not open", "@t (int a)\n{\n1;\n}\nt (int a)\n{\n2;\n}",
         Fails(Plain(kMsgTableNotOpen) + At(5, "t", kMsgTableFailed))},
        {"an open table and a tree", "@t (int a)\n{\n1;\n}\n@t * x = 1", Fails(At(5, "t", kMsgOpenTypeMismatch))},
    });
}

TEST(EXTextAnalyser, TreesAndMerges)
{
    // The number of stars is the depth of a node. It may drop by any amount but grow by only one,
    // so "t ** a" fails straight after the root. Open parts merge node by node: both parts have a,
    // and it ends up with b and c. Two values for the same node cannot be merged, and that failure
    // is logged as two messages in a single entry, followed by the t of the later part.
    Check({
        {"levels", "t\n* a = 1\n* b\n** c = 2.5\n* e = \"x\"", "t: {a: 1, b{c: f:2.5}, e: \"x\"}\n"},
        {"levels come back", "t\n* a\n** b\n*** c = 1\n* d = 2", "t: {a{b{c: 1}}, d: 2}\n"},
        {"a table and an array in nodes", "t\n* x (int a)\n{\n1;\n}\n* y = [1, 2]",
         "t: {x: (int a){1}, y: [1, 2]}\n"},
        {"a quoted node name keeps its dot", "t\n* \"a.b\" = 1", "t: {a.b: 1}\n"},
        {"merged parts", "@t\n* a\n** b = 1\n@t\n* a\n** c = 2\n* d = 3", "@t: {a{b: 1, c: 2}, d: 3}\n"},
        {"two levels at once", "t ** a", Fails(At(1, "a", kMsgTreeLevelJump) + At(1, "t", kMsgTreeFailed))},
        {"children under a value", "t\n* a = 1\n** b = 2",
         Fails(At(3, "b", kMsgTreeValueHasChildren) + At(1, "t", kMsgTreeFailed))},
        {"a name twice on a level", "t\n* a = 1\n* a = 2", Fails(At(3, "a", kMsgTreeNodeNameTaken) + At(1, "t", kMsgTreeFailed))},
        {"stars at the end", "t\n* a = 1\n*", Fails(Plain(kMsgTreeLevelFailed) + At(1, "t", kMsgTreeFailed))},
        {"a node without a name", "t * 5", Fails(At(1, "5", kMsgTreeNodeNeedsName) + At(1, "t", kMsgTreeFailed))},
        {"a node value that fails", "t * a = ]",
         Fails(At(1, "]", kMsgBadDefinitionValue) + At(1, "=", kMsgRightSideFailed) + At(1, "t", kMsgTreeFailed))},
        {"two parts give a node a value", "@t\n* a = 1\n@t\n* a = 2",
         Fails(Plain(FormatString(kMsgNodeNameTaken, "a") + FormatString(kMsgTreeMergeFailed, "t")) +
               At(3, "t", kMsgTreeFailed))},
    });
}

TEST(EXTextAnalyser, TreesDeeperThanTheLimitAreRefused)
{
    std::string text = "t\n";
    for (int level = 1; level <= 1001; ++level)
        text += std::string(static_cast<std::size_t>(level), '*') + " n\n";
    const std::string dump = DumpEXText(text);
    EXPECT_EQ(dump, Fails(At(1002, "n", kMsgTreeTooDeep) + At(1, "t", kMsgTreeFailed)));
}

TEST(EXTextAnalyser, ErrorLinesStartWithAFullWidthSpaceAndAPaddedNumber)
{
    // "　  12行目: 【x】" in code page 932.
    const std::string expected = "error:\n\x81\x40  12\x8d\x73\x96\xda: \x81\x79x\x81\x7a";
    const std::string dump = DumpEXText(std::string(11, '\n').append("a = 1 x"));
    // Only the start of the entry is compared, so the wording of the message after it may change.
    EXPECT_EQ(dump.substr(0, expected.size()), expected);
}

} // namespace
