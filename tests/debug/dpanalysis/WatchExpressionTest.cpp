// Watch expressions: how texts parse, what the operators give, and what
// breakpoint conditions make of invalid values.
#include "debug/dpanalysis/TokenAnalyser.h"
#include "debug/dpanalysis/ValueText.h"
#include "tests/debug/dpanalysis/WatchMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dpanalysis;

// Null can't be mistaken for a shown text, since even an invalid value is shown as "?". It keeps a
// text that does not parse apart from one that parses and has no value.
constexpr const char* kFails = nullptr;

struct SCase {
    // A std::string rather than a plain pointer, so that a row can hold a zero byte in the middle
    // of its text.
    std::string text;
    const char* shown; // the value text, or kFails when the text does not parse
};

// Each text parsed whole and evaluated; the value as the debugger shows it.
void Check(const std::vector<SCase>& cases, CDebugVM* context)
{
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.text);
        CTokenAnalyser analyser;
        const bool parsed = analyser.Parse(row.text);
        // A mismatch ends Check at this row, because there may be no root to evaluate; the
        // remaining rows are then not run. The comparison with kFails is one of pointers.
        ASSERT_EQ(parsed, row.shown != kFails);
        if (parsed) {
            EXPECT_EQ(ValueText(analyser.Root()->Evaluate(context)), row.shown);
        }
    }
}

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Stopped in the method: a = 3 (local), b = 12 (member), c = 21 (global).
TEST(WatchExpression, ParsesByPriorityAndLiteralForm)
{
    // With a = 3, b = 12 and c = 21, c + b * a is 21 + 36 = 57, and c - b - a runs from the left:
    // 9 - 3 = 6. Casts bind tighter than +, so int 2.5 + 0.75 is 2 + 0.75. Index and member access
    // come before a leading minus. Integer literals wrap in 32 bits: 4294967297 is 2^32 + 1 and
    // gives 1. A two-byte character literal has its first byte on top: 0x88 * 256 + 0x9F = 34975.
    // An open bracket may be left unclosed at the end, but not empty.
    const std::vector<SCase> cases = {
        {"c + b * a", "57"},
        {"c - b - a", "6"},
        {"1 ? 0 : 1 ? 2 : 3", "3"}, // (1 ? 0 : 1) ? 2 : 3
        {"-ints[1]", "-4"},
        {"int 2.5 + 0.75", "2.750000"},
        {"-holder.b", "-12"},
        {"holder.inner.deep * 2", "16"},
        {"grid[1][2] + 1", "1"},
        {"a!=b", kFails}, // the variable "a!" and a lone "="
        {"a != b", "true"},
        {"a !== b", "?"},
        {"0x1", kFails},
        {"0x1 + a", "4"},
        {"0x10", "16"},
        {"0XfF", "255"},
        {"0b101", "5"},
        {"0b + 1", "1"},
        {"0x + 1", kFails},
        {"0b12", kFails},
        {"4294967297", "1"},
        {"0xFFFFFFFF", "-1"},
        {"\"ab\"==s", "true"},
        {"\"a\\\"b\\\\\\t\\q\"", "\"a\"b\\\t\\q\""},
        {"\"ab", kFails},
        {"1.25", "1.250000"},
        {"1.", "1.000000"},
        {"1.5x", kFails},
        {"12ab", kFails},
        {"(a + b", "15"},
        {"()", kFails},
        {"a[]", kFails},
        {"'\\n'", "10"},
        {"'\\q'", kFails},
        {"'A' + 1", "66"},
        {"'\x88\x9f'", "34975"},
        {"'ab'", kFails},
        {"a b", kFails},
        {"a = b", kFails},
        {"true && !false", "true"},
        {"NULL", "?"},
        // Bytes, not characters: a second byte that is a backslash starts an
        // escape, one followed by a quote leaves the quote to end the text.
        {"\"\x95\\n\"", "\"\x95\n\""},
        {"\"\x81\" + \"a\"", "\"\x81" "a\""},
        {"\t c \r\n", "21"},
        {std::string("c \0+ 1", 6), kFails},
    };
    dpanalysistest::CWatchMachine machine;
    int stops = 0;
    machine.Run([&](CDebugVM& context, int mark) {
        // The expected values belong to the method. In main a and b are the globals 1 and 11, and
        // the first row would give 32 instead of 57.
        if (mark == 1)
            Check(cases, &context);
        ++stops;
    });
    EXPECT_EQ(stops, 2);
}

