#pragma once

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hosttest {

// A game folder made for one test, and merel run in it as a child process
// with no display, its saves in the folder's "home" and its standard output
// and standard error kept in files.
class CGameProcess {
public:
    CGameProcess();
    ~CGameProcess();
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    testsupport::CTempFolder& Folder() { return m_folder; }
    // "game" inside the temporary folder, where merel starts.
    std::string GameHostPath(const std::string& relative = "") const;
    void WriteGameFile(const std::string& relative, const std::string& bytes) const;
    // The start ini with the game's name and a BootName of this test's own.
    void WriteStartIni(const std::string& gameName, const std::string& more = "") const;
    // The compiled script of the assembler text.
    void WriteScript(const std::string& assemblerText) const;
    // The compiled script and its debug information "code.DebugA".
    void WriteScriptWithDebug(const std::string& assemblerText) const;

    // The program gets this process's environment with the entries given
    // ("NAME=value"); an entry that is a name alone leaves that variable
    // out (kDriverAtDefaultThreads).
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    // The running program's process id, also its main window's link
    // number; -1 when none runs.
    pid_t GetProcessId() const { return m_pid; }
    // Polls the output until it holds the text; false after the timeout. The
    // default timeouts are long: a game under the sanitizers on a small, busy
    // machine takes a while, and only a program that hangs waits them out.
    bool WaitForOutput(const std::string& text, int timeoutMs = 120000);
    // The same for standard error (UTF-8), where the log's copy goes also
    // without the switch "C".
    bool WaitForErrorOutput(const std::string& text, int timeoutMs = 120000);
    void Signal(int signal);
    // The exit code, or -1 when the program did not exit by itself in time
    // (it is killed then).
    int Wait(int timeoutMs = 120000);
    // Whether the program ended within the timeout; it is left running (and
    // unreaped, for Wait) when it did not.
    bool Ended(int timeoutMs);
    // The signal that ended the program waited for, 0 when it exited by
    // itself or was killed for taking too long.
    int EndSignal() const { return m_endSignal; }
    // Standard output in engine text (code page 932).
    std::string Output() const;
    // Standard error as written (UTF-8): the log's copy, and the line that
    // tells why the program ended when its exit status is not 0.
    std::string ErrorOutput() const;
    // That line ("merel: " and the reason); empty when there is none.
    std::string ExitReason() const;

    // Runs to the end and gives the exit code.
    int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

private:
    testsupport::CTempFolder m_folder;
    std::string m_bootName;
    pid_t m_pid = -1;
    int m_endSignal = 0;
};

// The entry of CGameProcess::Start's environment that has the game's GL
// driver draw at its default threads, as players run it, where the tests'
// own processes have it draw on the calling thread: for games whose memory
// or speed a test checks.
inline constexpr char kDriverAtDefaultThreads[] = "LP_NUM_THREADS";

// A script stopped by an error: main runs the code given first, then reads
// global 999 of a script with 51 globals.
std::string OutOfRangeGlobalScript(const std::string& first = "");

// Writes "script line" to the log, then counts frames for ever, printing
// each one's number ("frame N" as an error notice), pumping the window's
// messages and sleeping the milliseconds given in each.
std::string FrameCountingScript(int sleepMilliseconds);
// The number of the last frame such a script printed so far; 0 before the
// first.
int LastFrame(const CGameProcess& game);
// Waits until the game has printed frames past the one given.
bool FramesPass(CGameProcess& game, int frame);

// The lines of the output that start with the prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix);

// The number printed after "<label> " on the first line that holds it;
// a test failure and -1 when none does.
std::int64_t PrintedNumber(const std::string& output, const std::string& label);

// Checks that every line printed as "before <text>" is printed again as
// "after <text>"; the number of lines compared.
int ExpectPrintedAgain(const std::string& output);

// A 24-bit bitmap file's pixels as red, green, blue, alpha, rows from the
// top; no pixels when the file is missing or of another form.
struct SBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* Pixel(int x, int y) const
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};
// The last file of that name found under the host folder, read.
SBitmap FindBitmapFile(const std::string& hostFolder, const std::string& fileName);
// Writes the bitmap as "<name>.png" in the tests' frame folder, for a person
// to look at.
bool KeepAsPng(const SBitmap& bitmap, const std::string& name);

// What the switch "C" prints for a notice of a box kind: the text between
// its banners.
std::string Notice(const std::string& text, const std::string& kind = "Error");

// The line merel logs as it lets go of a debugger program that did not
// answer in time, ending in its line feed.
std::string DroppedProgramLine(std::uint32_t program);

} // namespace hosttest
