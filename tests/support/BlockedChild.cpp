/*
 * Keeps a child process alive on a pipe until the parent lets it go, and then waits for it or
 * collects it.
 */
#include "tests/support/BlockedChild.h"

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

CBlockedChild::CBlockedChild()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    // The child must drop its own write end, or its read would never see the pipe close.
    if (m_pid == 0) {
        // Reads until the parent's end of the pipe closes.
        close(fds[1]);
        char byte;
        while (read(fds[0], &byte, 1) > 0) {
        }
        // Skips the exit handlers and stream flushing inherited from the parent.
        _exit(0);
    }
    close(fds[0]);
    if (m_pid < 0)
        close(fds[1]);
    else
        m_holdFd = fds[1];
}

CBlockedChild::~CBlockedChild()
{
    Collect();
}

void CBlockedChild::LetGo()
{
    if (m_holdFd >= 0) {
        close(m_holdFd);
        m_holdFd = -1;
    }
}

bool CBlockedChild::WaitUntilEnded()
{
    LetGo();
    siginfo_t info{};
    // WNOWAIT leaves the ended child uncollected, so Collect can still reap it.
    return m_pid > 0 && waitid(P_PID, m_pid, &info, WEXITED | WNOWAIT) == 0;
}

bool CBlockedChild::Collect()
{
    LetGo();
    if (m_pid <= 0)
        return false;
    const bool collected = waitpid(m_pid, nullptr, 0) == m_pid;
    // Makes a second call, such as the destructor's, return false.
    m_pid = -1;
    return collected;
}

std::uint32_t ImpossibleProcessId()
{
    std::uint32_t pidMax = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    return pidMax + 1;
}

} // namespace testsupport
