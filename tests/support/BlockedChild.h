#pragma once

#include <cstdint>
#include <sys/types.h>

namespace testsupport {

// A child process that waits until it is let go, so tests can watch another
// process run and end at moments they choose. The destructor lets it go and
// collects it.
class CBlockedChild {
public:
    CBlockedChild();
    ~CBlockedChild();
    CBlockedChild(const CBlockedChild&) = delete;
    CBlockedChild& operator=(const CBlockedChild&) = delete;

    bool IsStarted() const { return m_pid > 0; }
    std::uint32_t Id() const { return static_cast<std::uint32_t>(m_pid); }

    // The child ends on its own from here on.
    void LetGo();
    // Lets it go and waits until it has ended, leaving it uncollected.
    bool WaitUntilEnded();
    // Collects the ended child; its id is free again afterwards.
    bool Collect();

private:
    pid_t m_pid = -1;
    int m_holdFd = -1;
};

// A process id above the system's limit: no process can have it.
std::uint32_t ImpossibleProcessId();

} // namespace testsupport
