#include "tests/host/GameProcess.h"

#include "tests/support/ScriptProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string FindProgram(const std::string& name)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

pid_t Spawn(const std::vector<std::string>& command)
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

int WaitFor(pid_t pid)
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

// An X server of its own for one test, on a screen large enough for the
// window's full size.
class CVirtualScreen {
public:
    CVirtualScreen()
    {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty())
            return;
        for (int number = 90 + ::getpid() % 100; number < 400; number += 7) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_display = ":" + std::to_string(number);
            m_pid = Spawn({xvfb, m_display, "-screen", "0", "2560x1440x24", "-nolisten", "tcp"});
            for (int i = 0; i < 200; ++i) {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            Stop();
        }
    }
    ~CVirtualScreen() { Stop(); }

    bool IsRunning() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; }

private:
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            WaitFor(m_pid);
        }
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

TEST(RealWindow, OpensAtTheBaseSizeTitledWithTheGameName)
{
    const std::string xwd = FindProgram("xwd");
    if (FindProgram("Xvfb").empty() || xwd.empty())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    CVirtualScreen screen;
    ASSERT_TRUE(screen.IsRunning());

    hosttest::CGameProcess game;
    game.WriteStartIni("WindowGame");
    testsupport::SScriptProgram program;
    program.code = "main: RETURN";
    game.WriteScript(testsupport::ScriptProgram(program));
    ASSERT_TRUE(game.Start({"-C=1"}, {"DISPLAY=" + screen.Display(), "SDL_VIDEODRIVER=x11"}));
    ASSERT_TRUE(game.WaitForOutput("mainsystem: run")) << game.Output();

    // The window is found by its title; its picture is the client area.
    const std::string shot = game.Folder().HostPath("shot.xwd");
    int found = -1;
    for (int attempt = 0; attempt < 40 && found != 0; ++attempt) {
        found = WaitFor(Spawn({xwd, "-display", screen.Display(), "-name", "WindowGame", "-silent", "-out", shot}));
        if (found != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0);
    ASSERT_EQ(found, 0);
    std::ifstream in(shot, std::ios::binary);
    const std::string header(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(header.size(), 24u);
    EXPECT_EQ(BigEndian32(header, 16), 1920u); // width
    EXPECT_EQ(BigEndian32(header, 20), 1080u); // height
}

} // namespace
