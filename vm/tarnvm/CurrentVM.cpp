#include "vm/tarnvm/CurrentVM.h"

#include "vm/tarnvm/JaffaVM.h"

namespace tarnvm {

namespace {

CJaffaVM* g_currentVM = nullptr;

} // namespace

CJaffaVM* GetCurrentVM()
{
    return g_currentVM;
}

void SetCurrentVM(CJaffaVM* vm)
{
    if (vm)
        vm->AddRef();
    CJaffaVM* previous = g_currentVM;
    g_currentVM = vm;
    if (previous)
        previous->Release();
}

} // namespace tarnvm
