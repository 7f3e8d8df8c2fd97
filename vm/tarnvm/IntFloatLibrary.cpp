/*
 * Gives scripts the text of an int or float variable: the variable arrives as a reference in
 * argument 0, and the string goes into the caller's result, which is also returned. Function
 * number 0 is accepted, and other numbers mark the result invalid.
 */
#include "vm/tarnvm/IntFloatLibrary.h"

#include "foundation/formatter/FormatString.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace tarnvm {

namespace {

constexpr int kDefaultPrecision = -1;

} // namespace

CHLLValue* IntDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    if (function != 0) {
        result->SetInvalid();
        return result;
    }
    // A reference that names no int variable reads as the empty text.
    const std::int32_t* slot = GetHLLArg(arguments, 0).GetRefInt();
    *result = CHLLValue(slot ? FormatString("%d", *slot) : std::string());
    return result;
}

CHLLValue* FloatDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    if (function != 0) {
        result->SetInvalid();
        return result;
    }
    const float* slot = GetHLLArg(arguments, 0).GetRefFloat();
    if (!slot) {
        *result = CHLLValue(std::string());
        return result;
    }
    const std::int32_t precision = GetHLLArg(arguments, 1).GetInt();
    // The precision is first printed into a format, which then prints the value: 3 gives "%.3f",
    // so 1.5 reads 1.500, while -1 gives "%f" with six decimals.
    const std::string format = precision == kDefaultPrecision ? "%f" : FormatString("%%.%df", precision);
    *result = CHLLValue(FormatString(format.c_str(), *slot));
    return result;
}

} // namespace tarnvm
