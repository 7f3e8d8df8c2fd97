#pragma once

#include "vm/tarnvm/VMInterfaces.h"

namespace tarnvm {

class CJaffaVM;

// The trace hook as the debug plug-ins set it; lives inside the machine.
class CVMSetTraceCallBack final : public IVMSetTraceCallback {
public:
    explicit CVMSetTraceCallBack(CJaffaVM& machine) : m_machine(machine) {}
    void SetTraceCallback(IVMTraceCallback* callback) override;

private:
    CJaffaVM& m_machine;
};

// The debugger's run control; lives inside the machine.
class CVMDebug final : public IVMDebug {
public:
    explicit CVMDebug(CJaffaVM& machine) : m_machine(machine) {}
    int GetCodeOffset() override;
    void Break() override;
    void Continue() override;
    void Step() override;
    bool IsRunning() override;

private:
    CJaffaVM& m_machine;
};

class CVMDebugPage final : public IVMDebugPage {
public:
    explicit CVMDebugPage(CJaffaVM& machine) : m_machine(machine) {}
    int GetPageCount() override;
    IMemory* GetPageMemory(int page) override;
    int GetCurrentLocalPage() override;
    int GetCurrentStructPage() override;
    int GetPageKind(int page) override;
    int GetFuncPageFunction(int page) override;
    int GetStructPageStruct(int page) override;
    int GetGlobalPageNumber() override;
    int GetArrayDepth(int page) override;
    int GetArrayElementType(int page) override;
    int GetLocalPageStackDepth() override;
    int GetLocalPageStackEntry(int index) override;
    int GetArrayStructIndex(int page) override;
    int GetPageRefCount(int page) override;
    int GetFuncPageThis(int page) override;
    int GetStructPageStackDepth() override;
    int GetStructPageStackEntry(int index) override;
    int GetReturnStackDepth() override;
    int GetReturnStackEntry(int index) override;

private:
    CJaffaVM& m_machine;
};

} // namespace tarnvm