TEST(WatchExpression, NestingDeeperThan256LevelsDoesNotParse)
{
    // The limit applies to brackets, prefix operators, conditionals, index brackets and long
    // chains of binary operators alike. 256 brackets pass and 257 do not. The 256 minus signs
    // cancel in pairs and leave 1, and 255 additions to 1 make 256.
    const std::vector<SCase> cases = {
        {Repeat("(", 256) + "1" + Repeat(")", 256), "1"},
        {Repeat("(", 257) + "1" + Repeat(")", 257), kFails},
        {Repeat("(", 100000), kFails},
        {Repeat("-", 256) + "1", "1"},
        {Repeat("~", 257) + "1", kFails},
        {Repeat("1 ? ", 300) + "1", kFails},
        {"1" + Repeat(" + 1", 255), "256"},
        {"1" + Repeat(" + 1", 100000), kFails},
        {Repeat("a[", 300), kFails},
    };
    // Literals need no machine, so the context may be null.
    Check(cases, nullptr);
}

TEST(WatchExpression, OperatorsOnValues)
{
    // Shift counts use their low five bits: 33 becomes 1, so 1 << 33 is 2, and -1 becomes 31,
    // which sets only the sign bit. Division cuts toward zero and the remainder takes the sign of
    // the left side. With a string on the left, % fills one placeholder at a time: "%s-%d" % "x"
    // gives "x-%d", and % 7 then gives "x-7". Strings compare as unsigned bytes, so 0xE0 (224) is
    // above "a" (97). An unfinished "1 +" parses but has no value.
    const std::vector<SCase> cases = {
        {"1 + 2.5", "3.500000"},
        {"true + 1", "2"},
        {"\"a\" + \"b\"", "\"ab\""},
        {"\"a\" + 1", "?"},
        {"7 / 2", "3"},
        {"-7 / 2", "-3"},
        {"-7 % 2", "-1"},
        {"7.5 % 2", "?"},
        {"1 << 33", "2"},
        {"1 << -1", "-2147483648"}, // the count is taken modulo 32 as a bit mask
        {"-8 >> 1", "-4"},
        {"2147483647 + 1", "-2147483648"},
        {"-2147483648 * -1", "-2147483648"},
        {"6 & 3 | 8 ^ 1", "11"},
        {"~0", "-1"},
        {"float true", "?"},
        {"float 2", "2.000000"},
        {"int 2.9", "2"},
        {"int -2.9", "-2"},
        {"int 3000000000.0", "-1294967296"}, // the whole part wraps in 32 bits
        {"int (2000000000.0 * 2)", "-2147483648"},
        {"int (1.0 / 0.0)", "-2147483648"},
        {"int (0.0 / 0.0)", "-2147483648"},
        {"int \"12\"", "?"},
        {"bool 2", "true"},
        {"bool 1.5", "?"},
        {"string 1.5", "\"1.500000\""},
        {"string true", "\"true\""},
        {"\"%d\" % 5", "\"5\""},
        {"\"%s-%d\" % \"x\" % 7", "\"x-7\""},
        {"\"%.2f\" % 0.5", "\"0.50\""},
        {"5 % \"x\"", "?"},
        {"\"b\" > \"ab\"", "true"},
        {"\"ab\" < \"abc\"", "true"},
        {"\"\xe0\" > \"a\"", "true"},
        {"1.5 == 1.5", "true"},
        {"2 >= 2.5", "false"},
        {"0.5 && 2", "true"},
        {"0 || 0.0", "false"},
        {"!0.0", "true"},
        {"-1.5", "-1.500000"},
        {"+\"a\"", "?"},
        {"1 ? 2.5 : 3", "2.500000"},
        {"\"x\" ? 1 : 2", "?"},
        {"1 +", "?"},
        {"1 ? 2", "?"},
        {"unknown", "?"},
    };
    Check(cases, nullptr);
}

// No int result exists for these: they are invalid, shown as "?", and a
// condition on them does not hold.
TEST(WatchExpression, DivisionWithoutAnIntResultIsInvalid)
{
    // The smallest int divided by -1 would be 2147483648, one more than an int can hold, and the
    // x86 divide instruction traps on it as it does on zero. The literal 2147483648 wraps to that
    // same smallest int, so the remainder row meets the same case. The last row shows that an
    // invalid operand makes the comparison invalid too, not false or true.
    for (const char* text : {"1 / 0", "1 % 0", "-2147483648 / -1", "2147483648 % -1", "(1 / 0) == 0"}) {
        SCOPED_TRACE(text);
        CTokenAnalyser analyser;
        ASSERT_TRUE(analyser.Parse(text));
        // Preset so that a failed evaluation can be seen to leave the caller's text untouched.
        std::string shown = "unchanged";
        EXPECT_FALSE(analyser.EvaluateToText(nullptr, shown));
        EXPECT_EQ(shown, "unchanged");
        EXPECT_EQ(ValueText(analyser.Root()->Evaluate(nullptr)), "?");
        EXPECT_FALSE(analyser.EvaluateToBool(nullptr));
    }
}

