// The operators of watch expressions on their values.
#include "debug/dpanalysis/TokenResult.h"

#include "vm/tarnvm/SModFormatter.h"

namespace dpanalysis {

namespace {

using Result = CTokenResult;

// Signed overflow is undefined in C++, so the int operators below compute on unsigned values,
// which wrap modulo 2^32; -1 becomes 4294967295 here.
std::uint32_t U(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

// Takes the wrapped bits back to a signed value: 0x80000000 becomes INT32_MIN.
std::int32_t S(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

enum class ENumeric { None, Int, Float };

// Which arithmetic two operands share: float when one is a float and the
// other a number, int when both are ints, enums or bools.
ENumeric Numeric(const Result& a, const Result& b)
{
    if (!a.valid || !b.valid)
        return ENumeric::None;
    const bool aNumber = a.IsIntLikeOrBool() || a.IsFloat();
    const bool bNumber = b.IsIntLikeOrBool() || b.IsFloat();
    // Tested before the int case, so an int or a bool beside a float is calculated as a float. A
    // string on either side reaches None.
    if ((a.IsFloat() && bNumber) || (b.IsFloat() && aNumber))
        return ENumeric::Float;
    if (a.IsIntLikeOrBool() && b.IsIntLikeOrBool())
        return ENumeric::Int;
    return ENumeric::None;
}

bool BothIntegral(const Result& a, const Result& b)
{
    return a.valid && b.valid && a.IsIntLikeOrBool() && b.IsIntLikeOrBool();
}

// intOp returns a whole Result, so that an operator can refuse its operands as Divide does, while
// floatOp returns a bare float that is wrapped here.
template <class IntOp, class FloatOp>
Result Arithmetic(const Result& a, const Result& b, IntOp intOp, FloatOp floatOp)
{
    switch (Numeric(a, b)) {
    case ENumeric::Int:
        return intOp(a.GetInt(), b.GetInt());
    case ENumeric::Float:
        return Result::MakeFloat(floatOp(a.GetFloat(), b.GetFloat()));
    default:
        return Result::Invalid();
    }
}

// -1: a < b, 0 equal, 1 a > b; false when the two cannot be compared.
bool Compare(const Result& a, const Result& b, int& order)
{
    // Strings go first because Numeric gives None for them. A string against a number falls
    // through to that None and cannot be compared.
    if (a.valid && b.valid && a.IsString() && b.IsString()) {
        const int compared = a.stringValue.compare(b.stringValue);
        order = compared < 0 ? -1 : compared > 0 ? 1 : 0;
        return true;
    }
    switch (Numeric(a, b)) {
    case ENumeric::Int: {
        const std::int32_t x = a.GetInt(), y = b.GetInt();
        order = x < y ? -1 : x > y ? 1 : 0;
        return true;
    }
    case ENumeric::Float: {
        // Order 2 is a fourth outcome. The operators test for exact orders, so with a NaN the five
        // other comparisons give false and NotEqual gives true.
        const float x = a.GetFloat(), y = b.GetFloat();
        // Unordered (NaN) compares false both ways and unequal.
        order = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
        return true;
    }
    default:
        return false;
    }
}

// Operands that cannot be compared give Invalid, not false: a string against an int is Invalid for
// Equal and for NotEqual alike.
template <class Test>
Result Comparison(const Result& a, const Result& b, Test test)
{
    int order = 0;
    return Compare(a, b, order) ? Result::MakeBool(test(order)) : Result::Invalid();
}

// Division and remainder have no int result by zero or for the most
// negative int over -1.
bool Divisible(std::int32_t x, std::int32_t y)
{
    // INT32_MIN / -1 would be 2147483648, one more than an int holds, and C++ leaves the remainder
    // of that pair undefined too.
    return y != 0 && !(x == INT32_MIN && y == -1);
}

// The result is an int even when both operands are bools or enums; a float or a string on either
// side gives Invalid.
template <class Op>
Result Bitwise(const Result& a, const Result& b, Op op)
{
    return BothIntegral(a, b) ? Result::MakeInt(S(op(U(a.GetInt()), U(b.GetInt())))) : Result::Invalid();
}

// Both operands are already evaluated, so nothing is short-circuited: an invalid right side makes
// the result Invalid even when the left side alone would decide it.
template <class Op>
Result Logical(const Result& a, const Result& b, Op op)
{
    switch (Numeric(a, b)) {
    case ENumeric::Int:
        return Result::MakeBool(op(a.GetInt() != 0, b.GetInt() != 0));
    case ENumeric::Float:
        return Result::MakeBool(op(a.GetFloat() != 0.0f, b.GetFloat() != 0.0f));
    default:
        return Result::Invalid();
    }
}

// The variable code of a type, which the reference compare matches.
std::int32_t VariableCode(std::int32_t code)
{
    // Folds a "ref" code onto its plain one, as TypeNameText names them: 18 "ref int" onto 10
    // "int", 80 "ref array" onto 79 "array". Codes 82 and 89 have no entry and match only
    // themselves.
    switch (code) {
    case 18: return 10;
    case 19: return 11;
    case 20: return 12;
    case 21: return 13;
    case 51: return 47;
    case 67: return 63;
    case 80: return 79;
    case 93: return 92;
    default: return code;
    }
}

} // namespace

Result CTokenResult::Add(const Result& a, const Result& b)
{
    if (a.valid && b.valid && a.IsString() && b.IsString())
        return MakeString(a.stringValue + b.stringValue);
    // Ints wrap: 2147483647 + 1 gives -2147483648. A string with a number is Invalid, as no number
    // is turned into text here.
    return Arithmetic(
        a, b, [](std::int32_t x, std::int32_t y) { return MakeInt(S(U(x) + U(y))); },
        [](float x, float y) { return x + y; });
}

Result CTokenResult::Subtract(const Result& a, const Result& b)
{
    return Arithmetic(
        a, b, [](std::int32_t x, std::int32_t y) { return MakeInt(S(U(x) - U(y))); },
        [](float x, float y) { return x - y; });
}

Result CTokenResult::Multiply(const Result& a, const Result& b)
{
    return Arithmetic(
        a, b, [](std::int32_t x, std::int32_t y) { return MakeInt(S(U(x) * U(y))); },
        [](float x, float y) { return x * y; });
}

Result CTokenResult::Divide(const Result& a, const Result& b)
{
    // Int division cuts towards zero, -7 / 2 giving -3. Only ints are checked for a zero divisor;
    // a float division by zero follows the float rules and gives an infinity or NaN.
    return Arithmetic(
        a, b, [](std::int32_t x, std::int32_t y) { return Divisible(x, y) ? MakeInt(x / y) : Invalid(); },
        [](float x, float y) { return x / y; });
}

// The left operand picks one of two operations: an int gives the remainder, with the sign of the
// left side (-7 % 3 is -1), and a string is a format that takes the right operand as its one
// argument. A float on the left is Invalid.
Result CTokenResult::Modulus(const Result& a, const Result& b)
{
    if (!a.valid || !b.valid)
        return Invalid();
    if (a.IsIntLikeOrBool()) {
        if (!b.IsIntLikeOrBool())
            return Invalid();
        const std::int32_t x = a.GetInt(), y = b.GetInt();
        return Divisible(x, y) ? MakeInt(x % y) : Invalid();
    }
    if (!a.IsString())
        return Invalid();
    tarnvm::SSModArgument argument;
    // Enums and bools are formatted as their int value. This case sets no kind and relies on the
    // one a new argument starts with.
    if (b.IsIntLikeOrBool()) {
        argument.intValue = b.GetInt();
    } else if (b.IsFloat()) {
        argument.kind = tarnvm::SSModArgument::EKind::Float;
        argument.floatValue = b.floatValue;
    } else if (b.IsString()) {
        argument.kind = tarnvm::SSModArgument::EKind::String;
        argument.text = b.stringValue;
    } else {
        return Invalid();
    }
    return MakeString(tarnvm::FormatSMod(a.stringValue, argument));
}

Result CTokenResult::LeftShift(const Result& a, const Result& b)
{
    // Shifting 32 bits by 32 or more is undefined in C++, so only the low five bits of the count
    // are used: 33 shifts by 1, and -1 by 31.
    return Bitwise(a, b, [](std::uint32_t x, std::uint32_t y) { return x << (y & 31u); });
}

Result CTokenResult::RightShift(const Result& a, const Result& b)
{
    // The value goes back to signed for the shift so that the sign is kept: -8 >> 1 gives -4,
    // where an unsigned shift would give 2147483644.
    return Bitwise(a, b, [](std::uint32_t x, std::uint32_t y) { return U(S(x) >> (y & 31u)); });
}

Result CTokenResult::Less(const Result& a, const Result& b)
{
    return Comparison(a, b, [](int order) { return order == -1; });
}

Result CTokenResult::LessEqual(const Result& a, const Result& b)
{
    return Comparison(a, b, [](int order) { return order == -1 || order == 0; });
}

Result CTokenResult::Greater(const Result& a, const Result& b)
{
    return Comparison(a, b, [](int order) { return order == 1; });
}

Result CTokenResult::GreaterEqual(const Result& a, const Result& b)
{
    // The two orders are spelled out because order >= 0 would also accept the 2 that Compare gives
    // for NaN.
    return Comparison(a, b, [](int order) { return order == 1 || order == 0; });
}

Result CTokenResult::Equal(const Result& a, const Result& b)
{
    return Comparison(a, b, [](int order) { return order == 0; });
}

Result CTokenResult::NotEqual(const Result& a, const Result& b)
{
    return Comparison(a, b, [](int order) { return order != 0; });
}

Result CTokenResult::BitAnd(const Result& a, const Result& b)
{
    return Bitwise(a, b, [](std::uint32_t x, std::uint32_t y) { return x & y; });
}

// An exclusive or of two operands: 6 and 3 give 5. Inverting the bits of a single operand is done
// by Complement.
Result CTokenResult::BitNot(const Result& a, const Result& b)
{
    return Bitwise(a, b, [](std::uint32_t x, std::uint32_t y) { return x ^ y; });
}

Result CTokenResult::BitOr(const Result& a, const Result& b)
{
    return Bitwise(a, b, [](std::uint32_t x, std::uint32_t y) { return x | y; });
}

Result CTokenResult::LogicalAnd(const Result& a, const Result& b)
{
    return Logical(a, b, [](bool x, bool y) { return x && y; });
}

Result CTokenResult::LogicalOr(const Result& a, const Result& b)
{
    return Logical(a, b, [](bool x, bool y) { return x || y; });
}

Result CTokenResult::LogicalNot(const Result& a)
{
    if (!a.valid)
        return Invalid();
    // Negative zero equals 0.0f and gives true; NaN does not and gives false.
    if (a.IsFloat())
        return MakeBool(a.floatValue == 0.0f);
    return a.IsIntLikeOrBool() ? MakeBool(a.GetInt() == 0) : Invalid();
}

Result CTokenResult::Plus(const Result& a)
{
    if (!a.valid)
        return Invalid();
    if (a.IsFloat())
        return MakeFloat(a.floatValue);
    // Not a plain copy: a bool or an enum comes out as an int.
    return a.IsIntLikeOrBool() ? MakeInt(a.GetInt()) : Invalid();
}

Result CTokenResult::Negate(const Result& a)
{
    if (!a.valid)
        return Invalid();
    if (a.IsFloat())
        return MakeFloat(-a.floatValue);
    // Subtracting from an unsigned zero keeps INT32_MIN defined; it wraps back to itself.
    return a.IsIntLikeOrBool() ? MakeInt(S(0u - U(a.GetInt()))) : Invalid();
}

Result CTokenResult::Complement(const Result& a)
{
    return a.valid && a.IsIntLikeOrBool() ? MakeInt(S(~U(a.GetInt()))) : Invalid();
}

// The targets are the plain codes 10 int, 11 float, 12 string and 47 bool; other codes give
// Invalid. The accepted sources differ by target: a string converts only to a string, and a float
// does not convert to a bool.
Result CTokenResult::Cast(std::int32_t target, const Result& a)
{
    if (!a.valid)
        return Invalid();
    switch (target) {
    case 10:
        return a.IsIntLikeOrBool() || a.IsFloat() ? MakeInt(a.GetInt()) : Invalid();
    case 11:
        return a.IsIntLike() || a.IsFloat() ? MakeFloat(a.GetFloat()) : Invalid();
    case 12:
        return a.IsIntLikeOrBool() || a.IsFloat() || a.IsString() ? MakeString(a.ToText()) : Invalid();
    case 47:
        return a.IsIntLikeOrBool() ? MakeBool(a.GetInt() != 0) : Invalid();
    default:
        return Invalid();
    }
}

namespace {

// Compares whole type trees, folding "ref" codes at each level, so array<int> matches array<ref
// int>. The sizes are compared first, which keeps b.subTypes[i] within range in the loop.
bool SameType(const SValueType& a, const SValueType& b)
{
    if (VariableCode(a.code) != VariableCode(b.code) || a.name != b.name || a.subTypes.size() != b.subTypes.size())
        return false;
    for (std::size_t i = 0; i < a.subTypes.size(); ++i) {
        if (!SameType(a.subTypes[i], b.subTypes[i]))
            return false;
    }
    return true;
}

} // namespace

// The return value tells whether the two can be compared at all, and same holds the answer. It is
// written only on the paths that return true, so callers must not read it after false.
bool CTokenResult::SameReference(const Result& a, const Result& b, bool& same)
{
    if (!IsReferenceCode(a.type.code))
        return false;
    // A right side of code 35 has no type to match; the answer is just whether the left side is
    // invalid.
    if (b.type.code == 35) {
        same = !a.valid;
        return true;
    }
    if (!SameType(a.type, b.type))
        return false;
    if (!a.valid) {
        same = !b.valid;
        return true;
    }
    if (!b.valid)
        return false;
    // The page alone identifies most references. Once either side has a slot reference code the
    // slot counts too: page 5 slot 1 and page 5 slot 2 are different.
    same = a.page == b.page;
    if (IsSlotReferenceCode(a.type.code) || IsSlotReferenceCode(b.type.code))
        same = same && a.slot == b.slot;
    return true;
}

} // namespace dpanalysis
