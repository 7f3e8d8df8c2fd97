#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hosttest {

// The path of an installed program in the usual folders; empty when none.
std::string FindProgram(const std::string& name);
// Starts the command with its output thrown away.
pid_t SpawnQuietly(const std::vector<std::string>& command);
// The exit code, -1 when it did not exit normally.
int WaitForProcess(pid_t pid);

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at);

// An X server of its own for one test, on a screen large enough for a
// game window's full size.
class CVirtualScreen {
public:
    CVirtualScreen();
    ~CVirtualScreen() { Stop(); }
    CVirtualScreen(const CVirtualScreen&) = delete;
    CVirtualScreen& operator=(const CVirtualScreen&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; }

private:
    void Stop();

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace hosttest