TEST(WatchExpression, ConditionTruth)
{
    struct SCondition {
        const char* text;
        bool holds;
    };
    // Numbers hold when they are not zero, without being cut to an int first: 0.25 holds although
    // its whole part is 0. A name that can't be resolved parses, yet the condition does not hold.
    for (const SCondition& row : std::vector<SCondition>{
             {"1", true}, {"0", false}, {"0.0", false}, {"0.25", true}, {"\"\"", true}, {"false", false},
             {"unknown", false}}) {
        SCOPED_TRACE(row.text);
        CTokenAnalyser analyser;
        ASSERT_TRUE(analyser.Parse(row.text));
        EXPECT_EQ(analyser.EvaluateToBool(nullptr), row.holds);
    }
    // After a failed parse the analyser has no root, and both evaluating calls must answer false
    // instead of following a null pointer.
    CTokenAnalyser empty;
    EXPECT_FALSE(empty.Parse(""));
    EXPECT_FALSE(empty.EvaluateToBool(nullptr));
    std::string text;
    EXPECT_FALSE(empty.EvaluateToText(nullptr, text));
    // The a is readable before the parse fails at b; no partly built tree may be left as the root.
    EXPECT_FALSE(empty.Parse("a b"));
    EXPECT_EQ(empty.Root(), nullptr);
}

// A branch that counts its evaluations.
class CCountingToken final : public CValueToken {
public:
    // Keeps a reference to the caller's counter, so the counter has to outlive the token tree. In
    // the test below the counters are declared before the root and are therefore destroyed after
    // it.
    explicit CCountingToken(int& count) : m_count(count) {}
    CTokenResult Evaluate(CDebugVM*) const override
    {
        // Allowed in a const method because the reference itself does not change, only the int it
        // refers to. The new count is also the result, so a first evaluation gives 1.
        ++m_count;
        return CTokenResult::MakeInt(m_count);
    }

private:
    int& m_count;
};

TEST(WatchExpression, ConditionalEvaluatesOnlyTheChosenBranch)
{
    for (const bool condition : {true, false}) {
        int thenCount = 0, elseCount = 0;
        TokenPtr root = std::make_unique<CValueLiteralToken<bool>>(condition);
        // Builds the tree by hand in the order a parser meets the parts: the condition, then the
        // conditional with its first branch, then the other branch. Combine takes ownership of
        // both sides and returns the new root, or null if they don't fit together, hence the check
        // after each step.
        root = IToken::Combine(std::move(root),
                               std::make_unique<CConditionalToken>(std::make_unique<CCountingToken>(thenCount)));
        ASSERT_NE(root, nullptr);
        root = IToken::Combine(std::move(root), std::make_unique<CCountingToken>(elseCount));
        ASSERT_NE(root, nullptr);
        // Either branch would return 1 on its first evaluation, so only the two counters tell
        // which one ran and that the other was left alone.
        EXPECT_EQ(root->Evaluate(nullptr).intValue, 1);
        EXPECT_EQ(thenCount, condition ? 1 : 0);
        EXPECT_EQ(elseCount, condition ? 0 : 1);
    }
}

// Stopped in "outer"'s method: rh is a ref struct parameter without a page,
// text a ref string on s.
TEST(WatchExpression, ReferenceCompares)
{
    // These operators compare what is referred to, not the values. text and s lead to the same
    // string page, and ri and g to the same slot. Two references without a page are equal to each
    // other and to NULL. A plain string against NULL, or an int reference against a string
    // reference, has no answer and is invalid.
    const std::vector<SCase> cases = {
        {"rh === NULL", "true"},
        {"rh !== NULL", "false"},
        {"nothing === rh", "true"},
        {"text === NULL", "false"},
        {"text === text", "true"},
        {"text === s", "true"},
        {"ri === ri", "true"},
        {"ri === g", "true"}, // ri refers to g's slot
        {"s === NULL", "?"},
        {"ri === text", "?"},
    };
    dpanalysistest::CWatchMachine machine;
    machine.Run([&](CDebugVM& context, int mark) {
        if (mark == 1)
            Check(cases, &context);
    });
}

} // namespace
