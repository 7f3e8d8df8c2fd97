#pragma once

#include <cstdint>
#include <functional>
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

// What the command writes to its standard output, once it has ended.
std::string OutputOf(const std::vector<std::string>& command);

// The id of the window with the title on the display ("DISPLAY=:n"), as
// xdotool finds it (env and xdotool are the programs' paths); empty when
// none shows within ten seconds.
std::string FindWindow(const std::string& xdotool, const std::string& env, const std::string& display,
                       const std::string& title);
// No window manager runs: the window is given the focus by hand before the
// keys are pressed, up to five times, until taken says the game took them.
bool PressKeysUntil(const std::string& xdotool, const std::string& env, const std::string& display,
                    const std::string& window, const std::string& keys, const std::function<bool()>& taken);

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at);

// An X server of its own for one test, on a screen large enough for a
// game window's full size (by default; a test that needs another shape of
// screen gives its size). With its built-in fonts only, SDL's message boxes
// cannot be shown on it.
class CVirtualScreen {
public:
    enum class EFonts { Installed, BuiltInOnly };
    explicit CVirtualScreen(EFonts fonts = EFonts::Installed, int width = kWidth, int height = kHeight);
    ~CVirtualScreen() { Stop(); }
    CVirtualScreen(const CVirtualScreen&) = delete;
    CVirtualScreen& operator=(const CVirtualScreen&) = delete;

    static constexpr int kWidth = 2560;
    static constexpr int kHeight = 1440;

    bool IsRunning() const { return m_pid > 0; }
    const std::string& Display() const { return m_display; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Ends the server, as a display goes away under its programs.
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_display;
    int m_width;
    int m_height;
};

// The tests' own window manager (tests/support/windowmanager) on a screen,
// started with its options ("--delay", "MS", "--refuse"), or openbox, as a
// player's desktop runs it; it manages the screen once IsRunning, and ends
// with Stop or with the object, as a window manager that goes away while its
// windows stay.
class CWindowManager {
public:
    CWindowManager(const CVirtualScreen& screen, const std::vector<std::string>& options);
    struct SOpenbox {};
    // Never running where openbox is not installed (FindProgram).
    CWindowManager(SOpenbox, const CVirtualScreen& screen);
    ~CWindowManager() { Stop(); }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    void Stop();
    // Holds the manager still (SIGSTOP), as a busy machine does, or lets it
    // go on (SIGCONT): what was asked of it meanwhile waits.
    void Hold(bool held);

private:
    pid_t m_pid = -1;
};

} // namespace hosttest
