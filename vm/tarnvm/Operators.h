#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// The value semantics of the machine's operators, shared by the operator
// instructions and the compound assignments. Ints are 32-bit two's
// complement and wrap; nothing here is undefined for any operand: division
// by zero gives 0, INT_MIN / -1 wraps to INT_MIN with remainder 0, shift
// counts are taken modulo 32, and right shifts copy the sign.
namespace tarnvm::ops {

using Word = std::int32_t;

constexpr Word Wrap(std::uint32_t value) { return static_cast<Word>(value); }
constexpr std::uint32_t Bits(Word value) { return static_cast<std::uint32_t>(value); }

constexpr Word Neg(Word a) { return Wrap(0u - Bits(a)); }
constexpr Word Not(Word a) { return a == 0; }
constexpr Word BitNot(Word a) { return ~a; }
constexpr Word IntToBool(Word a) { return a != 0; }

constexpr Word Plus(Word a, Word b) { return Wrap(Bits(a) + Bits(b)); }
constexpr Word Minus(Word a, Word b) { return Wrap(Bits(a) - Bits(b)); }
constexpr Word Mul(Word a, Word b) { return Wrap(Bits(a) * Bits(b)); }
constexpr Word Div(Word a, Word b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return Neg(a);
    return a / b;
}
constexpr Word Mod(Word a, Word b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}
// Plain assignment, as a compound operator.
constexpr Word Second(Word, Word b) { return b; }
constexpr Word And(Word a, Word b) { return a & b; }
constexpr Word Or(Word a, Word b) { return a | b; }
constexpr Word Xor(Word a, Word b) { return a ^ b; }
constexpr Word LShift(Word a, Word b) { return Wrap(Bits(a) << (Bits(b) & 31u)); }
constexpr Word RShift(Word a, Word b) { return a >> (Bits(b) & 31u); }

constexpr Word Lt(Word a, Word b) { return a < b; }
constexpr Word Gt(Word a, Word b) { return a > b; }
constexpr Word Lte(Word a, Word b) { return a <= b; }
constexpr Word Gte(Word a, Word b) { return a >= b; }
constexpr Word NotEqual(Word a, Word b) { return a != b; }
constexpr Word Equal(Word a, Word b) { return a == b; }

// Floats live in words by their bit pattern.
constexpr float AsFloat(Word word) { return std::bit_cast<float>(word); }
constexpr Word FromFloat(float value) { return std::bit_cast<Word>(value); }

constexpr float FPlus(float x, float y) { return x + y; }
constexpr float FMinus(float x, float y) { return x - y; }
constexpr float FMul(float x, float y) { return x * y; }
// Either zero divides to 0.0; a NaN divisor is not zero and gives NaN.
constexpr float FDiv(float x, float y) { return y == 0.0f ? 0.0f : x / y; }
// Flips the sign bit only, so 0.0 becomes -0.0 and a NaN stays a NaN.
constexpr Word FNeg(Word x) { return Wrap(Bits(x) ^ 0x80000000u); }

// The ordered comparisons are false with a NaN; "not equal" is true.
constexpr Word FLt(float x, float y) { return x < y; }
constexpr Word FGt(float x, float y) { return x > y; }
constexpr Word FLte(float x, float y) { return x <= y; }
constexpr Word FGte(float x, float y) { return x >= y; }
constexpr Word FNotEqual(float x, float y) { return !(x == y); }
constexpr Word FEqual(float x, float y) { return x == y; }

// Toward zero; a NaN or a value outside the int range has no int and gives
// INT_MIN, the "integer indefinite" that the hardware conversion gives.
constexpr Word FloatToInt(float x)
{
    if (x >= -2147483648.0f && x < 2147483648.0f)
        return static_cast<Word>(x);
    return std::numeric_limits<Word>::min();
}
constexpr float IntToFloat(Word a) { return static_cast<float>(a); }

} // namespace tarnvm::ops
