#include "tests/host/VirtualScreen.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hosttest {

std::string FindProgram(const std::string& name)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

pid_t SpawnQuietly(const std::vector<std::string>& command)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitForProcess(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

CVirtualScreen::CVirtualScreen()
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        return;
    for (int number = 90 + ::getpid() % 100; number < 400; number += 7) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        m_display = ":" + std::to_string(number);
        m_pid = SpawnQuietly({xvfb, m_display, "-screen", "0", "2560x1440x24", "-nolisten", "tcp"});
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        Stop();
    }
}

void CVirtualScreen::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        WaitForProcess(m_pid);
    }
    m_pid = -1;
}

} // namespace hosttest
