/*
 * Owns one native thread, joining the old one before a new start or destruction.
 */
#include "foundation/thread/Thread.h"

namespace thread {

CThread::~CThread()
{
    Close();
}

bool CThread::Start(Procedure procedure, void* parameter)
{
    Close();
    return m_thread.Start(procedure, parameter);
}

bool CThread::Wait(std::uint32_t timeoutMs)
{
    return m_thread.Wait(timeoutMs);
}

void CThread::Close()
{
    m_thread.Join();
}

bool CThread::IsRunning()
{
    // A zero timeout only polls, so this never blocks.
    return m_thread.IsHeld() && !m_thread.Wait(0);
}

} // namespace thread
