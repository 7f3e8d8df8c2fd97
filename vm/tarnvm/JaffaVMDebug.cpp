#include "vm/tarnvm/JaffaVMDebug.h"

#include "vm/tarnvm/JaffaVM.h"

namespace tarnvm {

void CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback)
{
    // No hook at all is the same as a hook that does nothing, and it keeps
    // the dispatcher on its fast path.
    m_machine.SetTraceCallback(callback);
    if (callback)
        m_machine.PollWhenDebugging();
}

int CVMDebug::GetCodeOffset()
{
    return m_machine.GetCodeOffset();
}

void CVMDebug::Break()
{
    m_machine.HoldBeforeNextInstruction();
}

void CVMDebug::Continue()
{
    m_machine.SetRunning(true);
    m_machine.SetStepping(false);
}

void CVMDebug::Step()
{
    m_machine.SetRunning(true);
    m_machine.SetStepping(true);
}

bool CVMDebug::IsRunning()
{
    return m_machine.IsRunning();
}

} // namespace tarnvm
