/*
 * Runs small assembled programs on the machine and checks what the arithmetic, comparison,
 * conversion and reference operators leave behind. A case is code that pushes one value; RunCases
 * strings its cases into one main, stores each value into the global of the same index and
 * compares the globals after the run. Float results go through int globals as bit patterns, so
 * even the sign of a zero counts. The one NaN result has a program of its own.
 */
#include "tests/vm/tarnvm/MachineFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vmtest::CMachine;
using vmtest::Cp932;
using vmtest::Bits;
using vmtest::FloatPush;
using vmtest::Program;

// One expression whose value the program stores into a global of its own.
struct SCase {
    // Must leave exactly one value, because it is placed between the page and index pushed for
    // ASSIGN and the POP that drops the assigned value.
    std::string code;     // pushes the value
    std::int32_t expected;
};

// The trailing space lets pieces be joined with + and still be separate words to the assembler.
std::string Int(std::int32_t value)
{
    return "PUSH " + std::to_string(value) + " ";
}

// Runs every case in one program and checks each global against its case.
void RunCases(const std::vector<SCase>& cases)
{
    std::string code = "main:\n";
    std::string globals = "globals {";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Case 2 becomes "PUSHGLOBALPAGE PUSH 2 <code> ASSIGN POP": the target lies below the
        // value, and the stack is level again before the next case.
        code += "PUSHGLOBALPAGE PUSH " + std::to_string(i) + " " + cases[i].code + " ASSIGN POP\n";
        globals += " int g" + std::to_string(i) + ",";
    }
    code += "RETURN\n";
    globals += " }";
    CMachine machine(Program(code, "", globals));
    machine.Run();
    // The notice that main has ended must be the only report, so an operator that stops the
    // machine fails here and not just through globals left unset.
    EXPECT_EQ(machine.Reports(), std::vector<std::string>{Cp932("main関数の処理が終わりました")});
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(machine.Global(static_cast<int>(i)), cases[i].expected) << cases[i].code;
}

const float kNaN = std::bit_cast<float>(0x7FC00000u);

// Division truncates, so -7 / 2 is -3, and the remainder takes the sign of the dividend: 7 MOD -2
// is 1, -7 MOD 2 is -1. A zero divisor gives 0 for both. Shifts use the low five bits of the
// count: 32 acts as 0, 33 as 1 and -1 as 31, so 16 RSHIFT 33 is 8.
TEST(Operators, IntegerArithmeticWrapsAndNeverTraps)
{
    RunCases({
        {Int(INT_MAX) + Int(1) + "PLUS", INT_MIN},
        {Int(INT_MIN) + Int(1) + "MINUS", INT_MAX},
        {Int(65536) + Int(65536) + "MUL", 0},
        {Int(-3) + Int(7) + "MUL", -21},
        {Int(7) + Int(-2) + "DIV", -3},
        {Int(-7) + Int(2) + "DIV", -3},
        {Int(7) + Int(0) + "DIV", 0},
        {Int(INT_MIN) + Int(-1) + "DIV", INT_MIN},
        {Int(7) + Int(-2) + "MOD", 1},
        {Int(-7) + Int(2) + "MOD", -1},
        {Int(7) + Int(0) + "MOD", 0},
        {Int(INT_MIN) + Int(-1) + "MOD", 0},
        {Int(12) + Int(10) + "AND", 8},
        {Int(12) + Int(10) + "OR", 14},
        {Int(12) + Int(10) + "XOR", 6},
        {Int(1) + Int(32) + "LSHIFT", 1},
        {Int(1) + Int(31) + "LSHIFT", INT_MIN},
        {Int(3) + Int(-1) + "LSHIFT", INT_MIN},
        {Int(-1) + Int(5) + "RSHIFT", -1},
        {Int(-8) + Int(1) + "RSHIFT", -4},
        {Int(16) + Int(33) + "RSHIFT", 8},
        {Int(INT_MIN) + "NEG", INT_MIN},
        {Int(5) + "NEG", -5},
        {Int(5) + "NOT", 0},
        {Int(0) + "NOT", 1},
        {Int(0) + "BITNOT", -1},
        {Int(-1) + "INT_TO_BOOL", 1},
        {Int(0) + "INT_TO_BOOL", 0},
    });
}

// The last case rules out comparing by the sign of a difference: INT_MIN - INT_MAX wraps to 1,
// which would make the smaller number look greater.
TEST(Operators, IntegerComparisonsGiveZeroOrOne)
{
    RunCases({
        {Int(-1) + Int(0) + "LT", 1},   {Int(0) + Int(0) + "LT", 0},    {Int(1) + Int(0) + "GT", 1},
        {Int(0) + Int(0) + "GT", 0},    {Int(0) + Int(0) + "LTE", 1},   {Int(1) + Int(0) + "LTE", 0},
        {Int(0) + Int(0) + "GTE", 1},   {Int(-1) + Int(0) + "GTE", 0},  {Int(1) + Int(2) + "NOTE", 1},
        {Int(2) + Int(2) + "NOTE", 0},  {Int(2) + Int(2) + "EQUALE", 1}, {Int(1) + Int(2) + "EQUALE", 0},
        {Int(INT_MIN) + Int(INT_MAX) + "LT", 1},
    });
}

