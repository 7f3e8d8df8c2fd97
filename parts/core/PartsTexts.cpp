/*
 * Sends a script error to the current VM's message box, or writes the text to the debug log when
 * there is no VM or no such box.
 */
#include "parts/core/PartsTexts.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/debuglog/DebugLog.h"
#include "vm/tarnvm/CurrentVM.h"
#include "vm/tarnvm/JaffaVM.h"

namespace partsengine {

void ShowScriptErrorBox(const std::string& text)
{
    tarnvm::CJaffaVM* vm = tarnvm::GetCurrentVM();
    auto* box = vm ? static_cast<IErrorMsgBox*>(vm->QueryInterface(IID_IErrorMsgBox)) : nullptr;
    if (box)
        box->Show(text.c_str());
    else
        WriteDebugLog(text);
}

} // namespace partsengine
