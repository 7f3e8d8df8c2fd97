#include "vm/tarnvm/MessageFunctions.h"

#include "vm/tarnvm/JaffaVM.h"

namespace tarnvm {

bool RegisterMessageFunctions(CJaffaVM& vm)
{
    using namespace typecode;
    vm.ClearScriptFunctions();
    return vm.RegisterScriptFunction("message", Slot, {Int, Int, String}) &&
           vm.RegisterScriptFunction("message::detail::GetMessageSpeedRate", Float, {}) &&
           vm.RegisterScriptFunction("message::detail::GetReadMessageTextColor", Slot, {RefInt, RefInt, RefInt});
}

} // namespace tarnvm
