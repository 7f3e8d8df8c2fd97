/*
 * Runs the helper programs that host tests need on an X display: a headless server, a window
 * manager on it and short xdotool commands. Helpers are started by fork and exec, with their
 * output discarded, captured whole or read for one line. That one line is how the server tells its
 * display number and the test window manager that it is ready. A screen has to be running before a
 * window manager is constructed on it. A failed start leaves the object without a child instead of
 * raising an error.
 */
#include "tests/host/VirtualScreen.h"

#include "tests/host/X11Input.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hosttest {

// The folders are tried in order and the first executable match wins; PATH is not consulted. An
// empty string means the program was not found, which callers test for.
std::string FindProgram(const std::string& name)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

namespace {

// In a forked child: runs the command in its place.
[[noreturn]] void Exec(const std::vector<std::string>& command)
{
    // The pointers refer to the strings in command, which must outlive the call. execv searches no
    // PATH, so the first part has to be a full path.
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

// Returns without waiting for the command, so the caller has to reap the child. A command that
// cannot be run shows up as exit code 127.
pid_t SpawnQuietly(const std::vector<std::string>& command)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        Exec(command);
    }
    return pid;
}

// An exit with code 3 gives 3; a child ended by a signal gives -1.
int WaitForProcess(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tries up to 100 times, 100 ms apart, because the window may not be there yet. When several
// windows match, the first line of the search's output is taken; an empty result means none
// appeared.
std::string FindWindow(const std::string& xdotool, const std::string& env, const std::string& display,
                       const std::string& title)
{
    std::string window;
    for (int attempt = 0; attempt < 100 && window.empty(); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string found = OutputOf({env, display, xdotool, "search", "--name", title});
        window = found.substr(0, found.find('\n'));
    }
    return window;
}

// The keys may be sent up to five times, so they must be harmless to repeat. taken is asked right
// after xdotool ends, so any waiting for the effect belongs inside it.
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

std::string OutputOf(const std::vector<std::string>& command)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        Exec(command);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    // Reads until end of file, which comes only when no process holds the write end; that is why
    // the parent closed its own copy first. A read interrupted by a signal is tried again.
    for (ssize_t got; pid > 0 && (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    ::close(pipeFds[0]);
    if (pid > 0)
        WaitForProcess(pid);
    return output;
}

// The bytes 00 00 01 02 give 258. The cast to unsigned char keeps a byte of 0x80 or more from
// being sign-extended over the higher ones. Four bytes must exist from at onwards.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

namespace {

// The first line a child writes to the pipe, without its end; what came
// when no whole line comes within ten seconds. The pipe is closed.
std::string ReadFirstLine(int pipe)
{
    std::string line;
    // Each pass counts as 100 ms even when a byte was ready, so there are at most 100 passes of
    // one byte each, which also bounds the line's length.
    for (int waited = 0; waited < 10000;) {
        pollfd waiting{pipe, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 100);
        waited += 100;
        if (ready <= 0)
            continue;
        char c = 0;
        if (::read(pipe, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    ::close(pipe);
    return line;
}

// Forks a child that runs `child` with the write end of a pipe, then reads
// the first line it writes there; -1 when no child could be made.
pid_t StartTelling(const std::function<void(int)>& child, std::string& line)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        child(pipeFds[1]);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    // With the parent's write end closed, a child that dies early gives end of file and an empty
    // line at once, not a full wait.
    line = ReadFirstLine(pipeFds[0]);
    return pid;
}

// The guard matters because kill with 0 or -1 would signal a whole group of processes. Setting pid
// to -1 makes a second call do nothing.
void EndChild(pid_t& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        WaitForProcess(pid);
    }
    pid = -1;
}

} // namespace

CVirtualScreen::CVirtualScreen(EFonts fonts, int width, int height) : m_width(width), m_height(height)
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        return;
    // The server picks a free display number itself and writes it to the
    // pipe once it takes connections: no number is guessed, so tests and
    // other servers running at the same time never meet.
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string number;
    m_pid = StartTelling(
        [&](int pipe) {
            char writeFd[16];
            std::snprintf(writeFd, sizeof writeFd, "%d", pipe);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // "-fp built-ins" comes last: with the installed fonts the list
            // ends before it.
            const char* fontPath = fonts == EFonts::BuiltInOnly ? "-fp" : nullptr;
            ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", writeFd, "-screen", "0", size.c_str(),
                    "-nolisten", "tcp", fontPath, "built-ins", static_cast<char*>(nullptr));
        },
        number);
    // Only digits count as a display number: "7" becomes ":7". Otherwise the server is stopped and
    // the display name is left unset.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        Stop();
        return;
    }
    m_display = ":" + number;
}

void CVirtualScreen::Stop()
{
    EndChild(m_pid);
}

CWindowManager::CWindowManager(const CVirtualScreen& screen, const std::vector<std::string>& options)
{
    if (!screen.IsRunning())
        return;
    std::vector<std::string> command{MEREL_TEST_WINDOW_MANAGER};
    command.insert(command.end(), options.begin(), options.end());
    std::string display = "DISPLAY=" + screen.Display();
    // The argument list and the display string are built before the fork and stay alive through
    // it; putenv keeps the pointer it is given, not a copy.
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    std::string told;
    m_pid = StartTelling(
        [&](int pipe) {
            ::dup2(pipe, STDOUT_FILENO);
            ::putenv(display.data());
            ::execv(argv[0], argv.data());
        },
        told);
    // It manages the screen once it says so.
    if (told != "ready")
        Stop();
}

CWindowManager::CWindowManager(SOpenbox, const CVirtualScreen& screen)
{
    const std::string openbox = FindProgram("openbox");
    if (!screen.IsRunning() || openbox.empty())
        return;
    m_pid = SpawnQuietly({FindProgram("env"), "DISPLAY=" + screen.Display(), openbox, "--sm-disable"});
    // It manages the screen once it names itself on the root window.
    bool managed = false;
    // This manager reports nothing through a pipe, so the root window is polled every 50 ms, for
    // about 30 seconds at most.
    for (int waited = 0; m_pid > 0 && !managed && waited < 30000; waited += 50) {
        managed = HasWindowManager(screen.Display());
        if (!managed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!managed)
        Stop();
}

// A held manager would not act on SIGTERM until continued, and the wait in EndChild would then
// hang, so SIGCONT goes first.
void CWindowManager::Stop()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
    EndChild(m_pid);
}

// SIGSTOP freezes the manager without ending it, and SIGCONT lets it go on.
void CWindowManager::Hold(bool held)
{
    if (m_pid > 0)
        ::kill(m_pid, held ? SIGSTOP : SIGCONT);
}

} // namespace hosttest
