/*
 * Gives null without a published table or when its machine is no CJaffaVM.
 */
#include "vm/tarnvm/CurrentVM.h"

#include "vm/tarnvm/JaffaVM.h"

namespace tarnvm {

CJaffaVM* GetCurrentVM()
{
    CPageTable* table = CPageTable::GetPublished();
    return table ? dynamic_cast<CJaffaVM*>(table->GetMachine()) : nullptr;
}

} // namespace tarnvm
