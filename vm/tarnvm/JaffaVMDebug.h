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

} // namespace tarnvm
