/*
 * Checks how the text of a scenario function becomes a list of typed lines. ParseText finds a
 * function by name and reads its attributes; BuildLines then splits the body into lines or reports
 * one error with its token. The queries by index answer from those lines. Build and Error put both
 * outcomes into the same string form, so one table can hold good and failing bodies.
 */
#include "adventure/advengine/ADVEngineTexts.h"
#include "adventure/advengine/FunctionSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using advengine::CFunctionSyntax;
using advengine::CToken;

// The body as one function "f"'s text, its lines as "kind text", or the
// error as "line:column text".
std::vector<std::string> Build(const std::string& body)
{
    // The body starts on the second line of the text, so the errors of one-line bodies carry line
    // number 2.
    CFunctionSyntax function;
    if (!function.ParseText("void f() {\n" + body + "\n}\n", "f"))
        return {"not found"};
    CToken errorToken;
    std::string error;
    if (!function.BuildLines(errorToken, error)) {
        // A failed build keeps none of the lines read before the error.
        EXPECT_EQ(function.GetLineCount(), 0);
        return {std::to_string(errorToken.line) + ":" + std::to_string(errorToken.column) + " " + error};
    }
    std::vector<std::string> lines;
    for (int i = 0; i < function.GetLineCount(); ++i)
        lines.push_back(std::to_string(function.GetLineKind(i)) + " " + function.GetLineText(i));
    return lines;
}

std::string Error(int line, int column, const char* text)
{
    return std::to_string(line) + ":" + std::to_string(column) + " " + text;
}

TEST(ScenarioLines, BuildEachKindOrReportTheFailingLine)
{
    namespace texts = advengine::texts;
    // The kinds are 1 for a call, 2 for a message, 3 for a condition, 4 for an opening and 5 for a
    // closing brace. Errors point at the start of the failing line, not at the token that is
    // wrong: in "'a' f(1)" the missing semicolon is reported at column 5, where f stands. Display
    // texts are rebuilt from the parts, so "go;" reads "go();" and strings lose their quotes.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"two messages on one text line", "'a' 'b'", {"2 'a'", "2 'b'"}},
        {"blocks and a condition", "IF (flag() == 1) {\n}", {"3 IF (flag() == 1)", "4 {", "5 }"}},
        {"condition with its argument", "if(Has(\"key\")= =20)", {"3 if (Has(key) == 20)"}},
        {"calls", "go; f(1, -2.5, x, \"s\", true);", {"1 go();", "1 f(1, -2.5, x, s, true);"}},
        {"empty arguments", "f(,1); g(1,); h(1,,2); k();", {"1 f(, 1);", "1 g(1, );", "1 h(1, , 2);", "1 k();"}},
        {"a negative compare value", "'a'\n  if (f() == -1)", {Error(3, 3, texts::kIfOnlyNumber)}},
        {"a compare with one equals sign", "if (f() = 1)", {Error(2, 1, texts::kIfOnlyEquals)}},
        {"if without its parenthesis", "if f", {Error(2, 1, texts::kIfNoOpen)}},
        {"if without a function", "if (1", {Error(2, 1, texts::kIfNoFunction)}},
        {"a word before a number", "f 1;", {Error(2, 1, texts::kCallNoOpen)}},
        {"a missing final semicolon", "'a' f(1)", {Error(2, 5, texts::kCallNoSemicolon)}},
        {"a line opening with a number", "1;", {Error(2, 1, texts::kUnsupportedLine)}},
        {"a line opening with a string", "\"s\";", {Error(2, 1, texts::kUnsupportedLine)}},
        {"a lone slash", "'a' / 'b'", {Error(2, 5, texts::kUnsupportedLine)}},
        {"two values without a comma", "f(1 2);", {Error(2, 1, texts::kNoCommaAfterArgument)}},
        {"a value that is no value", "f(();", {Error(2, 1, texts::kBadValue)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.body), c.lines) << c.name;
}

TEST(ScenarioLines, AnswerQueriesByIndex)
{
    CFunctionSyntax function;
    // The compare value is 2 to the power of 32 plus 1, so its low 32 bits are 1.
    ASSERT_TRUE(function.ParseText("void f() { 'hi' if (Check(\"k\") == 4294967297) Go(); }\n", "f"));
    EXPECT_TRUE(function.ContainsLowerCaseIf()) << "the body holds the word before the lines are built";
    CToken errorToken;
    std::string error;
    ASSERT_TRUE(function.BuildLines(errorToken, error)) << error;
    EXPECT_EQ(function.GetMessageText(0), "hi");
    EXPECT_EQ(function.GetIfFunctionName(1), "Check");
    EXPECT_EQ(function.GetIfArgument(1), "k");
    EXPECT_EQ(function.GetIfCompareValue(1), 1) << "low 32 bits of a number beyond the int range";
    EXPECT_TRUE(function.IsLowerCaseIf(1));
    EXPECT_EQ(function.GetCallName(2), "Go");
    // The text is one line, and the G of Go is its 47th character.
    EXPECT_EQ(function.GetLineColumn(2), 47);
    // Outside the lines or on lines of another kind: the neutral answers.
    EXPECT_EQ(function.GetMessageText(1), "");
    EXPECT_EQ(function.GetCallName(0), "");
    EXPECT_EQ(function.GetLineKind(3), 0);
    EXPECT_EQ(function.GetLineText(-1), "");
    // Positions outside the lines answer 1, not 0, for both the line number and the column.
    EXPECT_EQ(function.GetLineNumber(3), 1);
    EXPECT_EQ(function.GetLineColumn(-1), 1);
}

TEST(ScenarioFunctions, FindAFunctionWithItsAttributes)
{
    // The middle function has a repeated key, an attribute without a value, which is skipped, and
    // a nested block. The third has no parentheses and is still listed as a function.
    const std::string text = "void first() { 'a' }\n"
                             "void second() [\"k\", \"one\"] [bad] [\"k\", \"two\"] [\"z\", \"v\"] { 'b' { 'c' } }\n"
                             "void third { }\n";
    CFunctionSyntax function;
    ASSERT_TRUE(function.ParseText(text, "second"));
    EXPECT_EQ(function.GetAttribute("k"), "two") << "the later value wins";
    EXPECT_EQ(function.GetAttribute("z\x01"), "v") << "a byte the function never uses is left out of the key";
    EXPECT_EQ(function.GetAttribute("missing"), "");
    CToken errorToken;
    std::string error;
    ASSERT_TRUE(function.BuildLines(errorToken, error));
    // The inner braces count as lines of their own: 'b', the opening brace, 'c' and the closing
    // brace.
    EXPECT_EQ(function.GetLineCount(), 4);
    // The text has no function of this name, so the parse answers false.
    EXPECT_FALSE(function.ParseText(text, "fourth"));
    EXPECT_EQ(CFunctionSyntax::ListFunctionNamesInText(text), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ScenarioFunctions, NothingButDefinitionsMayComeFirst)
{
    // The int at the start is no definition the parser accepts, so it stops there and never
    // reaches the valid second function.
    const std::string text = "int first() { 'a' }\nvoid second() { 'b' }\n";
    CFunctionSyntax function;
    EXPECT_FALSE(function.ParseText(text, "second"));
    EXPECT_TRUE(CFunctionSyntax::ListFunctionNamesInText(text).empty());
    EXPECT_TRUE(CFunctionSyntax::ListFunctionNamesInText("").empty());
    // Names found before the stray message are kept and those after it are not looked for.
    EXPECT_EQ(CFunctionSyntax::ListFunctionNamesInText("void a() { } 'x' void b() { }\n"),
              std::vector<std::string>{"a"});
}

} // namespace
