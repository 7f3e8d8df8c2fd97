#include "tests/host/VirtualScreen.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <filesystem>
#include <fstream>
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

std::string FindWindow(const std::string& xdotool, const std::string& env, const std::string& display,
                       const std::string& title, const std::string& idFile)
{
    std::string window;
    for (int attempt = 0; attempt < 100 && window.empty(); ++attempt) {
        const pid_t search = ::fork();
        if (search == 0) {
            const int out = ::open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::execl(env.c_str(), env.c_str(), display.c_str(), xdotool.c_str(), "search", "--name", title.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        WaitForProcess(search);
        std::ifstream in(idFile);
        std::getline(in, window);
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return window;
}

bool PressKeysUntil(const std::string& xdotool, const std::string& env, const std::string& display,
                    const std::string& window, const std::string& keys, const std::function<bool()>& taken)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        WaitForProcess(SpawnQuietly({env, display, xdotool, "windowfocus", window}));
        WaitForProcess(SpawnQuietly({env, display, xdotool, "key", "--clearmodifiers", keys}));
        if (taken())
            return true;
    }
    return false;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

CVirtualScreen::CVirtualScreen(EFonts fonts)
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        return;
    // The server picks a free display number itself and writes it to the
    // pipe once it takes connections: no number is guessed, so tests and
    // other servers running at the same time never meet.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    const std::string writeFd = std::to_string(pipeFds[1]);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // "-fp built-ins" comes last: with the installed fonts the list
        // ends before it.
        const char* fontPath = fonts == EFonts::BuiltInOnly ? "-fp" : nullptr;
        ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", writeFd.c_str(), "-screen", "0", size.c_str(), "-nolisten",
                "tcp", fontPath, "built-ins", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    m_pid = pid;
    std::string number;
    for (int waited = 0; waited < 10000;) {
        pollfd waiting{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 100);
        waited += 100;
        if (ready <= 0)
            continue;
        char c = 0;
        if (::read(pipeFds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    ::close(pipeFds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        Stop();
        return;
    }
    m_display = ":" + number;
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
