/*
 * Routes numbered library calls to the pass register functions and returns their bool as the
 * call's result. PassRegisterDispatch wraps the arguments and gives data::DispatchBool a lambda
 * that runs the switch in Call. Callers choose by number, so the cases must keep theirs.
 */
#include "data/DataLibraries.h"
#include "data/LibraryCall.h"
#include "data/passregister/PassRegister.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace passregister {

namespace {

constexpr unsigned kFunctionCount = 8;

// Every function names its register by the first argument.
bool Call(unsigned function, const tarnvm::CHLLArgs& a)
{
    const std::int32_t id = a[0].GetInt();
    switch (function) {
    case 0:
        return SetPassRegisterFileName(id, a[1].GetString().c_str());
    case 1:
        return AddPassInt(id, a[1].GetInt());
    case 2:
        return AddPassString(id, a[1].GetString().c_str());
    case 3:
        return RemovePassInt(id, a[1].GetInt());
    case 4:
        return RemovePassString(id, a[1].GetString().c_str());
    case 5:
        return ClearPass(id);
    case 6:
        return HasPassInt(id, a[1].GetInt());
    // Stands for function 7, the last one under kFunctionCount; a further function needs its own
    // case as well as a higher count.
    default:
        return HasPassString(id, a[1].GetString().c_str());
    }
}

} // namespace

tarnvm::CHLLValue* PassRegisterDispatch(tarnvm::CHLLValue* result, unsigned function,
                                        std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    return data::DispatchBool(result, function, kFunctionCount, [&](unsigned number) { return Call(number, a); });
}

} // namespace passregister
