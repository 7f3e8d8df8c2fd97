/*
 * Computes the functions of a maths library, chosen by number. MathDispatch first looks in a table
 * of functions that take and give one float, then falls back to a switch; the two share one
 * numbering, so a null table entry marks a number the switch handles. Arguments are fetched by
 * position through CArgs, and the answer is written into the caller's result object, whose pointer
 * is returned. The random functions draw on two global generators, so their results depend on
 * earlier seeds and draws anywhere in the program.
 */
#include "vm/tarnvm/MathLibrary.h"

#include "foundation/math/RandomGenerators.h"
#include "foundation/thread/MonotonicClock.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/Operators.h"

#include <cmath>
#include <iterator>

namespace tarnvm {

namespace {

// Pi divided by 180.
constexpr float kRadiansPerDegree = 0.017453292f;
// Scales a 32-bit draw to the range from 0 to 1. As a power of two it is exact in both double and
// float.
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// Ties go to the first argument; a NaN gives way to the other one.
float MinFloat(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return b < a ? b : a;
}

float MaxFloat(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return b > a ? b : a;
}

std::int32_t MinInt(std::int32_t a, std::int32_t b)
{
    return b < a ? b : a;
}

std::int32_t MaxInt(std::int32_t a, std::int32_t b)
{
    return b > a ? b : a;
}

// The lower bound is tested first, so it wins when the bounds cross.
std::int32_t ClampInt(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    // With v 5, lo 10 and hi 3 this returns 10; with v 12 the test fails and the result is hi, 3.
    if (v < lo)
        return lo;
    return v < hi ? v : hi;
}

// A NaN in v fails both tests and comes out as hi.
float ClampFloat(float v, float lo, float hi)
{
    if (lo > v)
        return lo;
    return v < hi ? v : hi;
}

// The most negative int has no positive twin and stays itself.
std::int32_t AbsInt(std::int32_t v)
{
    // ops::Neg is used because a plain minus would overflow on the most negative int, which is
    // undefined in C++.
    return v < 0 ? ops::Neg(v) : v;
}

// Reads arguments by position from a list it does not own, so the list must outlive it.
class CArgs {
public:
    explicit CArgs(const std::vector<CHLLArg>* arguments) : m_arguments(arguments) {}
    std::int32_t Int(std::size_t i) const { return GetHLLArg(m_arguments, i).GetInt(); }
    float Float(std::size_t i) const { return GetHLLArg(m_arguments, i).GetFloat(); }

private:
    const std::vector<CHLLArg>* m_arguments;
};

// Gives 0 when there is no generator, so callers need no test of their own; NextMT does the same.
std::uint32_t NextGFSR()
{
    math::CGFSRRand* generator = math::GetGlobalGFSRRand();
    return generator ? generator->Next() : 0;
}

std::uint32_t NextMT()
{
    math::CMTRand* generator = math::GetGlobalMTRand();
    return generator ? generator->Next() : 0;
}

// The position is the function number, so entries cannot be moved or removed. The first three take
// degrees, so 180 gives a cosine of -1; the arc functions return radians.
constexpr MathFloatFunction kFloatFunctions[] = {
    [](float x) { return std::cos(x * kRadiansPerDegree); },
    [](float x) { return std::sin(x * kRadiansPerDegree); },
    [](float x) { return std::tan(x * kRadiansPerDegree); },
    [](float x) { return std::asin(x); },
    [](float x) { return std::acos(x); },
    [](float x) { return std::atan(x); },
    nullptr,
    nullptr,
    [](float x) { return std::fabs(x); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](float x) { return std::sqrt(x); },
    [](float x) { return std::log(x); },
    [](float x) { return std::log10(x); },
};

} // namespace

MathFloatFunction GetMathFloatFunction(unsigned function)
{
    // The size test also covers the numbers from 16 up, which are all left to the switch.
    return function < std::size(kFloatFunctions) ? kFloatFunctions[function] : nullptr;
}

CHLLValue* MathDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    const CArgs a(arguments);
    if (const MathFloatFunction compute = GetMathFloatFunction(function)) {
        result->SetFloat(compute(a.Float(0)));
        return result;
    }
    switch (function) {
    case 6:
        // The first argument is y and the second x; the angle is in radians.
        result->SetFloat(static_cast<float>(
            std::atan2(static_cast<long double>(a.Float(0)), static_cast<long double>(a.Float(1)))));
        break;
    case 7:
        result->SetInt(AbsInt(a.Int(0)));
        break;
    case 9:
        // Rounds towards positive infinity, so -1.5 gives -1, where the floor in the next case
        // gives -2.
        result->SetInt(ops::FloatToInt(std::ceil(a.Float(0))));
        break;
    case 10:
        result->SetInt(ops::FloatToInt(std::floor(a.Float(0))));
        break;
    case 11:
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        result->SetInt(ops::FloatToInt(std::round(a.Float(0))));
        break;
    case 12:
        result->SetFloat(std::pow(a.Float(0), a.Float(1)));
        break;
    case 16:
        // Without a generator the seed is dropped and the call still returns void. A negative seed
        // wraps, so -1 seeds with 4294967295.
        if (math::CGFSRRand* generator = math::GetGlobalGFSRRand())
            generator->Seed(static_cast<std::uint32_t>(a.Int(0)));
        result->SetVoid();
        break;
    case 17:
        math::SeedGFSRRandFromTime(GetMonotonicTime());
        result->SetVoid();
        break;
    case 18:
        // Clearing the top bit keeps the result between 0 and 2147483647.
        result->SetInt(static_cast<std::int32_t>(NextGFSR() & 0x7FFFFFFFu));
        break;
    case 19:
        // The product is exact in double and is rounded only when narrowed. The largest draws
        // round up to 1.0, so the range includes 1.
        result->SetFloat(static_cast<float>(NextGFSR() * kTwoToMinus32));
        break;
    case 20:
        if (math::CMTRand* generator = math::GetGlobalMTRand())
            generator->Seed(static_cast<std::uint32_t>(a.Int(0)));
        result->SetVoid();
        break;
    case 21:
        math::SeedMTRandFromTime(GetMonotonicTime());
        result->SetVoid();
        break;
    case 22:
        // Drops the lowest bit where function 18 drops the highest; the range is the same.
        result->SetInt(static_cast<std::int32_t>(NextMT() >> 1));
        break;
    case 23:
    case 24:
        // Rounds to float before scaling. Since the scaling is exact, a given draw yields the same
        // value as in function 19.
        result->SetFloat(static_cast<float>(NextMT()) * static_cast<float>(kTwoToMinus32));
        break;
    case 25:
        result->SetInt(MinInt(a.Int(0), a.Int(1)));
        break;
    case 26:
        result->SetFloat(MinFloat(a.Float(0), a.Float(1)));
        break;
    case 27:
        result->SetInt(MinInt(MinInt(a.Int(0), a.Int(1)), a.Int(2)));
        break;
    case 28:
        result->SetFloat(MinFloat(MinFloat(a.Float(0), a.Float(1)), a.Float(2)));
        break;
    case 29:
        result->SetInt(MinInt(MinInt(a.Int(0), a.Int(1)), MinInt(a.Int(2), a.Int(3))));
        break;
    case 30:
        // A NaN among the arguments is passed over; the result is NaN only when all four are.
        result->SetFloat(MinFloat(MinFloat(a.Float(0), a.Float(1)), MinFloat(a.Float(2), a.Float(3))));
        break;
    case 31:
        result->SetInt(MaxInt(a.Int(0), a.Int(1)));
        break;
    case 32:
        result->SetFloat(MaxFloat(a.Float(0), a.Float(1)));
        break;
    case 33:
        result->SetInt(MaxInt(MaxInt(a.Int(0), a.Int(1)), a.Int(2)));
        break;
    case 34:
        result->SetFloat(MaxFloat(MaxFloat(a.Float(0), a.Float(1)), a.Float(2)));
        break;
    case 35:
        result->SetInt(MaxInt(MaxInt(a.Int(0), a.Int(1)), MaxInt(a.Int(2), a.Int(3))));
        break;
    case 36:
        result->SetFloat(MaxFloat(MaxFloat(a.Float(0), a.Float(1)), MaxFloat(a.Float(2), a.Float(3))));
        break;
    case 37:
        // The arguments come as value, lower bound, upper bound.
        result->SetInt(ClampInt(a.Int(0), a.Int(1), a.Int(2)));
        break;
    case 38:
        result->SetFloat(ClampFloat(a.Float(0), a.Float(1), a.Float(2)));
        break;
    default:
        // An unknown number still fills in the result, marked invalid, so the caller can tell it
        // from a void call.
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace tarnvm
