/*
 * Carries out the script library's delegate operations, chosen by function number. The delegate
 * and the method are read from the arguments first, then one case calls the delegate page and sets
 * the result's type and value.
 */
#include "vm/tarnvm/DelegateLibrary.h"

#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

namespace tarnvm {

CHLLValue* DelegateDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments)
{
    IVMDelegate* delegate = GetHLLArg(arguments, 0).GetDelegatePage();
    const CHLLArg& method = GetHLLArg(arguments, 1);
    // The delegate takes the object page first, then the function number.
    const bool isMethod = method.type == typecode::Method;
    // Read whatever the argument's type is; the cases use them only after testing isMethod.
    const std::int32_t object = method.page;
    const std::int32_t number = method.value;
    CHLLValue value;
    switch (function) {
    case 0: // SetDelegate
        // The bool that the delegate returns is not passed on: the script gets a void result
        // either way.
        if (delegate && isMethod)
            delegate->Set(object, number);
        value.SetVoid();
        break;
    case 1: // AddToDelegate
        if (delegate && isMethod)
            delegate->Add(object, number);
        value.SetVoid();
        break;
    case 2: // DelegateCount
        value.SetInt(delegate ? delegate->GetCount() : 0);
        break;
    case 3: // DelegateIsEmpty
        // A missing delegate counts as empty, in agreement with the count of 0 above.
        value.SetBool(!delegate || delegate->GetCount() == 0);
        break;
    case 4: // DelegateContains
        value.SetBool(delegate && isMethod && delegate->Contains(object, number));
        break;
    case 5: // RemoveFromDelegate
        if (delegate && isMethod)
            delegate->Remove(object, number);
        value.SetVoid();
        break;
    case 6: // ClearDelegate
        if (delegate)
            delegate->Clear();
        value.SetVoid();
        break;
    default:
        break;
    }
    *result = std::move(value);
    return result;
}

} // namespace tarnvm