// At 16777216 floats are two apart, so adding 1 changes nothing; a sum kept in double would show.
// Negating 0 must give -0, which 0 - x does not. NaN and values outside the int range convert to
// INT_MIN, the same answer that -2147483648 gives rightly.
TEST(Operators, FloatArithmeticIsSinglePrecisionAndDividesByZeroToZero)
{
    RunCases({
        {FloatPush(1.5f) + FloatPush(2.25f) + "F_PLUS", Bits(3.75f)},
        {FloatPush(1.5f) + FloatPush(2.25f) + "F_MINUS", Bits(-0.75f)},
        {FloatPush(1.5f) + FloatPush(-4.0f) + "F_MUL", Bits(-6.0f)},
        {FloatPush(7.0f) + FloatPush(2.0f) + "F_DIV", Bits(3.5f)},
        {FloatPush(1.0f) + FloatPush(3.0f) + "F_DIV", Bits(1.0f / 3.0f)},
        {FloatPush(1.0f) + FloatPush(-0.0f) + "F_DIV", Bits(0.0f)},
        {FloatPush(0.0f) + FloatPush(0.0f) + "F_DIV", Bits(0.0f)},
        {FloatPush(16777216.0f) + FloatPush(1.0f) + "F_PLUS", Bits(16777216.0f)},
        {FloatPush(0.0f) + "F_NEG", Bits(-0.0f)},
        {FloatPush(2.5f) + "F_NEG", Bits(-2.5f)},
        {FloatPush(2.75f) + "FLOAT_TO_INT", 2},
        {FloatPush(-2.75f) + "FLOAT_TO_INT", -2},
        {FloatPush(kNaN) + "FLOAT_TO_INT", INT_MIN},
        {FloatPush(3e9f) + "FLOAT_TO_INT", INT_MIN},
        {FloatPush(-3e9f) + "FLOAT_TO_INT", INT_MIN},
        {FloatPush(-2147483648.0f) + "FLOAT_TO_INT", INT_MIN},
        {Int(16777217) + "INT_TO_FLOAT", Bits(16777216.0f)},
        {Int(-3) + "INT_TO_FLOAT", Bits(-3.0f)},
    });
}

// 0 and -0 are equal here although their bits differ, so the operators have to compare floats and
// not raw slots.
TEST(Operators, FloatComparisonsAreFalseWithANaNExceptNotEqual)
{
    RunCases({
        {FloatPush(kNaN) + FloatPush(kNaN) + "F_EQUALE", 0}, {FloatPush(kNaN) + FloatPush(kNaN) + "F_NOTE", 1},
        {FloatPush(kNaN) + FloatPush(1.0f) + "F_LT", 0},     {FloatPush(1.0f) + FloatPush(kNaN) + "F_GT", 0},
        {FloatPush(kNaN) + FloatPush(1.0f) + "F_LTE", 0},    {FloatPush(1.0f) + FloatPush(kNaN) + "F_GTE", 0},
        {FloatPush(1.0f) + FloatPush(2.0f) + "F_LT", 1},     {FloatPush(2.0f) + FloatPush(1.0f) + "F_GT", 1},
        {FloatPush(2.0f) + FloatPush(2.0f) + "F_LTE", 1},    {FloatPush(2.0f) + FloatPush(2.0f) + "F_GTE", 1},
        {FloatPush(0.0f) + FloatPush(-0.0f) + "F_EQUALE", 1}, {FloatPush(1.0f) + FloatPush(2.0f) + "F_NOTE", 1},
    });
}

// A zero check that is also true for NaN, such as "neither below nor above 0", would answer 0
// here. The result is tested with isnan because its exact bits are not fixed.
TEST(Operators, NaNDivisorIsNotZero)
{
    CMachine machine(Program("main: PUSHGLOBALPAGE PUSH 0 " + FloatPush(1.0f) + FloatPush(kNaN) + "F_DIV ASSIGN POP RETURN", "",
                             "globals { float f }"));
    machine.Run();
    EXPECT_TRUE(std::isnan(machine.GlobalFloat(0)));
}

// A reference is two values, page and then index, so a case pushes four. With page -1 on both
// sides the indices 0 and 5 do not matter; with page 3 on both sides, 0 and 1 make the references
// differ.
TEST(Operators, ReferencesCompareByPageAndByIndexUnlessBothHaveNoPage)
{
    RunCases({
        {Int(-1) + Int(0) + Int(-1) + Int(5) + "R_EQUALE", 1},
        {Int(-1) + Int(0) + Int(-1) + Int(5) + "R_NOTE", 0},
        {Int(3) + Int(0) + Int(3) + Int(1) + "R_EQUALE", 0},
        {Int(3) + Int(0) + Int(3) + Int(1) + "R_NOTE", 1},
        {Int(3) + Int(1) + Int(3) + Int(1) + "R_EQUALE", 1},
        {Int(3) + Int(1) + Int(4) + Int(1) + "R_EQUALE", 0},
    });
}

} // namespace
