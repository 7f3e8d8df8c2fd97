/*
 * Calls the maths library by function number and compares typed results with tables of expected
 * values. Arguments are wrapped by small helpers, go through MathDispatch, and come back through
 * IntOf or FloatOf, which check the result type before giving the value. The random generator test
 * is the exception to the independent table rows: its generators keep their state between calls,
 * so its order matters.
 */
#include "vm/tarnvm/MathLibrary.h"

#include "foundation/math/RandomGenerators.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using tarnvm::CHLLArg;
using tarnvm::CHLLValue;

// Type 10 marks an integer and 11 a float, in arguments and in results alike.
CHLLArg Int(std::int32_t v)
{
    return CHLLArg{10, v, 0, 0};
}

CHLLArg Float(float v)
{
    return CHLLArg{11, std::bit_cast<std::int32_t>(v), 0, 0};
}

CHLLValue Call(unsigned function, std::vector<CHLLArg> arguments = {})
{
    CHLLValue result;
    tarnvm::MathDispatch(&result, function, &arguments);
    return result;
}

// A wrong type is recorded as a failure but doesn't stop the test, so the bits are still returned
// and compared.
float FloatOf(const CHLLValue& value)
{
    EXPECT_EQ(value.type, 11);
    return std::bit_cast<float>(value.value);
}

