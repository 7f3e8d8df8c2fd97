/*
 * Lets native code call three functions that the script defines: they are registered by name and
 * signature, and later run by number alone. Each call packs its arguments into values, runs the
 * machine and then releases the values, which is also the moment ref results reach the native
 * ints.
 */
#include "vm/tarnvm/MessageFunctions.h"

#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/JaffaVM.h"

#include <array>

namespace tarnvm {

namespace {

// A ref int into element 0 of a new one-element array holding the native
// int, copied back into it when the value is released.
CHLLValue RefToNativeInt(int* target)
{
    CHLLValue value;
    if (!target)
        return value;
    CArrayPage* array = value.NewArray(typecode::Int, 1);
    if (!array)
        return value;
    array->SetInt(0, *target);
    // From here the value stands for element 0 of the array, not for the array itself.
    value.type = typecode::RefInt;
    value.slot = 0;
    value.copyBack = target;
    return value;
}

template <std::size_t N>
void ReleaseAll(std::array<CHLLValue, N>& values)
{
    for (CHLLValue& value : values)
        value.Release();
}

} // namespace

bool RegisterMessageFunctions(CJaffaVM& vm)
{
    using namespace typecode;
    vm.ClearScriptFunctions();
    // The calls below name a function only by its number, so the registry must start empty and
    // this order must match the constants. The chain stops at the first refusal.
    return vm.RegisterScriptFunction("message", Slot, {Int, Int, String}) &&
           vm.RegisterScriptFunction("message::detail::GetMessageSpeedRate", Float, {}) &&
           vm.RegisterScriptFunction("message::detail::GetReadMessageTextColor", Slot, {RefInt, RefInt, RefInt});
}

CHLLArg& CallMessageFunction(CJaffaVM& vm, CHLLArg& result, int number, int count, const std::string& text)
{
    std::array<CHLLValue, 3> arguments;
    arguments[0].SetInt(number);
    arguments[1].SetInt(count);
    arguments[2] = CHLLValue(text);
    vm.RunFunction(result, messagefunction::Message, arguments);
    ReleaseAll(arguments);
    return result;
}

CHLLArg& GetMessageSpeedRate(CHLLArg& result)
{
    // Reset first, so that without a current machine the caller does not see the result of an
    // earlier call.
    result = CHLLArg();
    if (CJaffaVM* vm = GetCurrentVM())
        vm->RunFunction(result, messagefunction::GetMessageSpeedRate, {});
    return result;
}

CHLLArg& GetReadMessageTextColor(CHLLArg& result, int* c0, int* c1, int* c2)
{
    result = CHLLArg();
    CJaffaVM* vm = GetCurrentVM();
    if (!vm)
        return result;
    std::array<CHLLValue, 3> colors{RefToNativeInt(c0), RefToNativeInt(c1), RefToNativeInt(c2)};
    vm->RunFunction(result, messagefunction::GetReadMessageTextColor, colors);
    // This must follow the run: the release is what copies the script's colors back into c0, c1
    // and c2.
    ReleaseAll(colors);
    return result;
}

} // namespace tarnvm