std::int32_t IntOf(const CHLLValue& value)
{
    EXPECT_EQ(value.type, 10);
    return value.value;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathLibrary, IntFunctions)
{
    struct SCase {
        unsigned function;
        std::vector<CHLLArg> arguments;
        std::int32_t expected;
    };
    // Function 7 returns INT_MIN unchanged, because its positive counterpart doesn't fit in 32
    // bits. Function 11 rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. With
    // -3.9, function 7 first cuts the argument to -3 and then gives 3. In the last row the missing
    // second argument counts as 0, and the smaller of 4 and 0 is 0.
    const std::vector<SCase> cases = {
        {7, {Int(-5)}, 5},
        {7, {Int(INT_MIN)}, INT_MIN},
        {9, {Float(1.2f)}, 2},
        {9, {Float(-1.2f)}, -1},
        {10, {Float(-1.2f)}, -2},
        {11, {Float(2.5f)}, 3},
        {11, {Float(-2.5f)}, -3},
        {11, {Float(kNaN)}, INT_MIN},
        {10, {Int(7)}, 7},                 // a float argument takes an int
        {7, {Float(-3.9f)}, 3},            // an int argument a float, truncated
        {25, {Int(4), Int(-2)}, -2},
        {27, {Int(4), Int(9), Int(3)}, 3},
        {29, {Int(4), Int(9), Int(3), Int(-8)}, -8},
        {31, {Int(4), Int(-2)}, 4},
        {33, {Int(4), Int(9), Int(3)}, 9},
        {35, {Int(4), Int(9), Int(3), Int(12)}, 12},
        {37, {Int(5), Int(10), Int(3)}, 10}, // crossed bounds: the lower one wins
        {37, {Int(5), Int(1), Int(3)}, 3},
        {37, {Int(2), Int(1), Int(3)}, 2},
        {25, {Int(4)}, 0},                   // a missing argument reads as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntOf(Call(c.function, c.arguments)), c.expected) << "function " << c.function;
}

TEST(MathLibrary, FloatFunctions)
{
    struct SCase {
        unsigned function;
        std::vector<CHLLArg> arguments;
        float expected;
    };
    // A NaN loses against a number in the minimum and maximum functions, whichever side it is on.
    // Function 38 gives the upper bound for a NaN: the results fit a minimum with 3 followed by a
    // maximum with 1. That order also explains the crossed bounds, where 5 is cut to 3 and then
    // raised to 10. Function 3 returns radians, so 1.0 gives half of pi.
    const std::vector<SCase> cases = {
        {1, {Float(90.0f)}, 1.0f},
        {3, {Float(1.0f)}, 1.5707964f},
        {6, {Float(1.0f), Float(-1.0f)}, 2.3561945f},
        {8, {Float(-2.5f)}, 2.5f},
        {12, {Float(2.0f), Float(10.0f)}, 1024.0f},
        {13, {Float(2.25f)}, 1.5f},
        {15, {Float(1000.0f)}, 3.0f},
        {26, {Float(kNaN), Float(2.0f)}, 2.0f},
        {26, {Float(2.0f), Float(kNaN)}, 2.0f},
        {26, {Float(3.0f), Float(-1.0f)}, -1.0f},
        {28, {Float(3.0f), Float(kNaN), Float(1.0f)}, 1.0f},
        {30, {Float(kNaN), Float(kNaN), Float(5.0f), Float(4.0f)}, 4.0f},
        {32, {Float(kNaN), Float(2.0f)}, 2.0f},
        {32, {Float(2.0f), Float(kNaN)}, 2.0f},
        {34, {Float(3.0f), Float(kNaN), Float(1.0f)}, 3.0f},
        {36, {Float(1.0f), Float(kNaN), Float(5.0f), Float(4.0f)}, 5.0f},
        {38, {Float(5.0f), Float(1.0f), Float(3.0f)}, 3.0f},
        {38, {Float(5.0f), Float(10.0f), Float(3.0f)}, 10.0f},
        {38, {Float(kNaN), Float(1.0f), Float(3.0f)}, 3.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FloatOf(Call(c.function, c.arguments)), c.expected) << "function " << c.function;

    // Degrees, not radians.
    EXPECT_NEAR(FloatOf(Call(0, {Float(90.0f)})), 0.0f, 1e-6f);
    // Checked with a tolerance because the degrees pass through an inexact value of pi.
    EXPECT_NEAR(FloatOf(Call(2, {Float(45.0f)})), 1.0f, 1e-6f);
    // Equal arguments give the first: -0.0 stays.
    EXPECT_TRUE(std::signbit(FloatOf(Call(26, {Float(-0.0f), Float(0.0f)}))));
    // The sign bit is tested because -0.0 and 0.0 compare as equal.
    EXPECT_TRUE(std::signbit(FloatOf(Call(32, {Float(-0.0f), Float(0.0f)}))));
}

TEST(MathLibrary, RandomGenerators)
{
    // The generators must exist before any of the calls below, and the unseeded results can only
    // be seen before functions 16 and 20 set a seed.
    ASSERT_TRUE(math::CreateRandomGenerators());
    EXPECT_EQ(IntOf(Call(18)), 0) << "an unseeded lagged-XOR generator gives 0";
    EXPECT_EQ(FloatOf(Call(19)), 0.0f);
    // 3499211612 is the first output of a 32-bit Mersenne Twister seeded with 5489. Dropping its
    // lowest bit gives 1749605806, which fits a non-negative integer.
    EXPECT_EQ(IntOf(Call(22)), static_cast<std::int32_t>(3499211612u >> 1)) << "seeds itself with 5489";

    EXPECT_EQ(Call(20, {Int(5489)}).type, 0);
    // Seeding starts the sequence again, so the first output returns, now divided by 2 to the
    // 32nd: about 0.8147.
    EXPECT_FLOAT_EQ(FloatOf(Call(23)), 3499211612.0f / 4294967296.0f);
    EXPECT_EQ(Call(16, {Int(1)}).type, 0);
    const std::int32_t first = IntOf(Call(18));
    EXPECT_EQ(Call(16, {Int(1)}).type, 0);
    EXPECT_EQ(IntOf(Call(18)), first) << "the same seed, the same sequence";
    EXPECT_GE(first, 0);
    // Functions 17 and 21 take no seed, so the number drawn after them can only be checked for its
    // range.
    EXPECT_EQ(Call(17).type, 0);
    EXPECT_EQ(Call(21).type, 0);
    const float drawn = FloatOf(Call(24));
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 1.0f);
}

TEST(MathLibrary, UnknownFunctionIsInvalid)
{
    // Type -1 marks an unknown function, unlike type 0, which the seeding calls above return for
    // having no result.
    EXPECT_EQ(Call(39, {Int(1)}).type, -1);
    EXPECT_EQ(Call(1000).type, -1);
}

} // namespace
